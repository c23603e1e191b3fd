/*
 * Runs the start-up sequence: SDK callbacks first, then login and splash, then two coroutines that
 * load the menu and request a banner. IsLogin and IsShowLogin on NimboSDKCallback hold the state
 * that outlasts this object. An event can cancel the banner wait through cor, while the scene load
 * goes on regardless.
 */
#include "sdk/first_in.h"

#include <memory>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "sdk/nimbo_sdk_callback.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_manager.h"

namespace crowdrun {

void FirstIn::OnCreate() {
    EventManager::Instance().RegisterClientEventListener(ClientEventType::StopShowBanner, this);

    // These outlive the start scene, so they capture nothing of it.
    NimboSDKInterface& sdk = NimboSDKInterface::Instance();
    // Set before Login() below, so that an answer finds its callable in place.
    sdk.OnLoginSuccess = [] {
        Log::Info("登录成功,进入游戏...");
        NimboSDKCallback::InitCallback()->IsLogin = true;
    };
    sdk.OnLoginFail = [] { Log::Error("登录失败！"); };
    sdk.OnInitSDKSuccessful = [] { Log::Info("初始化成功，登录游戏"); };
    sdk.OnInitSDKFail = [] { Log::Info("SDK初始化失败！"); };

    NimboSDKCallback* receiver = NimboSDKCallback::InitCallback();
    // IsShowLogin covers the gap before the answer: a second start while IsLogin is still false
    // sends no second request.
    if (!receiver->IsLogin && !receiver->IsShowLogin) {
        SDKManager::Instance().Login();
        EventManager::Instance().RegisterClientEventListener(ClientEventType::Skip, this);
        receiver->IsShowLogin = true;
        SDKManager::Instance().ShowSplash();
        SceneManager::DontDestroyOnLoad(gameObject());
    }

    StartCoroutine(std::make_unique<Routine>(WaitLoad()));
    cor = StartCoroutine(std::make_unique<Routine>(WaitShowBanner()));
}

void FirstIn::OnDestroy() {
    EventManager::Instance().UnRegisterClientEventListener(ClientEventType::StopShowBanner, this);
}

void FirstIn::OnClientEventHandler(ClientEventType type, const ParamArray&) {
    // The type test is needed because this listener is registered for Skip as well; the cor test
    // covers an event that arrives before the wait has started.
    if (type == ClientEventType::StopShowBanner && cor) StopCoroutine(cor);
}

Routine FirstIn::WaitLoad() {
    co_yield WaitForSeconds(0);
    SceneManager::LoadSceneAsync(kMainMenuScene);
}

Routine FirstIn::WaitShowBanner() {
    co_yield WaitForSeconds(kBannerWait);
    SDKManager::Instance().ShowBanner("0");
}

}  // namespace crowdrun
