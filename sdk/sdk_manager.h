#pragma once
// The ad facade: every screen asks it for ads, it paces them and goes to the channel SDK
// through NimboSDKInterface. A behaviour on its own scene object "SDKManager", made on first
// use and kept across scene loads; destroying that object ends the application.
//
// The reward contract, for every screen that grants a reward for a video:
//
//     NimboSDKInterface::Instance().OnRewardVideo = [](const std::string& code) {
//         if (code == "1") GrantReward();   // watched to the end; any other code: nothing
//     };
//     SDKManager::Instance().ShowReward();
//
// Without network or without an available video the callable is never called; a toast
// tells the player which of the two it was.
//
// Level scenes ask for their first ads before their first frame (OnStart):
//     SDKManager::Instance().ShowBanner("0"); SDKManager::Instance().ShowInters();
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/event_manager.h"
#include "platform/render/texture.h"
#include "platform/scene/component.h"
#include "sdk/channel_rules.h"

namespace crowdrun {

class SDKManager : public Behaviour, public IClientEventListener {
    CROWDRUN_COMPONENT(SDKManager)
public:
    static constexpr const char* kObjectName = "SDKManager";
    // An interstitial waits this long in real time after it was asked for.
    static constexpr float kIntersDelay = 0.8f;
    // A splash younger than this many whole seconds gives way to an interstitial.
    static constexpr int kSplashSpacing = 10;
    static constexpr const char* kNoVideoToast = "暂时没有广告!";
    // Without a network a video button can do nothing; the player is told why.
    static constexpr const char* kNoNetworkToast = "网络未连接，无法观看视频";

    float timer = 0;
    bool IsShow = false;
    float offsetRealTime = 0;
    float lastRealTime = 0;
    static inline float mShowBannerOffestTime = 0;
    static inline float mShowIntersOffestTime = 0;
    float mBannerTimer = 0;
    float mIntersTimer = 0;
    bool mCanShowBanner = true;
    bool mCanShowInters = true;
    float totalTime = 0;
    std::shared_ptr<Texture2D> tempVignetting;
    // The overlay laid over shared screenshots; sharing fails without it.
    std::shared_ptr<Texture2D> img_vignetting;

    static SDKManager& Instance();
    static bool HasInstance() { return static_cast<bool>(_instance); }

    // Paced banner request; hides the large native ad first.
    void ShowBanner(const std::string& msg = "0");
    void HidenBanner();
    // Paced interstitial, shown kIntersDelay seconds of real time later if one is available.
    void ShowInters();
    // An interstitial now, if they are accepted and one is available; does not start pacing.
    void ShowInters2();
    void ShowSplash();
    // Large native ad if available; hides the banner first. Not paced.
    void ShowBigNative();
    void HidenBigNative();
    void ShowBigNativeInters();
    void ShowReward();
    // The placeholder video panel reports a video watched to the end.
    void RewardVideoCallBack();
    void Login();
    void Exit();
    void UmCustomeEvent(const std::string& eventName);
    void QueryGameDate(const std::string& url);
    bool IsVideoFlag();
    bool IsInterFlag();
    bool IsBigNativeFlag();
    bool IsNativeIntersFlag();
    // A stopwatch: Init() starts it, GetTime() gives the whole seconds since (0 before Init).
    void Init();
    int GetTime();

    // Lays img_vignetting over the screenshot, writes it as a JPEG below the persistent-data
    // folder and opens the Android share dialog with it. Failures are logged and end it.
    void ShareScreenshot(const std::shared_ptr<Texture2D>& _screenshot);
    // A new texture: the overlay, scaled to the base's size, laid over a copy of the base.
    // Null (the reason in `error`) when either texture is missing or the overlay cannot scale.
    std::shared_ptr<Texture2D> CombineTextures(const std::shared_ptr<Texture2D>& _baseTexture,
                                               const std::shared_ptr<Texture2D>& _vignettingTexture,
                                               std::string* error = nullptr);

    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;

    // The channel rules this facade was made with.
    const ChannelRules& rules() const { return rules_; }

    void OnStart() override;
    void OnUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void Countdown();

    static inline Ref<SDKManager> _instance;
    ChannelRules rules_;
    bool registered_ = false;
    std::optional<std::chrono::steady_clock::time_point> stopwatchStart_;
};

}  // namespace crowdrun
