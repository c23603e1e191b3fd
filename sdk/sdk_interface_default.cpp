/*
 * Turns SDK requests into log lines and, for banners, interstitials, rewarded videos and the large
 * native ad, into client events that listeners elsewhere act on. isTest_ is set at construction
 * and decides between the two outcomes; no other state is kept here. A rewarded video reaches
 * OnRewardVideo directly when the flag is set, and otherwise through
 * SDKManager::RewardVideoCallBack once the panel reports it.
 */
#include "sdk/sdk_interface_default.h"

#include "core/event_manager.h"
#include "platform/log/log.h"

namespace crowdrun {
namespace {

// The parameter list is empty, so a listener has only the event type to go by.
void Raise(ClientEventType type) {
    EventManager::Instance().DispatchClientEvent(type, {});
}

}  // namespace

void SDKInterfaceDefault::Login() {
    Log::Info("登录");
}

void SDKInterfaceDefault::ShowBanner(const std::string& msg) {
    Log::Info("显示Banner:" + msg);
    if (!isTest_) Raise(ClientEventType::OpenBanner);
}

void SDKInterfaceDefault::HideBanner() {
    Log::Info("HideBanner");
    if (!isTest_) Raise(ClientEventType::HiddenBanner);
}

// No event is raised in either mode, yet SDKManager still records the splash time after this call.
void SDKInterfaceDefault::ShowSplash() {
    Log::Info("显示闪屏");
}

void SDKInterfaceDefault::ShowInters() {
    Log::Info("显示插屏视频");
    if (!isTest_) Raise(ClientEventType::OpenInters);
}

// OnRewardVideo must be stored before this call: with the flag set it runs before ShowReward
// returns. An empty callable is skipped.
void SDKInterfaceDefault::ShowReward() {
    Log::Info("显示激励视频");
    if (!isTest_) {
        Raise(ClientEventType::OpenRewardVideo);
    } else if (OnRewardVideo) {
        // Copied first: the callable may store another one while it runs.
        RewardVideo callback = OnRewardVideo;
        callback("1");
    }
}

void SDKInterfaceDefault::Exit() {
    Log::Info("退出");
}

void SDKInterfaceDefault::queryGameData(const std::string& Url) {
    Log::Info("查询游戏数据：" + Url);
}

void SDKInterfaceDefault::Openforum() {
    Log::Info("打开论坛");
}

void SDKInterfaceDefault::showBigNative() {
    Log::Info("显示原生大图 showBigNative");
    if (!isTest_) Raise(ClientEventType::OpenBigNative);
}

void SDKInterfaceDefault::hideBigNative() {
    Log::Info("关闭原生大图");
    if (!isTest_) Raise(ClientEventType::HidenBigNative);
}

void SDKInterfaceDefault::checkBigNative() {
    Log::Info("checkBigNative");
}

void SDKInterfaceDefault::OpenMoreGame() {
    Log::Info("打开更多游戏");
}

void SDKInterfaceDefault::UmCustomEvent(const std::string& eventName) {
    Log::Info("打点事件名：" + eventName);
}

// Being true, this lets SDKManager::ShowBigNativeInters go on to showNativeInters, which logs and
// raises no event.
bool SDKInterfaceDefault::getNativeIntersFlag() {
    Log::Info("判断是否有原生插屏");
    return true;
}

void SDKInterfaceDefault::showNativeInters() {
    Log::Info("显示原生大图 showNativeInters");
}

void SDKInterfaceDefault::switchAccount() {
    Log::Info("切换账号");
}

void SDKInterfaceDefault::setVibrator(int vibratorTime) {
    Log::Info("震动：" + std::to_string(vibratorTime));
}

void SDKInterfaceDefault::UmRegisterEvent(const std::string& eventName) {
    Log::Info("注册事件：" + eventName);
}

void SDKInterfaceDefault::UmCustomEvents(const std::string& eventData) {
    Log::Info("打点事件：" + eventData);
}

void SDKInterfaceDefault::setGameArchive(const std::string& GameArchiveVersion,
                                         const std::string& data) {
    Log::Info("设置游戏数据：" + GameArchiveVersion + "  " + data);
}

void SDKInterfaceDefault::getGameArchive(const std::string& GameArchiveVersion) {
    Log::Info("获取游戏存档：" + GameArchiveVersion);
}

}  // namespace crowdrun
