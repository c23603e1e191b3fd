#include "ui/effect_sounds.h"

#include <utility>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/time/time.h"
#include "ui/sound_manager.h"

namespace crowdrun {
namespace {

// A handful of clip names: a flat list beats a map.
std::vector<std::pair<std::string, double>>& LastStarts() {
    static std::vector<std::pair<std::string, double>> starts;
    return starts;
}

}  // namespace

bool EffectSounds::Play(const std::string& sfxName, bool important) {
    if (AudioListener::pause) return false;
    SoundManager* manager = SoundManager::Instance();
    AudioSource* channel = manager ? manager->sfxChannel() : nullptr;
    if (!channel) return false;
    const double now = Time::unscaledTimeAsDouble();
    auto& starts = LastStarts();
    auto it = starts.begin();
    while (it != starts.end() && it->first != sfxName) ++it;
    // A clock that went back belongs to a new engine: the old start does not count.
    if (it != starts.end() && now >= it->second && now - it->second < kCooldown) return false;
    if (!important && channel->oneShotCount() >= size_t(kMaxVoices)) return false;
    if (it == starts.end()) {
        starts.emplace_back(sfxName, now);
    } else {
        it->second = now;
    }
    SoundManager::PlaySfx(sfxName);
    return true;
}

void EffectSounds::Reset() {
    LastStarts().clear();
}

}  // namespace crowdrun
