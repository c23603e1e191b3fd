#pragma once
// The SDK interface of an iOS build: requests do nothing and the flags are constants. No
// accessor in this game makes it; an iOS build would select it.
#include <string>

#include "sdk/nimbo_sdk_interface.h"

namespace crowdrun {

class SDKInterfaceIOS : public NimboSDKInterface {
public:
    SDKInterfaceIOS() = default;

    void Login() override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner() override {}
    void ShowSplash() override {}
    void ShowInters() override {}
    void ShowReward() override {}
    void Exit() override {}
    void queryGameData(const std::string&) override {}
    void Openforum() override {}
    bool getBigNativeFlag() override { return false; }
    bool getIntersFlag() override { return true; }
    bool getVideoFlag() override { return true; }
    void showBigNative() override {}
    void hideBigNative() override {}
    void checkBigNative() override {}
    void OpenMoreGame() override {}
    bool isSupportExit() override { return true; }
    void UmCustomEvent(const std::string&) override {}
    bool getNativeIntersFlag() override { return false; }
    void showNativeInters() override {}
    void switchAccount() override {}
    void setVibrator(int) override {}
    void UmRegisterEvent(const std::string&) override {}
    void UmCustomEvents(const std::string&) override {}
    void setGameArchive(const std::string&, const std::string&) override {}
    void getGameArchive(const std::string&) override {}
};

}  // namespace crowdrun
