#pragma once
// The door from the run's effects to SoundManager's effects channel, with a limiter: a
// thousand runners hitting a wall in one frame must not start a thousand voices.
//
//     EffectSounds::Play(effect_clips::kKnockOut);   // dropped if it sounded 60 ms ago
//     EffectSounds::Play(effect_clips::kWin, true);  // plays over a full channel
//
// The sound switch of the settings (AudioListener::pause) silences everything at once; while
// it is on nothing is queued, so no stale burst of effects plays when sound comes back.
#include <string>

namespace crowdrun {

class EffectSounds {
public:
    static constexpr int kMaxVoices = 4;
    // A clip that starts again sooner than this after itself is dropped (unscaled seconds).
    static constexpr float kCooldown = 0.06f;

    // True if the clip was handed to SoundManager::PlaySfx. Not played: the sound switch is
    // off, there is no SoundManager, the clip is in its cooldown, or kMaxVoices one-shots
    // already sound (an `important` clip still plays then).
    static bool Play(const std::string& sfxName, bool important = false);
    // Forgets the cooldowns (a new engine's clock starts again at 0).
    static void Reset();
};

}  // namespace crowdrun
