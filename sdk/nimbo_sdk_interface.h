#pragma once
// The one door to the channel SDK. Requests go out through the virtual operations; answers
// come back through the receiver "BrisaReceive" (nimbo_sdk_callback.h), which calls the
// callables stored in the callback fields below.
//
//     NimboSDKInterface::Instance().OnRewardVideo = [](const std::string& code) {
//         if (code == "1") KaleoTool::AddCoin(100);
//     };
//     SDKManager::Instance().ShowReward();
//
// Only the facade (sdk_manager.h) calls the request operations; everyone else goes through it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace crowdrun {

// Type codes of the messages from the game to the Android side.
struct SendAndroid {
    static constexpr int32_t InitSDK = 0;
    static constexpr int32_t Login = 1;
    static constexpr int32_t ShowInterVideo = 3;
    static constexpr int32_t BannerAD = 4;
    static constexpr int32_t ShowRewardedVideo = 5;
    static constexpr int32_t Exit = 8;
    static constexpr int32_t ShowSplash = 11;
    static constexpr int32_t queryGameData = 12;
    static constexpr int32_t OpenMoment = 13;
    static constexpr int32_t HideBanner = 14;
    static constexpr int32_t getBigNativeFlag = 15;
    static constexpr int32_t hideBigNative = 16;
    static constexpr int32_t checkBigNative = 17;
    static constexpr int32_t OpenMoreGame = 18;
    static constexpr int32_t showBigNative = 19;
    static constexpr int32_t UmCustomEvent = 20;
    static constexpr int32_t UmCustomEvents = 21;
    static constexpr int32_t switchAccount = 22;
    static constexpr int32_t onLogout = 23;
    static constexpr int32_t UmRegisterEvent = 24;
    static constexpr int32_t setGameArchive = 25;
    static constexpr int32_t getGameArchive = 26;
    static constexpr int32_t showNativeInters = 27;
    static constexpr int32_t setVibrator = 28;
};

class NimboSDKInterface {
public:
    using RewardVideo = std::function<void(const std::string& code)>;
    using InitSDKSuccessful = std::function<void()>;
    using InitSDKFail = std::function<void()>;
    using LoginSuccess = std::function<void()>;
    using LoginFail = std::function<void()>;
    using LoginOut = std::function<void()>;
    using SwitchAccount = std::function<void()>;
    using ResourceResult = std::function<void(const std::string& msg)>;
    using GetGameArchive = std::function<void(int getGameArchive, const std::string& msg)>;

    // Assigned, never added to: a new callable replaces the one stored before.
    RewardVideo OnRewardVideo;
    InitSDKSuccessful OnInitSDKSuccessful;
    InitSDKFail OnInitSDKFail;
    LoginSuccess OnLoginSuccess;
    LoginFail OnLoginFail;
    LoginOut OnLoginOut;
    SwitchAccount OnSwitchAccount;
    ResourceResult OnResourceResult;
    GetGameArchive OnGetGameArchive;

    virtual ~NimboSDKInterface() = default;
    NimboSDKInterface(const NimboSDKInterface&) = delete;
    NimboSDKInterface& operator=(const NimboSDKInterface&) = delete;

    // The process's instance, made on first use and kept to the end. Which class it is:
    // SDKInterfaceAndroid under the simulated channel SDK or the Bridge choice (InstallSdk,
    // an explicit choice); otherwise SDKInterfaceDefault in a test build (Version::IsTest()),
    // SDKInterfaceAndroid on Android, and SDKInterfaceDefault on the desktop and headless.
    static NimboSDKInterface& Instance();
    static bool HasInstance() { return instance_ != nullptr; }

    // Replaces the instance (null: the next Instance() makes one again). Tests only.
    static void InstallForTesting(std::unique_ptr<NimboSDKInterface> sdk);

    // The operations, in the order of the SDK contract.
    virtual void Login() = 0;
    virtual void ShowBanner(const std::string& msg) = 0;
    virtual void HideBanner() = 0;
    virtual void ShowSplash() = 0;
    virtual void ShowInters() = 0;
    virtual void ShowReward() = 0;
    virtual void Exit() = 0;
    virtual void queryGameData(const std::string& Url) = 0;
    virtual void Openforum() = 0;
    virtual bool getBigNativeFlag() = 0;
    virtual bool getIntersFlag() = 0;
    virtual bool getVideoFlag() = 0;
    virtual void showBigNative() = 0;
    virtual void hideBigNative() = 0;
    virtual void checkBigNative() = 0;
    virtual void OpenMoreGame() = 0;
    virtual bool isSupportExit() = 0;
    virtual void UmCustomEvent(const std::string& eventName) = 0;
    virtual bool getNativeIntersFlag() = 0;
    virtual void showNativeInters() = 0;
    virtual void switchAccount() = 0;
    virtual void setVibrator(int vibratorTime) = 0;
    virtual void UmRegisterEvent(const std::string& eventName) = 0;
    virtual void UmCustomEvents(const std::string& eventData) = 0;
    virtual void setGameArchive(const std::string& GameArchiveVersion, const std::string& data) = 0;
    virtual void getGameArchive(const std::string& GameArchiveVersion) = 0;

protected:
    NimboSDKInterface() = default;

private:
    static inline std::unique_ptr<NimboSDKInterface> instance_;
};

}  // namespace crowdrun
