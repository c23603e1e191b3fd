/*
 * Turns a button click into an external page. For CrossAds, the scene's target name becomes an
 * enum value on creation, and a click turns that value into an address through UrlOf, which asks
 * ShellSettings for an override before taking the table's default. MoreGame has no choice to make
 * and asks ShellSettings directly. Both keep the listener id from OnStart so that OnDestroy can
 * detach the same handler.
 */
#include "ui/store_links.h"

#include <cctype>

#include "platform/log/log.h"
#include "platform/net/url_opener.h"
#include "platform/scene/game_object.h"
#include "platform/scene/methods.h"
#include "ui/shell_settings.h"
#include "ui/ui_canvas_panel.h"

namespace crowdrun {

// The order must match AdsGameName, because ParseName casts a table index to the enum and UrlOf
// uses the enum value as an index. Swapping two rows here alone would send buttons to each other's
// pages. The table is built on first use and lives until the program ends.
const std::array<CrossAds::Target, CrossAds::kTargetCount>& CrossAds::Targets() {
    static const std::array<Target, kTargetCount> targets = {{
        {"LanternLeap", "https://play.google.com/store/apps/details?id=com.crowdrun.lanternleap"},
        {"PebblePush", "https://play.google.com/store/apps/details?id=com.crowdrun.pebblepush"},
        {"RiverRelay",
         "https://play.google.com/store/apps/details?id=com.crowdrun.riverrelay&hl=en"},
        {"ComboCastle", "https://play.google.com/store/apps/details?id=com.crowdrun.combocastle"},
        {"MarbleMarch",
         "https://play.google.com/store/apps/details?id=com.crowdrun.marblemarch&hl=en"},
        {"FerryFrenzy", "https://play.google.com/store/apps/details?id=com.crowdrun.ferryfrenzy"},
        {"NeonNomads", "https://play.google.com/store/apps/details?id=com.crowdrun.neonnomads"},
        {"OrbitOrchard",
         "https://play.google.com/store/apps/details?id=com.crowdrun.orbitorchard&hl=en"},
        {"TumbleTown", "https://play.google.com/store/apps/details?id=com.crowdrun.tumbletown"},
        {"WaffleWorks", "https://play.google.com/store/apps/details?id=com.crowdrun.waffleworks"},
        {"DeveloperPage", "https://play.google.com/store/apps/developer?id=Crowdrun+Studio&hl=en"},
        {"StudioProfile", "https://www.instagram.com/crowdrun.studio/?utm_medium=copy_link"},
    }};
    return targets;
}

// The match is exact, including case: "RiverRelay" gives value 2, "riverrelay" gives nothing.
std::optional<CrossAds::AdsGameName> CrossAds::ParseName(std::string_view name) {
    const auto& targets = Targets();
    for (size_t i = 0; i < targets.size(); ++i)
        if (name == targets[i].name) return static_cast<AdsGameName>(i);
    return std::nullopt;
}

std::string CrossAds::VariableOf(AdsGameName target) {
    const auto index = static_cast<int32_t>(target);
    // The enum can hold values outside the table, such as the -1 that OnCreate stores for an
    // unknown name, so the range is checked before indexing.
    if (index < 0 || index >= kTargetCount) return {};
    std::string variable = ShellSettings::kCrossAdPrefix;
    for (const char* c = Targets()[static_cast<size_t>(index)].name; *c; ++c)
        variable += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return variable;
}

std::optional<std::string> CrossAds::UrlOf(AdsGameName target) {
    const auto index = static_cast<int32_t>(target);
    if (index < 0 || index >= kTargetCount) return std::nullopt;
    return ShellSettings::FromEnvironment(VariableOf(target),
                                          Targets()[static_cast<size_t>(index)].defaultUrl);
}

void CrossAds::OnCreate() {
    if (auto parsed = ParseName(myAdsName_)) {
        myAds = *parsed;
    } else {
        Log::Error(gameObject().name() + ": CrossAds.myAds \"" + myAdsName_ +
                   "\" is no promotion target; the button opens nothing");
        // This replaces the default LanternLeap, so a misspelt name does not open that game's
        // page: UrlOf finds -1 out of range and OnClickAd then skips the opener.
        myAds = static_cast<AdsGameName>(-1);
    }
}

void CrossAds::OnStart() {
    listener_ = AttachOwnClick(*this, [this] { OnClickAd(); });
}
void CrossAds::OnDestroy() {
    DetachOwnClick(*this, listener_);
}
void CrossAds::DeclareMethods(MethodTable& t) {
    t.Add<&CrossAds::OnClickAd>("OnClickAd");
}

void CrossAds::OnClickAd() {
    // The address is looked up at the click, not stored at start, so the environment as it is at
    // that moment decides.
    if (auto url = UrlOf(myAds)) UrlOpener::Open(*url);
}

void MoreGame::OnStart() {
    listener_ = AttachOwnClick(*this, [this] { OnClick(); });
}
void MoreGame::OnDestroy() {
    DetachOwnClick(*this, listener_);
}
void MoreGame::DeclareMethods(MethodTable& t) {
    t.Add<&MoreGame::OnClick>("OnClick");
}

// No check for a missing address is needed, as MoreGameUrl has a built-in default.
void MoreGame::OnClick() {
    UrlOpener::Open(ShellSettings::MoreGameUrl());
}

}  // namespace crowdrun
