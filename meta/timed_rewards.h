#pragma once
// Small behaviours that scenes put on buttons and items: a lock that opens after a countdown,
// a lock bought with coins of the CoinManager counter, a parcel of coins collected once, two
// video gates, a button that reports an analytics event by its object's name, and a sparkle
// effect. Each remembers what it needs under a settings key set in the scene ("ok",
// "Collected", "Watched"), so an opened lock or a taken reward stays so across restarts.
// Scene controls call the public operations by name.
#include <cstdint>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/time/routine.h"
#include "platform/ui/graphic.h"

namespace crowdrun {

class TimeBaseLockSystem : public Behaviour {
    CROWDRUN_COMPONENT(TimeBaseLockSystem)
public:
    static constexpr const char* kOpen = "ok";

    std::string UniqueId;
    int32_t TimeInSec = 0;
    Ref<Text> TimeText;
    bool check = false;

    void Fields(FieldVisitor& v) override {
        v("UniqueId", UniqueId);
        v("TimeInSec", TimeInSec);
        v("TimeText", TimeText);
    }
    void DeclareMethods(MethodTable& t) override;

    void OnStart() override;
    // Starts the countdown once; later calls do nothing.
    void StartTimer();
    void recall();

private:
    Routine Countdown();
};

class coinLoackSys : public Behaviour {
    CROWDRUN_COMPONENT(coinLoackSys)
public:
    static constexpr const char* kBought = "ok";

    std::string UniqueId;
    int32_t ItemPrice = 0;

    void Fields(FieldVisitor& v) override {
        v("UniqueId", UniqueId);
        v("ItemPrice", ItemPrice);
    }
    void DeclareMethods(MethodTable& t) override;

    void OnStart() override;
    void purchesItem();
};

class oneTimeFreeReward : public Behaviour {
    CROWDRUN_COMPONENT(oneTimeFreeReward)
public:
    static constexpr const char* kCollected = "Collected";
    static constexpr int32_t kParcelCoins = 500;

    std::string uniqueID;

    void Fields(FieldVisitor& v) override { v("uniqueID", uniqueID); }
    void DeclareMethods(MethodTable& t) override;

    void OnStart() override;
    // Once: a second tap while the opened parcel is still shown pays nothing.
    void clickOnParcel();
};

class RewardedVideoAdsSingle : public Behaviour {
    CROWDRUN_COMPONENT(RewardedVideoAdsSingle)
public:
    static constexpr const char* kWatched = "Watched";

    std::string rewardUniqID;
    bool isNavigateToNextScene = false;
    std::string SceneName;
    bool isShowRewardTimer = false;
    Ref<GameObject> NextButton;
    Ref<Image> fillBar;
    float filltimer = 0;
    float fixedtime = 0;
    bool isRewradSomeGift = false;
    Ref<GameObject> MessageReceiver;
    std::string methodName;

    void Fields(FieldVisitor& v) override {
        v("rewardUniqID", rewardUniqID);
        v("isNavigateToNextScene", isNavigateToNextScene);
        v("SceneName", SceneName);
        v("isShowRewardTimer", isShowRewardTimer);
        v("NextButton", NextButton);
        v("fillBar", fillBar);
        v("filltimer", filltimer);
        v("isRewradSomeGift", isRewradSomeGift);
        v("MessageReceiver", MessageReceiver);
        v("methodName", methodName);
    }
    void DeclareMethods(MethodTable& t) override;

    void OnStart() override;
    void OnUpdate() override;
    // Asks the facade for a rewarded video; a watched one ("1") completes the gate.
    void ShowRewardeVideo();
    void CompleteMethod(bool result);
    void OnRewardVideo(const std::string& code);
};

class getRewardButton : public Behaviour {
    CROWDRUN_COMPONENT(getRewardButton)
public:
    void DeclareMethods(MethodTable& t) override;

    void OnStart() override;
    // Asks the facade for a rewarded video; a watched one ("1") pays the crowd size again.
    void ShowRewardedVideo();
    void CompleteMethod(bool result);
    void OnRewardVideo(const std::string& code);
};

class GameButtons : public Behaviour {
    CROWDRUN_COMPONENT(GameButtons)
public:
    void DeclareMethods(MethodTable& t) override;
    void OnStart() override;
    void OnClickBtn();
    // The analytics event for an object name; empty when the name asks for none.
    static std::string EventForName(const std::string& name);
};

class ShineUISCript : public Behaviour {
    CROWDRUN_COMPONENT(ShineUISCript)
public:
    static constexpr float kLinkSeconds = 0.2f;
    static constexpr float kSparkleLife = 1.0f;

    Ref<GameObject> shine;

    void Fields(FieldVisitor& v) override { v("shine", shine); }
    void DeclareMethods(MethodTable& t) override;

    void OnStart() override;
    void OnDisable() override { StopAllCoroutines(); }
    // Adds one more sparkle chain; chains run until the behaviour is disabled or destroyed.
    void shineCreator();

private:
    Routine Chain();
};

}  // namespace crowdrun
