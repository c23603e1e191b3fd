#pragma once
// The channel SDK played on the desktop: an activity on a SimulatedAndroidBridge with the
// methods the game calls ("ReciveMessageFromKaleo" and the five boolean ones), answering
// the way the Android side does, through the receiver "BrisaReceive":
//   start-up     {"type":"0"} in the first frame after it is made (an engine must be running)
//   login (1)    {"type":"2"} (or "3" when logins fail) after loginDelaySeconds
//   video (5)    {"type":"7","msg":"1"} (or "0" when videos are skipped) after videoSeconds,
//                plus answerLagSeconds (a channel whose answer comes after its ad closed)
//   archive (25) stores the data; (26) answers {"type":"12","msg":<stored data>}
// Every other request is only recorded and logged. The availability flags are settable.
// As on a phone, a video (5), a splash (11) and an interstitial (3) cover the whole screen
// and stop the game (full_screen_ad.h): the video for videoSeconds, until its answer arrives
// unless a script or answerLagSeconds delays that, the others for splashSeconds and
// intersSeconds.
// A script (sdk/sdk_script.h) given when it is made changes any of these answers: their
// delay, no answer at all, a raw text instead, and messages sent unasked.
// While it lives it is the process's Android bridge; it must live on the main thread.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/android/simulated_android_bridge.h"
#include "sdk/sdk_script.h"

namespace crowdrun {

class SimulatedChannelSdk {
public:
    // One request as it crossed the bridge.
    struct Request {
        int32_t type = 0;
        std::string msg;
        bool operator==(const Request&) const = default;
    };

    explicit SimulatedChannelSdk(SdkScript script = {});
    ~SimulatedChannelSdk();
    SimulatedChannelSdk(const SimulatedChannelSdk&) = delete;
    SimulatedChannelSdk& operator=(const SimulatedChannelSdk&) = delete;

    // The one in place, or null.
    static SimulatedChannelSdk* Current();

    // [SECTION] How the simulated SDK behaves.
    void SetVideoAvailable(bool available);
    void SetIntersAvailable(bool available);
    void SetBigNativeAvailable(bool available);
    void SetNativeIntersAvailable(bool available);
    void SetSupportExit(bool supported);
    bool loginSucceeds = true;
    bool videoWatched = true;
    double loginDelaySeconds = 0.5;
    double videoSeconds = 2.0;
    double answerLagSeconds = 0;
    double splashSeconds = 2.0;
    double intersSeconds = 2.0;
    // Off: the ads only answer and never cover the screen (tests of request timing).
    bool coverScreen = true;
    // Log every request (the desktop wants to see them; tests may silence it).
    bool logRequests = true;

    // [SECTION] What crossed the bridge.
    // Every "ReciveMessageFromKaleo" that reached the activity, in order.
    std::vector<Request> Requests() const;
    std::vector<int32_t> RequestTypes() const;
    // The boolean activity methods called, in order ("getVideoFlag", ...).
    std::vector<std::string> FlagQueries() const;
    void ClearRecord();

    SimulatedAndroidBridge& bridge() { return bridge_; }

private:
    BridgeValue OnMessage(const BridgeCall& call);
    void Answer(int32_t type, const std::string& msg, double afterSeconds);
    // Covers the screen with `title` for `seconds` of real time.
    void CoverScreen(const void* key, const char* title, double seconds);
    // The scripted reply if there is one, else `type` with `msg` after `afterSeconds`.
    void Reply(const std::optional<SdkReply>& scripted, const char* kind, int32_t type,
               const std::string& msg, double afterSeconds);
    void Send(const std::string& text, double afterSeconds);

    SdkScript script_;

    SimulatedAndroidBridge bridge_;
    std::map<std::string, std::string> archives_;
    // One cover of each kind at a time: a second request of a kind extends it.
    char videoCover_ = 0, splashCover_ = 0, intersCover_ = 0;
};

}  // namespace crowdrun
