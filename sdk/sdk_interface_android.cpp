/*
 * Sends the game's SDK requests to the Android activity held in jo. Requests go through
 * SendMessageToAndroid, which passes a SendAndroid code and a text to a single Java method. The
 * yes-or-no questions call a Java method by name instead, since they need a return value at once.
 * Answers to message requests don't come back through these calls: they arrive later as separate
 * messages at NimboSDKCallback.
 */
#include "sdk/sdk_interface_android.h"

#include <exception>

namespace crowdrun {

SDKInterfaceAndroid::SDKInterfaceAndroid() {
    try {
        // A failure here leaves jo null but still yields a usable object; Activity() asks again at
        // the next call.
        jo = AndroidBridge::Current().CurrentActivity();
    } catch (const std::exception& e) {
        Log::Error(std::string("SDKInterfaceAndroid: no Android activity yet: ") + e.what());
    }
}

const AndroidJavaObject& SDKInterfaceAndroid::Activity() {
    // Fetches only while jo is null, then reuses it. CurrentActivity may throw, so call this
    // inside a try, as SDKCall does.
    if (jo.isNull()) jo = AndroidBridge::Current().CurrentActivity();
    return jo;
}

void SDKInterfaceAndroid::LogFailure(const std::string& method, const std::exception& e) {
    Log::Error("SDKCall " + method + " failed: " + e.what());
}

void SDKInterfaceAndroid::SDKCall(const std::string& method,
                                  const std::vector<BridgeValue>& param) {
    // Activity() is inside the try as well, so a missing activity and a failed Java call both end
    // in a log line. The caller gets no sign of either.
    try {
        Activity().Call(method, param);
    } catch (const std::exception& e) {
        LogFailure(method, e);
    }
}

void SDKInterfaceAndroid::SendMessageToAndroid(int Type, const std::string& msg) {
    // The Java method takes a 32-bit integer and a string, in this order; requests that carry no
    // data send an empty text.
    SDKCall(kMessageMethod, {BridgeValue(int32_t{Type}), BridgeValue(msg)});
}

void SDKInterfaceAndroid::Login() {
    SendMessageToAndroid(SendAndroid::Login, "");
}
void SDKInterfaceAndroid::ShowBanner(const std::string& msg) {
    SendMessageToAndroid(SendAndroid::BannerAD, msg);
}
void SDKInterfaceAndroid::HideBanner() {
    SendMessageToAndroid(SendAndroid::HideBanner, "");
}
void SDKInterfaceAndroid::ShowSplash() {
    SendMessageToAndroid(SendAndroid::ShowSplash, "");
}
void SDKInterfaceAndroid::ShowInters() {
    SendMessageToAndroid(SendAndroid::ShowInterVideo, "");
}
void SDKInterfaceAndroid::ShowReward() {
    SendMessageToAndroid(SendAndroid::ShowRewardedVideo, "");
}
void SDKInterfaceAndroid::Exit() {
    SendMessageToAndroid(SendAndroid::Exit, "");
}
void SDKInterfaceAndroid::queryGameData(const std::string& Url) {
    SendMessageToAndroid(SendAndroid::queryGameData, Url);
}
void SDKInterfaceAndroid::Openforum() {
    SendMessageToAndroid(SendAndroid::OpenMoment, "");
}
bool SDKInterfaceAndroid::getBigNativeFlag() {
    return SDKCall<bool>("getBigNativeFlag", {});
}
bool SDKInterfaceAndroid::getIntersFlag() {
    return SDKCall<bool>("getIntersFlag", {});
}
bool SDKInterfaceAndroid::getVideoFlag() {
    return SDKCall<bool>("getVideoFlag", {});
}
void SDKInterfaceAndroid::showBigNative() {
    SendMessageToAndroid(SendAndroid::showBigNative, "");
}
void SDKInterfaceAndroid::hideBigNative() {
    SendMessageToAndroid(SendAndroid::hideBigNative, "");
}
void SDKInterfaceAndroid::checkBigNative() {
    SendMessageToAndroid(SendAndroid::checkBigNative, "");
}
void SDKInterfaceAndroid::OpenMoreGame() {
    SendMessageToAndroid(SendAndroid::OpenMoreGame, "");
}
bool SDKInterfaceAndroid::isSupportExit() {
    return SDKCall<bool>("isSupportExit", {});
}
void SDKInterfaceAndroid::UmCustomEvent(const std::string& eventName) {
    SendMessageToAndroid(SendAndroid::UmCustomEvent, eventName);
}
bool SDKInterfaceAndroid::getNativeIntersFlag() {
    return SDKCall<bool>("getNativeIntersFlag", {});
}
void SDKInterfaceAndroid::showNativeInters() {
    SendMessageToAndroid(SendAndroid::showNativeInters, "");
}
void SDKInterfaceAndroid::switchAccount() {
    SendMessageToAndroid(SendAndroid::switchAccount, "");
}
void SDKInterfaceAndroid::setVibrator(int vibratorTime) {
    // The message's second argument is text, so 50 travels as "50".
    SendMessageToAndroid(SendAndroid::setVibrator, std::to_string(vibratorTime));
}
void SDKInterfaceAndroid::UmRegisterEvent(const std::string& eventName) {
    SendMessageToAndroid(SendAndroid::UmRegisterEvent, eventName);
}
void SDKInterfaceAndroid::UmCustomEvents(const std::string& eventData) {
    SendMessageToAndroid(SendAndroid::UmCustomEvents, eventData);
}
void SDKInterfaceAndroid::setGameArchive(const std::string& GameArchiveVersion,
                                         const std::string& data) {
    // Both values share the one text argument: version "2" and data "abc" become "2_abc".
    SendMessageToAndroid(SendAndroid::setGameArchive, GameArchiveVersion + "_" + data);
}
void SDKInterfaceAndroid::getGameArchive(const std::string& GameArchiveVersion) {
    // Sent as code 26 but answered as 12 (FromAndroid::getGameArchive): the two directions number
    // their messages separately.
    SendMessageToAndroid(SendAndroid::getGameArchive, GameArchiveVersion);
}

}  // namespace crowdrun
