/*
 * Drives a demo panel: OnStart points SDK callbacks at log lines, and the button operations pass
 * requests to SDKManager or switch scenes.
 */
#include "sdk/main_panel.h"

#include "platform/log/log.h"
#include "platform/scene/methods.h"
#include "platform/scene/scene.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_manager.h"

namespace crowdrun {

void MainPanel::OnStart() {
    NimboSDKInterface& sdk = NimboSDKInterface::Instance();
    // These assignments replace callables stored earlier, such as FirstIn's. IsLogin is still set,
    // since NimboSDKCallback::OnLoginSuccess does that after the call.
    sdk.OnLoginSuccess = [] { Log::Info("登录成功！"); };
    sdk.OnLoginFail = [] { Log::Info("登录失败！"); };
    sdk.OnInitSDKSuccessful = [] { Log::Info("sdk初始化成功"); };
    sdk.OnInitSDKFail = [] { Log::Info("sdk初始化失败"); };
    sdk.OnRewardVideo = [](const std::string& code) {
        // Only the exact text "1" counts as success.
        Log::Info(code == "1" ? "激励视频播放成功" : "激励视频播放失败");
    };
}

void MainPanel::GoToADPanel() {
    SceneManager::LoadSceneAsync(kAdScene);
}

void MainPanel::ShowInters() {
    SDKManager::Instance().ShowInters();
    Log::Info("ShowInters");
}

void MainPanel::Exit() {
    SDKManager::Instance().Exit();
}

void MainPanel::BackMainPanel() {
    SceneManager::LoadScene(kMainScene);
}

void MainPanel::DeclareMethods(MethodTable& t) {
    // Each string is the name a button calls, so changing one breaks the buttons that use it.
    t.Add<&MainPanel::Login>("Login");
    t.Add<&MainPanel::ShowBanner>("ShowBanner");
    t.Add<&MainPanel::GoToADPanel>("GoToADPanel");
    t.Add<&MainPanel::ShowInters>("ShowInters");
    t.Add<&MainPanel::Exit>("Exit");
    t.Add<&MainPanel::BackMainPanel>("BackMainPanel");
}

}  // namespace crowdrun
