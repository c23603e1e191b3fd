#pragma once
// The SDK interface where no channel SDK is present. Every request is logged; with the test
// flag clear, ad requests raise the client events that open the placeholder panels, so every
// ad flow can be played to its end; with the flag set, a rewarded video counts as watched at
// once and no panel opens.
#include <string>

#include "core/version.h"
#include "sdk/nimbo_sdk_interface.h"

namespace crowdrun {

class SDKInterfaceDefault : public NimboSDKInterface {
public:
    // The test flag of the build, unless a test picks one.
    explicit SDKInterfaceDefault(bool isTest = Version::IsTest()) : isTest_(isTest) {}

    void Login() override;
    void ShowBanner(const std::string& msg) override;
    void HideBanner() override;
    void ShowSplash() override;
    void ShowInters() override;
    void ShowReward() override;
    void Exit() override;
    void queryGameData(const std::string& Url) override;
    void Openforum() override;
    bool getBigNativeFlag() override { return true; }
    bool getIntersFlag() override { return true; }
    bool getVideoFlag() override { return true; }
    void showBigNative() override;
    void hideBigNative() override;
    void checkBigNative() override;
    void OpenMoreGame() override;
    bool isSupportExit() override { return true; }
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
    bool isTest_;
};

}  // namespace crowdrun
