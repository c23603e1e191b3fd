#pragma once
// The receiver of the Android side's messages: a behaviour on the scene object "BrisaReceive"
// (kept across scene loads). The engine delivers each JSON text {"type":..,"msg":..} to
// recieveMessageFromAndroid on the main thread, between frames; the receiver calls the
// matching callback field of NimboSDKInterface::Instance(). A malformed message is dropped
// whole with one warning line; nothing else happens for it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/component.h"

namespace crowdrun {

// Type codes of the messages from the Android side to the game.
struct FromAndroid {
    static constexpr int32_t InitSDKSuccessful = 0;
    static constexpr int32_t InitSDKFail = 1;
    static constexpr int32_t LoginSuccess = 2;
    static constexpr int32_t LoginFail = 3;
    static constexpr int32_t Exit = 4;
    static constexpr int32_t onResult = 7;
    static constexpr int32_t onResourceResult = 8;
    static constexpr int32_t LogOut = 9;
    static constexpr int32_t onSwitchAccount = 10;
    static constexpr int32_t getGameArchive = 12;
};

// One message as read from its JSON text.
struct SdkMessage {
    int32_t type = 0;
    std::string msg;
};
// Null, with the reason in `why`, for a text that is not a JSON object with a "type" that
// reads as a 32-bit decimal integer and a non-null "msg".
std::optional<SdkMessage> ParseSdkMessage(std::string_view data, std::string& why);

class NimboSDKCallback : public Behaviour {
    CROWDRUN_COMPONENT(NimboSDKCallback)
public:
    static constexpr const char* kObjectName = "BrisaReceive";

    // A login success has been delivered; only ever goes from false to true.
    bool IsLogin = false;
    // The login has been requested in this process; set by the start-up flow.
    bool IsShowLogin = false;

    // The receiver, made on first use on its own kept scene object.
    static NimboSDKCallback* InitCallback();

    void recieveMessageFromAndroid(const std::string& data);
    void Dowork(int Type, const std::string& msg);

    void OnInitSDKSuccessful();
    void OnInitSDKFail();
    void OnLoginSuccess();
    void OnLoginFail();
    void OnLoginOut();
    void OnSwitchAccount();
    void OnRewardVideo(const std::string& code);
    void OnResourceResult(const std::string& msg);
    void OnGetGameArchiveSuccessful(int getGameArchive, const std::string& msg);

    void DeclareMethods(MethodTable& t) override;

private:
    static inline Ref<NimboSDKCallback> instance;
};

}  // namespace crowdrun
