#pragma once
// The SDK interface over the Android bridge: every request is one call of the activity's
// "ReciveMessageFromKaleo"(int type, String msg); the availability flags are boolean activity
// methods of their own name. Every bridge failure is logged as an error and swallowed: the
// request is lost and a flag reads false.
#include <string>
#include <vector>

#include "platform/android/android_bridge.h"
#include "platform/log/log.h"
#include "sdk/nimbo_sdk_interface.h"

namespace crowdrun {

class SDKInterfaceAndroid : public NimboSDKInterface {
public:
    static constexpr const char* kMessageMethod = "ReciveMessageFromKaleo";

    // Takes the current activity once. Without one the failure is logged and the handle stays
    // empty; each later call tries to take it again, so the interface works once it appears.
    SDKInterfaceAndroid();

    // The current activity, held for the life of the process.
    AndroidJavaObject jo;

    void SDKCall(const std::string& method, const std::vector<BridgeValue>& param);
    // The result as T; T's default value (false for the flags) when the call fails.
    template <class T>
    T SDKCall(const std::string& method, const std::vector<BridgeValue>& param);
    void SendMessageToAndroid(int Type, const std::string& msg);

    void Login() override;
    void ShowBanner(const std::string& msg) override;
    void HideBanner() override;
    void ShowSplash() override;
    void ShowInters() override;
    void ShowReward() override;
    void Exit() override;
    void queryGameData(const std::string& Url) override;
    void Openforum() override;
    bool getBigNativeFlag() override;
    bool getIntersFlag() override;
    bool getVideoFlag() override;
    void showBigNative() override;
    void hideBigNative() override;
    void checkBigNative() override;
    void OpenMoreGame() override;
    bool isSupportExit() override;
    void UmCustomEvent(const std::string& eventName) override;
    bool getNativeIntersFlag() override;
    void showNativeInters() override;
    void switchAccount() override;
    void setVibrator(int vibratorTime) override;
    void UmRegisterEvent(const std::string& eventName) override;
    void UmCustomEvents(const std::string& eventData) override;
    void setGameArchive(const std::string& GameArchiveVersion, const std::string& data) override;
    void getGameArchive(const std::string& GameArchiveVersion) override;

private:
    // BridgeError when there is still no activity.
    const AndroidJavaObject& Activity();
    static void LogFailure(const std::string& method, const std::exception& e);
};

template <class T>
T SDKInterfaceAndroid::SDKCall(const std::string& method, const std::vector<BridgeValue>& param) {
    try {
        return Activity().CallAs<T>(method, param);
    } catch (const std::exception& e) {
        LogFailure(method, e);
        return T{};
    }
}

}  // namespace crowdrun
