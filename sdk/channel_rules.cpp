/*
 * Turns channel flags into ad pacing. The flags come from the build or from one given channel, and
 * Active lets a process-wide override win over the build. Banner and interstitial intervals share
 * one helper, so they are equal for any set of flags.
 */
#include "sdk/channel_rules.h"

#include "core/version.h"

namespace crowdrun {
namespace {

std::optional<ChannelRules> g_override;

std::optional<float> Interval(const ChannelRules& r) {
    // Tested first, so 15 wins if several flags are set.
    if (r.douYin) return 15.0f;
    if (r.xiaoMi || r.vivo || r.oppo) return 0.0f;
    return std::nullopt;
}

}  // namespace

ChannelRules ChannelRules::FromBuild() {
    ChannelRules r;
    r.xiaoMi = Version::IsXiaoMi();
    r.oppo = Version::IsOppo();
    r.vivo = Version::IsVivo();
    r.douYin = Version::IsDouYin();
    r.android = Version::IsAndroid();
    return r;
}

ChannelRules ChannelRules::For(Channel channel) {
    // C233 and None match no flag, leaving only android set and both intervals null.
    ChannelRules r;
    r.xiaoMi = channel == Channel::XiaoMi;
    r.oppo = channel == Channel::Oppo;
    r.vivo = channel == Channel::Vivo;
    r.douYin = channel == Channel::DouYin;
    r.android = true;
    return r;
}

ChannelRules ChannelRules::Active() {
    return g_override ? *g_override : FromBuild();
}

void ChannelRules::OverrideForTesting(std::optional<ChannelRules> rules) {
    g_override = rules;
}

std::optional<float> ChannelRules::BannerInterval() const {
    return Interval(*this);
}
std::optional<float> ChannelRules::IntersInterval() const {
    return Interval(*this);
}

}  // namespace crowdrun
