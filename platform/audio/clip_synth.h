#pragma once
// The game's sounds, made by a small synthesiser instead of shipped files: "MainBg", a looping
// tune (melody, bass, arpeggio and soft drums, 15 s at 128 bpm), and "coinSound", a two-note
// chime. Output is deterministic and mono; the tune peaks at 0.5 and the chime at 0.45, so
// both can sound together without clipping.
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace crowdrun {

inline constexpr const char* kMainBgClipName = "MainBg";
inline constexpr const char* kCoinSoundClipName = "coinSound";
inline constexpr int kSynthSampleRate = 44100;

// One loop of the tune. Notes whose tails run past the end are folded back onto the start,
// so the buffer repeats without a seam.
std::vector<float> SynthesizeMainBg(int sampleRate);
// Its length in frames, known without making it.
size_t MainBgFrameCount(int sampleRate);
std::vector<float> SynthesizeCoinSound(int sampleRate);

std::shared_ptr<AudioClip> MakeMainBgClip(int sampleRate = kSynthSampleRate);
std::shared_ptr<AudioClip> MakeCoinSoundClip(int sampleRate = kSynthSampleRate);

}  // namespace crowdrun
