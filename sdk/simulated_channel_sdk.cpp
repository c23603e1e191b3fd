/*
 * Plays the channel's side of the Android bridge inside the game's process. The constructor
 * prepares the bridge's methods and answers, lays the script over the defaults, and makes the
 * bridge current before it sends anything. Requests then reach OnMessage, which covers the screen
 * for an ad and passes answers through Reply, where the script can replace or withhold them, to
 * Send. Flag queries are answered by the bridge alone, from values the setters change. The record
 * methods keep no list of their own but filter the bridge's calls.
 */
#include "sdk/simulated_channel_sdk.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "sdk/full_screen_ad.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_interface_android.h"

namespace crowdrun {
namespace {

// Points to the instance made last and does not own it.
std::atomic<SimulatedChannelSdk*> g_current{nullptr};

// The constructor defines these methods and FlagQueries picks them out of the record, so a new
// flag belongs here. The setters and the script table repeat the names and must spell them the
// same way.
constexpr const char* kFlagMethods[] = {"getVideoFlag", "getIntersFlag", "getBigNativeFlag",
                                        "getNativeIntersFlag", "isSupportExit"};

bool IsFlagMethod(const std::string& name) {
    for (const char* m : kFlagMethods)
        if (name == m) return true;
    return false;
}

// What the channel's ad looks like while it plays: the whole screen, over every panel.
GameObject* MakeAdScreen(const char* title) {
    GameObject* root = GameObject::Create("SimulatedChannelAd");
    root->AddComponent<RectTransform>()->StretchToParent();
    root->AddComponent<Canvas>()->SetSortingOrder(95);
    CanvasScaler* scaler = root->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({720, 1280});
    scaler->SetMatchWidthOrHeight(0.5f);
    Image* backdrop = root->AddComponent<Image>();
    backdrop->SetColor({0.05f, 0.06f, 0.08f, 1});
    GameObject* label = GameObject::Create("Title", &root->transform());
    label->AddComponent<RectTransform>()->StretchToParent();
    Text* text = label->AddComponent<Text>();
    text->SetText(std::string(title) + "\n渠道广告");
    text->SetFontSize(48);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(Color::White());
    text->SetRaycastTarget(false);
    // Keeps the ad on screen when the game loads another scene while it plays.
    SceneManager::DontDestroyOnLoad(*root);
    return root;
}

// The type travels as a string: type 7 with "1" gives {"msg":"1","type":"7"}. Quotes inside msg
// are escaped, so save data that is itself JSON stays one string.
std::string MessageText(int32_t type, const std::string& msg) {
    nlohmann::json j = {{"type", std::to_string(type)}, {"msg", msg}};
    return j.dump();
}

}  // namespace

SimulatedChannelSdk::SimulatedChannelSdk(SdkScript script) : script_(std::move(script)) {
    // OnMessage reads its two arguments by these types, so the signature and the handler have to
    // change together.
    bridge_.DefineActivityMethod(SDKInterfaceAndroid::kMessageMethod,
                                 {BridgeType::Int, BridgeType::String});
    bridge_.SetActivityHandler(SDKInterfaceAndroid::kMessageMethod,
                               [this](const BridgeCall& call) { return OnMessage(call); });
    for (const char* m : kFlagMethods) {
        bridge_.DefineActivityMethod(m, {}, BridgeType::Bool);
        bridge_.SetBoolAnswer(m, true);
    }
    // Any answer other than "ok" makes logins fail. A silent script leaves the default alone,
    // since Reply then sends nothing.
    if (script_.login && script_.login->answer && !script_.login->silent())
        loginSucceeds = *script_.login->answer == "ok";
    if (script_.login && script_.login->delaySeconds)
        loginDelaySeconds = *script_.login->delaySeconds;
    // The scripted delay also becomes the ad's length: with 5, the screen is covered for 5 s and
    // the answer is due after 5 s, whatever answerLagSeconds says.
    if (script_.video && script_.video->delaySeconds) videoSeconds = *script_.video->delaySeconds;
    const std::pair<const char*, const std::optional<bool>*> flags[] = {
        {"getVideoFlag", &script_.videoAvailable},
        {"getIntersFlag", &script_.intersAvailable},
        {"getBigNativeFlag", &script_.bigNativeAvailable},
        {"getNativeIntersFlag", &script_.nativeIntersAvailable},
        {"isSupportExit", &script_.supportExit}};
    // The first star follows the pointer, the second reads the optional. A flag the script leaves
    // unset keeps the true given above.
    for (const auto& [method, flag] : flags)
        if (flag->has_value()) bridge_.SetBoolAnswer(method, **flag);
    AndroidBridge::SetCurrent(&bridge_);
    g_current = this;
    // The bridge is already in place at this point, so later requests still work; the scripted
    // messages are skipped along with the notice.
    if (!Engine::TryCurrent()) {
        Log::Warning("simulated channel SDK: no engine running, its start-up notice is not sent");
        return;
    }
    // No script, no answer or "ok" sends type 0, and another answer sends type 1. A silent script
    // is left to Reply.
    const bool started = !script_.start || !script_.start->answer || *script_.start->answer == "ok";
    Reply(script_.start, "start-up", started ? 0 : 1, "", 0);
    for (const SdkScript::Message& m : script_.messages) Send(m.text, m.delaySeconds);
}

SimulatedChannelSdk::~SimulatedChannelSdk() {
    // Clears the pointer only if it still names this object: if A is made, then B, destroying A
    // leaves B current.
    SimulatedChannelSdk* self = this;
    g_current.compare_exchange_strong(self, nullptr);
    // The bridge's own destructor takes it out of AndroidBridge::Current().
}

SimulatedChannelSdk* SimulatedChannelSdk::Current() {
    return g_current.load();
}

// Writes the same answer the script sets, so the latest call wins from the next query on. The four
// setters below work alike.
void SimulatedChannelSdk::SetVideoAvailable(bool a) {
    bridge_.SetBoolAnswer("getVideoFlag", a);
}
void SimulatedChannelSdk::SetIntersAvailable(bool a) {
    bridge_.SetBoolAnswer("getIntersFlag", a);
}
void SimulatedChannelSdk::SetBigNativeAvailable(bool a) {
    bridge_.SetBoolAnswer("getBigNativeFlag", a);
}
void SimulatedChannelSdk::SetNativeIntersAvailable(bool a) {
    bridge_.SetBoolAnswer("getNativeIntersFlag", a);
}
void SimulatedChannelSdk::SetSupportExit(bool s) {
    bridge_.SetBoolAnswer("isSupportExit", s);
}

BridgeValue SimulatedChannelSdk::OnMessage(const BridgeCall& call) {
    const int32_t type = std::get<int32_t>(call.args[0]);
    const std::string& msg = std::get<std::string>(call.args[1]);
    if (logRequests)
        Log::Info("simulated channel SDK: request " + std::to_string(type) + " \"" + msg + "\"");
    switch (type) {
        case SendAndroid::Login:
            // Success is decided when the request arrives; changing loginSucceeds during the delay
            // does not alter an answer under way.
            Reply(script_.login, "login", loginSucceeds ? 2 : 3, "", loginDelaySeconds);
            break;
        case SendAndroid::ShowSplash:
            // Splash and interstitial requests get no message back, only the cover.
            CoverScreen(&splashCover_, "开屏广告", splashSeconds);
            break;
        case SendAndroid::ShowInterVideo:
            CoverScreen(&intersCover_, "插屏广告", intersSeconds);
            break;
        case SendAndroid::ShowRewardedVideo: {
            CoverScreen(&videoCover_, "▶ 激励视频播放中", videoSeconds);
            const bool scripted = script_.video && script_.video->answer;
            // A scripted answer goes before videoWatched. Without a scripted delay, 2 s of video
            // and a lag of 0.5 s put the answer at 2.5 s, half a second after the cover ends.
            Reply(script_.video, "video", 7,
                  scripted       ? *script_.video->answer
                  : videoWatched ? "1"
                                 : "0",
                  videoSeconds + answerLagSeconds);
            break;
        }
        case SendAndroid::setGameArchive: {
            // The version and the data are joined by the first underscore.
            const size_t cut = msg.find('_');
            if (cut == std::string::npos) {
                Log::Warning("simulated channel SDK: save data without a version dropped");
                break;
            }
            // "12_a_b" stores "a_b" under "12". Saving the same version again overwrites it.
            archives_[msg.substr(0, cut)] = msg.substr(cut + 1);
            break;
        }
        case SendAndroid::getGameArchive: {
            auto it = archives_.find(msg);
            // An unknown version is answered with empty data, not with silence. A scripted answer
            // replaces even data that was stored.
            std::string data = it == archives_.end() ? std::string() : it->second;
            if (script_.archive && script_.archive->answer) data = *script_.archive->answer;
            Reply(script_.archive, "archive", 12, data, 0);
            break;
        }
        default:
            break;
    }
    return {};
}

void SimulatedChannelSdk::Answer(int32_t type, const std::string& msg, double afterSeconds) {
    Send(MessageText(type, msg), afterSeconds);
}

// The key is only an address that tells the kinds of ad apart. Without an engine or with no time
// to show, nothing is covered, while the request's answer still follows.
void SimulatedChannelSdk::CoverScreen(const void* key, const char* title, double seconds) {
    if (!coverScreen || !Engine::TryCurrent() || seconds <= 0) return;
    FullScreenAd::Uncover(key);  // a second request of a kind starts its ad again
    FullScreenAd::CoverFor(key, seconds, MakeAdScreen(title));
}

// The caller has already worked a scripted answer into type and msg, so only silence, delay and
// raw text are looked at here.
void SimulatedChannelSdk::Reply(const std::optional<SdkReply>& scripted, const char* kind,
                                int32_t type, const std::string& msg, double afterSeconds) {
    if (!scripted) {
        Answer(type, msg, afterSeconds);
        return;
    }
    if (scripted->silent()) {
        Log::Debug(std::string("simulated channel SDK: the script leaves the ") + kind +
                   " unanswered");
        return;
    }
    // A script that sets just an answer keeps the usual timing. Raw text replaces the whole
    // message, type included.
    const double delay = scripted->delaySeconds.value_or(afterSeconds);
    Send(scripted->raw ? *scripted->raw : MessageText(type, msg), delay);
}

void SimulatedChannelSdk::Send(const std::string& text, double afterSeconds) {
    Log::Debug("simulated channel SDK: sends " + text +
               (afterSeconds > 0 ? " in " + std::to_string(afterSeconds) + " s" : ""));
    if (afterSeconds > 0)
        bridge_.SendToGameAfterSeconds(text, afterSeconds);
    else
        bridge_.SendToGame(text);
}

std::vector<SimulatedChannelSdk::Request> SimulatedChannelSdk::Requests() const {
    std::vector<Request> out;
    for (const BridgeCall& c : bridge_.CallsTo(SDKInterfaceAndroid::kMessageMethod)) {
        // Skips failed calls and other kinds of record, so the list holds just the requests that
        // reached the activity.
        if (c.kind != BridgeCall::Kind::Call || !c.ok() || c.args.size() != 2) continue;
        const auto* type = std::get_if<int32_t>(&c.args[0]);
        const auto* msg = std::get_if<std::string>(&c.args[1]);
        if (type && msg) out.push_back({*type, *msg});
    }
    return out;
}

std::vector<int32_t> SimulatedChannelSdk::RequestTypes() const {
    std::vector<int32_t> out;
    for (const Request& r : Requests()) out.push_back(r.type);
    return out;
}

std::vector<std::string> SimulatedChannelSdk::FlagQueries() const {
    std::vector<std::string> out;
    for (const BridgeCall& c : bridge_.Calls())
        if (c.kind == BridgeCall::Kind::Call && c.ok() && IsFlagMethod(c.member))
            out.push_back(c.member);
    return out;
}

// Empties Requests, RequestTypes and FlagQueries together; stored archives and flag answers stay.
void SimulatedChannelSdk::ClearRecord() {
    bridge_.ClearCalls();
}

}  // namespace crowdrun
