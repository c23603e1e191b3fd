/*
 * Turns a JSON text into an SdkScript, checking every key and value on the way. ReadSdkScript
 * loads the file and hands its text to ParseSdkScript, which passes each top-level key to the
 * reader for its kind. Readers return false at the first mistake, with an error that gives the
 * place as label, key and index. Results gather in a local script that is moved to the caller only
 * after full success, so a failed parse leaves the caller's script unchanged.
 */
#include "sdk/sdk_script.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace crowdrun {
namespace {

using nlohmann::json;

// A day of delay is "never" for any run; more than that is a typo.
constexpr double kMaxDelaySeconds = 86400;

// The type is tested first because get<double>() throws on a value that is not a number. Both
// limits are allowed: 0 and 86400 pass, 86401 is refused.
bool ReadDelay(const json& v, const std::string& where, double& out, std::string& error) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
        v.get<double>() > kMaxDelaySeconds) {
        error = where + ": expected seconds from 0 to " +
                std::to_string(static_cast<int>(kMaxDelaySeconds)) + ", got " + v.dump();
        return false;
    }
    out = v.get<double>();
    return true;
}

// Numbers are not converted: an answer of 0 is an error, while "0" is accepted.
bool ReadText(const json& v, const std::string& where, std::string& out, std::string& error) {
    if (!v.is_string()) {
        error = where + ": expected a string, got " + v.dump();
        return false;
    }
    out = v.get<std::string>();
    return true;
}

// `answers`: the answers allowed besides "none"; empty means any text.
bool ReadReply(const json& v, const std::string& where, std::vector<std::string> answers,
               bool hasFlag, std::optional<bool>* flag, std::optional<SdkReply>& out,
               std::string& error) {
    if (!v.is_object()) {
        error = where + ": expected an object, got " + v.dump();
        return false;
    }
    SdkReply reply;
    // Tells a real reply from an object that only sets the flag.
    bool replies = false;
    for (auto& [key, value] : v.items()) {
        const std::string at = where + "." + key;
        if (key == "answer") {
            std::string a;
            if (!ReadText(value, at, a, error)) return false;
            // With an empty list this starts true and the loop has nothing to add, so any text
            // passes.
            bool ok = answers.empty() || a == "none";
            for (const std::string& allowed : answers) ok = ok || a == allowed;
            if (!ok) {
                // For the list ok and fail, the message reads: expected "ok", "fail", or "none",
                // followed by the text that was given.
                std::string list;
                for (const std::string& allowed : answers) list += "\"" + allowed + "\", ";
                error = at + ": expected " + list + "or \"none\", got \"" + a + "\"";
                return false;
            }
            reply.answer = a;
            replies = true;
        } else if (key == "delay") {
            double d = 0;
            if (!ReadDelay(value, at, d, error)) return false;
            reply.delaySeconds = d;
            replies = true;
        } else if (key == "raw") {
            std::string raw;
            if (!ReadText(value, at, raw, error)) return false;
            reply.raw = raw;
            replies = true;
        } else if (key == "available" && hasFlag) {
            // For a kind without a flag this test fails and the key is reported as unknown. That
            // also keeps the null flag pointer of those callers from being written through.
            if (!value.is_boolean()) {
                error = at + ": expected true or false, got " + value.dump();
                return false;
            }
            *flag = value.get<bool>();
        } else {
            error = where + ": unknown key \"" + key + "\"";
            return false;
        }
    }
    // An object with only "available", or an empty one, leaves the reply unset, so the kind keeps
    // its default behaviour. With only a delay of 2, the reply is set with that delay and no
    // answer.
    if (replies) out = reply;
    return true;
}

// Checks the keys itself because ReadReply would also accept "answer", "delay" and "raw";
// ReadReply then checks that the value is a boolean. An empty object passes and leaves the flag
// unset.
bool ReadFlagOnly(const json& v, const std::string& where, std::optional<bool>& flag,
                  std::string& error) {
    std::optional<SdkReply> none;
    if (!v.is_object()) {
        error = where + ": expected an object, got " + v.dump();
        return false;
    }
    for (auto& [key, value] : v.items()) {
        if (key != "available") {
            error = where + ": unknown key \"" + key + "\" (only \"available\")";
            return false;
        }
    }
    return ReadReply(v, where, {}, true, &flag, none, error);
}

// Appends the messages in array order without sorting them by delay. On an error the earlier ones
// are already in the list, which does no harm because ParseSdkScript then discards its local
// script.
bool ReadMessages(const json& v, const std::string& where, SdkScript& out, std::string& error) {
    if (!v.is_array()) {
        error = where + ": expected an array, got " + v.dump();
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        const json& m = v[i];
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!m.is_object()) {
            error = at + ": expected an object, got " + m.dump();
            return false;
        }
        SdkScript::Message message;
        std::optional<std::string> raw, msg;
        // Kept as JSON because the code may be written as a string or as an integer.
        std::optional<json> type;
        for (auto& [key, value] : m.items()) {
            if (key == "delay") {
                if (!ReadDelay(value, at + ".delay", message.delaySeconds, error)) return false;
            } else if (key == "raw" || key == "msg") {
                std::string t;
                if (!ReadText(value, at + "." + key, t, error)) return false;
                (key == "raw" ? raw : msg) = t;
            } else if (key == "type") {
                if (!value.is_string() && !value.is_number_integer()) {
                    error = at + ".type: expected a type code, got " + value.dump();
                    return false;
                }
                type = value;
            } else {
                error = at + ": unknown key \"" + key + "\"";
                return false;
            }
        }
        // Equal sides mean that both forms were given or neither was. A lone "type" or "msg" gets
        // past this test and is caught further down.
        if (raw.has_value() == (type.has_value() || msg.has_value())) {
            error = at + ": give either \"raw\", or \"type\" and \"msg\"";
            return false;
        }
        if (raw) {
            message.text = *raw;
        } else {
            if (!type || !msg) {
                error = at + ": a message needs both \"type\" and \"msg\"";
                return false;
            }
            // An integer type is turned into text, so type 9 with an empty msg becomes
            // {"msg":"","type":"9"}. Building it as JSON also escapes quotes and line breaks
            // inside msg.
            json j = {{"type", type->is_string() ? type->get<std::string>() : type->dump()},
                      {"msg", *msg}};
            message.text = j.dump();
        }
        out.messages.push_back(std::move(message));
    }
    return true;
}

}  // namespace

bool ParseSdkScript(std::string_view text, const std::string& label, SdkScript& out,
                    std::string& error) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        error = label + ": malformed JSON: " + e.what();
        return false;
    }
    // Valid JSON can still be an array or a bare value, which has no request kinds to go through.
    if (!doc.is_object()) {
        error = label + ": expected an object of request kinds";
        return false;
    }
    SdkScript script;
    // The library's default object keeps its keys sorted, so when several kinds hold mistakes, the
    // one reported is first by name, not by place in the file.
    for (auto& [key, value] : doc.items()) {
        const std::string at = label + ": " + key;
        bool ok = true;
        if (key == "start") {
            ok = ReadReply(value, at, {"ok", "fail"}, false, nullptr, script.start, error);
        } else if (key == "login") {
            ok = ReadReply(value, at, {"ok", "fail"}, false, nullptr, script.login, error);
        } else if (key == "video") {
            // The empty list allows any answer, since this kind's answer is message text and not a
            // choice between outcomes.
            ok = ReadReply(value, at, {}, true, &script.videoAvailable, script.video, error);
        } else if (key == "archive") {
            ok = ReadReply(value, at, {}, false, nullptr, script.archive, error);
        } else if (key == "inters") {
            ok = ReadFlagOnly(value, at, script.intersAvailable, error);
        } else if (key == "bigNative") {
            ok = ReadFlagOnly(value, at, script.bigNativeAvailable, error);
        } else if (key == "nativeInters") {
            ok = ReadFlagOnly(value, at, script.nativeIntersAvailable, error);
        } else if (key == "exit") {
            ok = ReadFlagOnly(value, at, script.supportExit, error);
        } else if (key == "messages") {
            ok = ReadMessages(value, at, script, error);
        } else {
            error = label + ": unknown request kind \"" + key +
                    "\" (start, login, video, archive, inters, bigNative, nativeInters, exit, "
                    "messages)";
            ok = false;
        }
        if (!ok) return false;
    }
    out = std::move(script);
    return true;
}

bool ReadSdkScript(const std::string& path, SdkScript& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::ostringstream text;
    // An empty file sets the fail state of text, not of in, so it goes on to the parser and is
    // reported as malformed JSON.
    text << in.rdbuf();
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    return ParseSdkScript(text.str(), path, out, error);
}

}  // namespace crowdrun
