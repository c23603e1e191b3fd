#pragma once
// The reward chest after every third won level. assignButonFunc on the win panel's next
// button sends it to the chest on those levels and to the next level otherwise. The panel
// holds several chests; up to three open, each shaking for 2 s and then revealing 50 to 150
// coins that add to a total. The total is paid only when claimed through a rewarded video;
// closing forfeits it. Claiming or closing loads the next level.
#include <cstdint>
#include <string>

#include "core/event_manager.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/time/routine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace crowdrun {

class assignButonFunc : public Behaviour {
    CROWDRUN_COMPONENT(assignButonFunc)
public:
    bool IsSuccess = false;

    void Fields(FieldVisitor& v) override { v("IsSuccess", IsSuccess); }
    void DeclareMethods(MethodTable& t) override;

    // Decided once, when the button's object first becomes active.
    void OnStart() override;
    void OnClick();
};

class UiCanvas_RewardChest : public Behaviour, public IClientEventListener {
    CROWDRUN_COMPONENT(UiCanvas_RewardChest)
public:
    static constexpr float kCloseButtonDelay = 3;

    Ref<Text> TxtTotalCoin;
    int32_t TotalCoins = 0;
    Ref<Button> BtnClose;
    Ref<Button> BtnClaim;

    void Fields(FieldVisitor& v) override {
        v("TxtTotalCoin", TxtTotalCoin);
        v("BtnClose", BtnClose);
        v("BtnClaim", BtnClaim);
    }
    void DeclareMethods(MethodTable& t) override;

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;

    void OnClickClaim();
    void OnClickClose();
    void OnRewardVideo(const std::string& code);
};

class ChestItem : public Behaviour {
    CROWDRUN_COMPONENT(ChestItem)
public:
    static constexpr float kShakeSeconds = 2;
    static constexpr float kShakeStep = 0.07f;
    static constexpr const char* kNoMoreChestsToast = "无法开启其他宝箱！";

    Ref<GameObject> ObjCoin;
    Ref<Button> BtnChest;
    Ref<Text> TxtCoin;
    Ref<Transform> chest;

    void Fields(FieldVisitor& v) override {
        v("ObjCoin", ObjCoin);
        v("BtnChest", BtnChest);
        v("TxtCoin", TxtCoin);
        v("chest", chest);
    }
    void DeclareMethods(MethodTable& t) override;

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    // A chest that is already shaking ignores further taps: one chest reveals one amount.
    void OnClickChest();
    void GetRandomCoin();
    bool isOpening() const { return opening_; }

private:
    Routine ChestAnimation();
    bool opening_ = false;
};

}  // namespace crowdrun
