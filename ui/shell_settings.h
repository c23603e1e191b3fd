#pragma once
// Addresses the shell opens or posts to. Each is read from an environment variable when the
// variable is set and not empty, else it is the default given here; the value is read at the
// moment it is used. Whatever the source, URLs are opened only through UrlOpener (http, https
// and market only) and posted only through HttpClient (http and https only).
//
//   CROWDRUN_FEEDBACK_URL       the web form's "formResponse" endpoint the feedback panel posts
//                               to; no default: without it the feedback panel stays hidden
//   CROWDRUN_STORE_PAGE_URL     the game's own store page; default the Google Play app-details
//                               page with "id" = the application identifier
//   CROWDRUN_MORE_GAME_URL      the publisher's developer page in Apple's App Store (China)
//   CROWDRUN_CROSS_AD_<NAME>    one promotion target of CrossAds, NAME being the target's
//                               name in capitals (CROWDRUN_CROSS_AD_LANTERNLEAP)
#include <string>

namespace crowdrun {

class ShellSettings {
public:
    ShellSettings() = delete;

    // The running app's identifier in the stores.
    static constexpr const char* kApplicationIdentifier = "com.crowdrun.game";
    static constexpr const char* kPlayDetails = "https://play.google.com/store/apps/details";

    static constexpr const char* kFeedbackUrlVariable = "CROWDRUN_FEEDBACK_URL";
    static constexpr const char* kStorePageVariable = "CROWDRUN_STORE_PAGE_URL";
    static constexpr const char* kMoreGameVariable = "CROWDRUN_MORE_GAME_URL";
    static constexpr const char* kCrossAdPrefix = "CROWDRUN_CROSS_AD_";

    // Empty when no form is configured.
    static std::string FeedbackFormUrl();
    static std::string StorePageUrl();
    static std::string MoreGameUrl();

    // The variable's value, or `fallback` when it is unset or empty.
    static std::string FromEnvironment(const std::string& variable, const std::string& fallback);
    // kPlayDetails with "id" (and "hl" when given) set, each value URL-encoded.
    static std::string PlayDetailsUrl(const std::string& packageId, const std::string& hl = "");
};

}  // namespace crowdrun
