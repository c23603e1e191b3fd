/*
 * Parses JSON text, comments allowed, and turns the library's exceptions into a false return with
 * a labelled message.
 */
#include "platform/scene/json_text.h"

namespace crowdrun {

bool ParseJsonText(std::string_view text, const std::string& label, nlohmann::json& out,
                   std::string& error) {
    try {
        // A parse error throws before the assignment, so `out` keeps its old value on failure.
        out = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                                    /*ignore_comments=*/true);
        return true;
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " tag; keep line and column.
        if (what.rfind("[json.exception", 0) == 0) {
            // Skipping two characters passes the "] ", so the message starts at "parse error at
            // line".
            size_t end = what.find("] ");
            if (end != std::string::npos) what = what.substr(end + 2);
        }
        error = label + ": malformed JSON: " + what;
        return false;
    }
}

}  // namespace crowdrun
