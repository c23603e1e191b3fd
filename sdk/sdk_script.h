#pragma once
// A script of answers for the simulated channel SDK (--sdk simulated --sdk-script FILE), so
// that every failure branch of the receiver and the start-up and login flow can be played:
//
//   {
//     "start":   {"answer": "fail"},                   // SDK start-up: "ok" (type 0) or "fail" (1)
//     "login":   {"answer": "fail", "delay": 0.5},     // login: "ok" (type 2) or "fail" (3)
//     "video":   {"available": true, "answer": "0", "delay": 2},   // the "msg" of type 7
//     "archive": {"answer": "saved data"},             // the "msg" of type 12 (default: what was
//     saved) "inters": {"available": false}, "bigNative": {"available": false}, "nativeInters":
//     {"available": false}, "exit": {"available": false}, "messages": [ {"delay": 3, "raw": "{not
//     json"},  // sent unasked, by time since start
//                   {"delay": 5, "type": 9, "msg": ""} ]
//   }
//
// Every key is optional; what is left out behaves as the simulated SDK does without a script.
// In each answer: "delay" is seconds of real time (default: the SDK's own), "answer": "none"
// means the SDK never answers, and "raw" sends that text as the whole message instead of the
// answer (a garbage message). "available" sets what the matching flag query answers. Any
// other key, or a value of the wrong type, is an error that names it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crowdrun {

struct SdkReply {
    std::optional<std::string> answer;  // unset: the kind's default; "none": no answer
    std::optional<double> delaySeconds;
    std::optional<std::string> raw;
    bool silent() const { return answer && *answer == "none"; }
};

struct SdkScript {
    std::optional<SdkReply> start, login, video, archive;
    std::optional<bool> videoAvailable, intersAvailable, bigNativeAvailable, nativeIntersAvailable,
        supportExit;
    struct Message {
        double delaySeconds = 0;
        std::string text;
    };
    std::vector<Message> messages;
};

bool ParseSdkScript(std::string_view text, const std::string& label, SdkScript& out,
                    std::string& error);
bool ReadSdkScript(const std::string& path, SdkScript& out, std::string& error);

}  // namespace crowdrun
