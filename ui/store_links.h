#pragma once
// Buttons that open external pages through the engine's URL opener: CrossAds promotes one of
// the studio's other games (or the studio's pages), MoreGame opens the publisher's developer
// page in Apple's App Store, Chinese storefront. Both attach their click handler to the
// Button on their own object before their first frame. Every address is a setting (see
// shell_settings.h): CROWDRUN_CROSS_AD_<NAME> and CROWDRUN_MORE_GAME_URL.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/ui/ui_types.h"

namespace crowdrun {

class CrossAds : public Behaviour {
    CROWDRUN_COMPONENT(CrossAds)

    // The twelve promotion targets; scene data names one ("myAds": "LanternLeap").
    enum class AdsGameName : int32_t {
        LanternLeap,
        PebblePush,
        RiverRelay,
        ComboCastle,
        MarbleMarch,
        FerryFrenzy,
        NeonNomads,
        OrbitOrchard,
        TumbleTown,
        WaffleWorks,
        DeveloperPage,  // the studio's developer page on Google Play
        StudioProfile,  // the studio's profile on a social network
    };
    static constexpr int kTargetCount = 12;

    struct Target {
        const char* name;
        const char* defaultUrl;
    };
    // In value order, 0 to 11.
    static const std::array<Target, kTargetCount>& Targets();

    void Fields(FieldVisitor& v) override { v("myAds", myAdsName_); }

    AdsGameName myAds = AdsGameName::LanternLeap;

    // Reads the scene's choice; an unknown name logs one line and leaves the button inert.
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void DeclareMethods(MethodTable& t) override;

    // Opens the address of myAds; a value outside 0 to 11 opens nothing.
    void OnClickAd();

    // The address of a target now (its setting, else its default); nothing outside 0 to 11.
    static std::optional<std::string> UrlOf(AdsGameName target);
    static std::optional<AdsGameName> ParseName(std::string_view name);
    // The environment variable that overrides a target's address.
    static std::string VariableOf(AdsGameName target);

private:
    std::string myAdsName_ = "LanternLeap";
    ListenerId listener_ = 0;
};

class MoreGame : public Behaviour {
    CROWDRUN_COMPONENT(MoreGame)
    void OnStart() override;
    void OnDestroy() override;
    void DeclareMethods(MethodTable& t) override;
    void OnClick();

private:
    ListenerId listener_ = 0;
};

}  // namespace crowdrun
