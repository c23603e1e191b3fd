#pragma once
// The per-channel ad rules of the facade, as a value: the build's channel flags by default,
// any channel in a test, so one test build checks the rules of every channel.
//
//     ChannelRules::OverrideForTesting(ChannelRules::For(Channel::DouYin));
//     SDKManager::Instance();   // paces banners and interstitials 15 s apart
#include <optional>

namespace crowdrun {

enum class Channel { XiaoMi, Oppo, Vivo, DouYin, C233, None };

struct ChannelRules {
    bool xiaoMi = false;
    bool oppo = false;
    bool vivo = false;
    bool douYin = false;
    // The back and home keys exit only where the running platform is Android.
    bool android = false;

    // What Version says for this build and platform.
    static ChannelRules FromBuild();
    // The given channel on a phone (android true).
    static ChannelRules For(Channel channel);
    // The override when one is set, else FromBuild().
    static ChannelRules Active();
    // Read by the facade when it is made. Tests only; null goes back to the build's flags.
    static void OverrideForTesting(std::optional<ChannelRules> rules);

    // Pacing intervals in seconds of game time; null leaves the facade's interval as it is.
    std::optional<float> BannerInterval() const;
    std::optional<float> IntersInterval() const;
    // What a return to the foreground shows (XiaoMi and DouYin first, then Oppo and Vivo).
    bool ResumeShowsInters() const { return xiaoMi || douYin; }
    bool ResumeShowsSplash() const { return !ResumeShowsInters() && (oppo || vivo); }
};

}  // namespace crowdrun
