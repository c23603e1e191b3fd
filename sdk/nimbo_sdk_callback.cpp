/*
 * Turns JSON messages from the Android side into calls on the callbacks stored in
 * NimboSDKInterface. recieveMessageFromAndroid parses the text with ParseSdkMessage, Dowork picks
 * a handler by type code, and the handler runs the stored callable through CallStored. Callables
 * are looked up at delivery, so the one assigned last gets the answer. The receiver lives on a
 * scene object made by InitCallback and also carries the login flags that the start-up code reads.
 */
#include "sdk/nimbo_sdk_callback.h"

#include <charconv>
#include <exception>
#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/methods.h"
#include "platform/scene/scene.h"
#include "sdk/nimbo_sdk_interface.h"

namespace crowdrun {
namespace {

using nlohmann::json;

// The value's text form: a string as it is, anything else as JSON writes it.
std::string TextForm(const json& v) {
    // A string loses its JSON quotes here, so "type":"7" and "type":7 both give 7.
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

// Accepts the whole text or nothing: "+7" gives 7, while "7.0", "7 " and "2147483648" fail.
// from_chars takes no leading plus, hence the skip.
bool ParseInt32(const std::string& text, int32_t& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    if (begin == end) return false;
    auto [ptr, ec] = std::from_chars(begin, end, out, 10);
    return ec == std::errc() && ptr == end;
}

// Calls a copy, so a callable that replaces itself while it runs stays alive to its end.
template <class F, class... A>
void CallStored(const F& stored, A&&... args) {
    // An unset callback is allowed; the call then does nothing.
    if (!stored) return;
    F callable = stored;
    callable(std::forward<A>(args)...);
}

}  // namespace

std::optional<SdkMessage> ParseSdkMessage(std::string_view data, std::string& why) {
    try {
        // The false argument makes bad JSON yield a discarded value instead of an exception; the
        // catch below handles other standard exceptions.
        json j = json::parse(data.begin(), data.end(), nullptr, false);
        if (j.is_discarded()) {
            why = "not valid JSON";
            return std::nullopt;
        }
        if (!j.is_object()) {
            why = "not a JSON object";
            return std::nullopt;
        }
        auto type = j.find("type");
        if (type == j.end()) {
            why = "no \"type\"";
            return std::nullopt;
        }
        auto msg = j.find("msg");
        // An empty string passes, a null does not. A null "type" fails later, as TextForm turns it
        // into the text "null".
        if (msg == j.end() || msg->is_null()) {
            why = msg == j.end() ? "no \"msg\"" : "\"msg\" is null";
            return std::nullopt;
        }
        SdkMessage out;
        if (!ParseInt32(TextForm(*type), out.type)) {
            why = "\"type\" is not a 32-bit decimal integer";
            return std::nullopt;
        }
        out.msg = TextForm(*msg);
        return out;
    } catch (const std::exception& e) {
        why = e.what();
        return std::nullopt;
    }
}

NimboSDKCallback* NimboSDKCallback::InitCallback() {
    if (instance) return instance.Get();
    GameObject* go = GameObject::Create(kObjectName);
    instance = go->AddComponent<NimboSDKCallback>();
    SceneManager::DontDestroyOnLoad(*go);
    return instance.Get();
}

void NimboSDKCallback::DeclareMethods(MethodTable& t) {
    // Messages find the method by this string, so its spelling must stay as the sender has it.
    t.Add<&NimboSDKCallback::recieveMessageFromAndroid>("recieveMessageFromAndroid");
}

void NimboSDKCallback::recieveMessageFromAndroid(const std::string& data) {
    std::string why;
    std::optional<SdkMessage> message = ParseSdkMessage(data, why);
    if (!message) {
        Log::Warning("SDK message dropped (" + std::to_string(data.size()) + " bytes): " + why);
        return;
    }
    Dowork(message->type, message->msg);
}

// For example, {"type":7,"msg":"1"} calls OnRewardVideo("1"). Cases whose handler takes no
// argument, such as the login ones, ignore the text, though the parser still demands it.
void NimboSDKCallback::Dowork(int Type, const std::string& msg) {
    switch (Type) {
        case FromAndroid::InitSDKSuccessful:
            Log::Info(
                "Kaleo InitSDKSuccessful ================================= OssaSDK "
                "=============================== 调用成功");
            OnInitSDKSuccessful();
            break;
        case FromAndroid::InitSDKFail:
            Log::Info(
                "Kaleo InitSDKFail ================================= OssaSDK "
                "=============================== 调用失败");
            OnInitSDKFail();
            break;
        case FromAndroid::LoginSuccess:
            Log::Info(
                "Kaleo LoginSuccess=================================OssaSDK"
                "===============================调用成功");
            OnLoginSuccess();
            break;
        case FromAndroid::LoginFail:
            Log::Info(
                "Kaleo LoginFail====================================OssaSDK"
                "===============================调用失败");
            OnLoginFail();
            break;
        case FromAndroid::onResult:
            OnRewardVideo(msg);
            break;
        case FromAndroid::onResourceResult:
            OnResourceResult(msg);
            break;
        case FromAndroid::LogOut:
            OnLoginOut();
            break;
        case FromAndroid::onSwitchAccount:
            OnSwitchAccount();
            break;
        case FromAndroid::getGameArchive:
            Log::Info("msg::::::::::存档" + msg);
            // Hands on the code 12 together with the archive text, because this callback's
            // signature takes both.
            OnGetGameArchiveSuccessful(FromAndroid::getGameArchive, msg);
            break;
        default:
            break;  // Exit and unknown codes: nothing to do
    }
}

void NimboSDKCallback::OnInitSDKSuccessful() {
    CallStored(NimboSDKInterface::Instance().OnInitSDKSuccessful);
}

void NimboSDKCallback::OnInitSDKFail() {
    CallStored(NimboSDKInterface::Instance().OnInitSDKFail);
}

void NimboSDKCallback::OnLoginSuccess() {
    auto& sdk = NimboSDKInterface::Instance();
    // Without a stored callable the method returns early and IsLogin stays as it was. With one,
    // the flag is set after the call, so the callable can't rely on finding it true.
    if (!sdk.OnLoginSuccess) return;
    CallStored(sdk.OnLoginSuccess);
    IsLogin = true;
}

void NimboSDKCallback::OnLoginFail() {
    CallStored(NimboSDKInterface::Instance().OnLoginFail);
}

void NimboSDKCallback::OnLoginOut() {
    CallStored(NimboSDKInterface::Instance().OnLoginOut);
}

void NimboSDKCallback::OnSwitchAccount() {
    CallStored(NimboSDKInterface::Instance().OnSwitchAccount);
}

void NimboSDKCallback::OnRewardVideo(const std::string& code) {
    // The code is forwarded as received; judging it, such as "1" for success, is left to the
    // callable.
    CallStored(NimboSDKInterface::Instance().OnRewardVideo, code);
}

void NimboSDKCallback::OnResourceResult(const std::string& msg) {
    CallStored(NimboSDKInterface::Instance().OnResourceResult, msg);
}

void NimboSDKCallback::OnGetGameArchiveSuccessful(int getGameArchive, const std::string& msg) {
    CallStored(NimboSDKInterface::Instance().OnGetGameArchive, getGameArchive, msg);
}

}  // namespace crowdrun
