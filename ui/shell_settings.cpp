/*
 * Works out each address when asked: a non-empty environment variable is returned unchanged,
 * otherwise the caller's fallback, which for the store page is assembled by PlayDetailsUrl.
 */
#include "ui/shell_settings.h"

#include <cstdlib>

#include "platform/net/http_client.h"

namespace crowdrun {

std::string ShellSettings::FromEnvironment(const std::string& variable,
                                           const std::string& fallback) {
    const char* value = std::getenv(variable.c_str());
    // getenv returns null for an unset variable, so the pointer is tested before its first
    // character; the value is copied because the environment keeps ownership of it.
    return value && *value ? std::string(value) : fallback;
}

std::string ShellSettings::PlayDetailsUrl(const std::string& packageId, const std::string& hl) {
    std::string url = std::string(kPlayDetails) + "?id=" + UrlEncode(packageId);
    if (!hl.empty()) url += "&hl=" + UrlEncode(hl);
    return url;
}

std::string ShellSettings::FeedbackFormUrl() {
    return FromEnvironment(kFeedbackUrlVariable, "");
}

std::string ShellSettings::StorePageUrl() {
    return FromEnvironment(kStorePageVariable, PlayDetailsUrl(kApplicationIdentifier));
}

std::string ShellSettings::MoreGameUrl() {
    return FromEnvironment(kMoreGameVariable,
                           "https://apps.apple.com/cn/developer/crowdrun-studio/id0000000000");
}

}  // namespace crowdrun
