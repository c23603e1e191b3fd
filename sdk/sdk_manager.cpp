/*
 * Paces ad requests from the frame update and forwards them to NimboSDKInterface. An accepted
 * banner or interstitial clears its permission flag, and OnUpdate sets it again once the channel's
 * interval has passed. An interstitial takes two steps: ShowInters only marks it as wanted, and
 * OnUpdate sends it after the delay. Resume ads depend on TimerTool flags that the ReturnGame
 * event clears, so coming back from a rewarded video does not bring another ad at once.
 */
#include "sdk/sdk_manager.h"

#include <cstdio>

#include "core/kaleo_tool.h"
#include "core/timer_tool.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/net/network.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "sdk/nimbo_sdk_callback.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/toast_mgr.h"

namespace crowdrun {

SDKManager& SDKManager::Instance() {
    if (_instance) return *_instance;
    GameObject* go = GameObject::Create(kObjectName);
    SDKManager* made = go->AddComponent<SDKManager>();
    // Stored before the set-up below, so a call to Instance() made during that set-up finds this
    // object instead of creating a second one.
    _instance = made;
    NimboSDKCallback::InitCallback();
    made->rules_ = ChannelRules::Active();
    // The intervals are static: a channel without a rule leaves the present value in place.
    if (auto banner = made->rules_.BannerInterval()) mShowBannerOffestTime = *banner;
    if (auto inters = made->rules_.IntersInterval()) mShowIntersOffestTime = *inters;
    // Starting from the clock at creation keeps the first frame's real-time step small.
    made->lastRealTime = Time::realtimeSinceStartup();
    SceneManager::DontDestroyOnLoad(*go);
    return *made;
}

void SDKManager::OnStart() {
    EventManager::Instance().RegisterClientEventListener(ClientEventType::ReturnGame, this);
    registered_ = true;
}

void SDKManager::OnDestroy() {
    // An object destroyed before its OnStart has never registered, so there is nothing to take
    // back.
    if (registered_)
        EventManager::Instance().UnRegisterClientEventListener(ClientEventType::ReturnGame, this);
    // Only the current instance ends the application; destroying a stray second component does
    // not.
    if (_instance.Get() == this) Engine::Current().Quit();
}

void SDKManager::OnUpdate() {
    if (rules_.android) {
        if (Input::GetKeyDown(KeyCode::Escape)) Exit();
        if (Input::GetKeyDown(KeyCode::Home)) Exit();
    }

    offsetRealTime = Time::realtimeSinceStartup() - lastRealTime;
    lastRealTime = Time::realtimeSinceStartup();

    // Counted in real time, so frames of 0.3 s send the interstitial on the third (0.9 >= 0.8). If
    // none is available by then the request is dropped, not retried, while the pacing begun by
    // ShowInters runs on.
    if (IsShow) {
        timer += offsetRealTime;
        if (timer >= kIntersDelay) {
            if (NimboSDKInterface::Instance().getIntersFlag())
                NimboSDKInterface::Instance().ShowInters();
            timer = 0;
            IsShow = false;
        }
    }

    // Pacing counts deltaTime, unlike the delay above. With an interval of 0 the next frame that
    // takes any time allows a banner again.
    if (!mCanShowBanner) {
        mBannerTimer += Time::deltaTime();
        if (mBannerTimer > mShowBannerOffestTime) {
            mBannerTimer = 0;
            mCanShowBanner = true;
        }
    }
    if (!mCanShowInters) {
        mIntersTimer += Time::deltaTime();
        if (mIntersTimer > mShowIntersOffestTime) {
            mIntersTimer = 0;
            mCanShowInters = true;
        }
    }

    Countdown();
}

// Takes one second off ADTime for each second gathered in totalTime and sends the rest as minutes
// and seconds: 90 becomes 89, sent as "01:29". The step from 1 to 0 sends "00:00", after which the
// first check keeps it silent.
void SDKManager::Countdown() {
    if (KaleoTool::ADTime < 1) return;
    totalTime += Time::deltaTime();
    if (totalTime < 1) return;
    KaleoTool::ADTime -= 1;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", KaleoTool::ADTime / 60, KaleoTool::ADTime % 60);
    EventManager::Instance().DispatchClientEvent(ClientEventType::SetTimer, {std::string(text)});
    totalTime = 0;
}

void SDKManager::ShowBanner(const std::string& msg) {
    // A refused request returns before the hiding, so the ad on screen stays.
    if (!mCanShowBanner) return;
    HidenBanner();
    HidenBigNative();
    mCanShowBanner = false;
    NimboSDKInterface::Instance().ShowBanner(msg);
}

void SDKManager::HidenBanner() {
    NimboSDKInterface::Instance().HideBanner();
}

void SDKManager::ShowInters() {
    if (!mCanShowInters) return;
    mCanShowInters = false;
    IsShow = true;
    timer = 0;
}

void SDKManager::ShowInters2() {
    if (mCanShowInters && IsInterFlag()) NimboSDKInterface::Instance().ShowInters();
}

// The time is recorded only when a splash is really requested, so interstitials do not extend the
// window. After a splash at 0 s, a request at 6 s becomes an interstitial and one at 12 s a splash
// again.
void SDKManager::ShowSplash() {
    if (TimerTool::IsHaveShowSplash && TimerTool::GetSpawn() < kSplashSpacing) {
        ShowInters2();
        return;
    }
    NimboSDKInterface::Instance().ShowSplash();
    if (!TimerTool::IsHaveShowSplash) TimerTool::IsHaveShowSplash = true;
    TimerTool::SetLastDateTime();
}

void SDKManager::ShowBigNative() {
    // Checked before anything is hidden, so a banner is not taken away for an ad that cannot come.
    if (!IsBigNativeFlag()) return;
    HidenBigNative();
    HidenBanner();
    NimboSDKInterface::Instance().showBigNative();
}

void SDKManager::HidenBigNative() {
    NimboSDKInterface::Instance().hideBigNative();
}

void SDKManager::ShowBigNativeInters() {
    if (IsNativeIntersFlag()) NimboSDKInterface::Instance().showNativeInters();
}

// The flag lets one resume pass without an ad: ReturnGame clears it, the next resume only sets it,
// and the one after that shows the ad. When both rules hold, the interstitial wins.
void SDKManager::OnApplicationPause(bool paused) {
    if (paused) return;
    if (rules_.ResumeShowsInters()) {
        if (TimerTool::IsFirstShowInters)
            ShowInters2();
        else
            TimerTool::IsFirstShowInters = true;
    } else if (rules_.ResumeShowsSplash()) {
        if (TimerTool::IsFirstShowSplash)
            ShowSplash();
        else
            TimerTool::IsFirstShowSplash = true;
    }
}

void SDKManager::OnClientEventHandler(ClientEventType type, const ParamArray&) {
    if (type != ClientEventType::ReturnGame) return;
    if (rules_.ResumeShowsInters())
        TimerTool::IsFirstShowInters = false;
    else if (rules_.ResumeShowsSplash())
        TimerTool::IsFirstShowSplash = false;
}

void SDKManager::ShowReward() {
    if (Network::Reachability() == NetworkReachability::NotReachable) {
        ToastMgr::Instance()->Show(kNoNetworkToast);
        return;
    }
    if (!IsVideoFlag()) {
        ToastMgr::Instance()->Show(kNoVideoToast);
        return;
    }
    // Both events go out before the request because the SDK may run the reward callable inside
    // ShowReward; a later PauseGame would then follow the reward.
    EventManager::Instance().DispatchClientEvent(ClientEventType::ReturnGame, {});
    EventManager::Instance().DispatchClientEvent(ClientEventType::PauseGame, {});
    NimboSDKInterface::Instance().ShowReward();
}

void SDKManager::RewardVideoCallBack() {
    auto& stored = NimboSDKInterface::Instance().OnRewardVideo;
    if (!stored) return;
    // The copy keeps the running callable alive if it stores another one in OnRewardVideo.
    NimboSDKInterface::RewardVideo callback = stored;
    callback("1");
}

void SDKManager::Login() {
    if (NimboSDKCallback::InitCallback()->IsLogin) {
        Log::Info("玩家已经登录");
        return;
    }
    NimboSDKInterface::Instance().Login();
}

void SDKManager::Exit() {
    NimboSDKInterface::Instance().Exit();
}

void SDKManager::UmCustomeEvent(const std::string& eventName) {
    NimboSDKInterface::Instance().UmCustomEvent(eventName);
}

void SDKManager::QueryGameDate(const std::string& url) {
    NimboSDKInterface::Instance().queryGameData(url);
}

bool SDKManager::IsVideoFlag() {
    return NimboSDKInterface::Instance().getVideoFlag();
}
bool SDKManager::IsInterFlag() {
    return NimboSDKInterface::Instance().getIntersFlag();
}
bool SDKManager::IsBigNativeFlag() {
    return NimboSDKInterface::Instance().getBigNativeFlag();
}
bool SDKManager::IsNativeIntersFlag() {
    return NimboSDKInterface::Instance().getNativeIntersFlag();
}

void SDKManager::Init() {
    stopwatchStart_ = std::chrono::steady_clock::now();
}

// The part of a second is cut off, so 1999 ms gives 1. The steady clock is unaffected by changes
// to the device's time.
int SDKManager::GetTime() {
    if (!stopwatchStart_) return 0;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - *stopwatchStart_);
    return static_cast<int>(ms.count() / 1000);
}

}  // namespace crowdrun
