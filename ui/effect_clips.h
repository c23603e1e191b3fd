#pragma once
// The game's sound effects beside its music: the run's events, the finale and a button tap,
// made by the synthesiser when first loaded, on a worker thread like the music. Each is short
// and mono and peaks at 0.55 or less, above the music (which peaks at 0.32) so that it is heard
// over it, and low enough that one effect and the music never clip together.
// RegisterEffectClips() makes them loadable by name ("audio" assets).
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace crowdrun {

namespace effect_clips {
inline constexpr const char* kGateGood = "gateGood";        // rising sparkle
inline constexpr const char* kGateBad = "gateBad";          // falling buzz
inline constexpr const char* kKnockOut = "knockOut";        // a runner pops
inline constexpr const char* kObstacleHit = "obstacleHit";  // a dull thud
inline constexpr const char* kFinish = "finish";            // the line is crossed
inline constexpr const char* kCoinLand = "coinLand";        // one coin lands
inline constexpr const char* kStairStep = "stairStep";      // a finale step lights up
inline constexpr const char* kWin = "win";                  // a short fanfare
inline constexpr const char* kLose = "lose";                // a sinking phrase
inline constexpr const char* kButtonTap = "buttonTap";      // a click
}  // namespace effect_clips

// Every clip above, in that order.
const std::vector<const char*>& EffectClipNames();
// The samples of one clip at `sampleRate`; empty for a name not above.
std::vector<float> SynthesizeEffectClip(const char* name, int sampleRate);

void RegisterEffectClips();

}  // namespace crowdrun
