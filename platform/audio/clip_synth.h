#pragma once
// The game's sounds, made by a small synthesiser instead of shipped files: "MainBg", a looping
// tune (melody, bass, arpeggio and soft drums, 15 s at 128 bpm), and "coinSound", a two-note
// chime. Output is deterministic and mono; the tune peaks at 0.32 and the chime at 0.45, so
// both can sound together without clipping.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace crowdrun {

// The synthesiser's building blocks, for anyone who makes a clip in code.
namespace synth {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

double MidiHz(int note);

struct Envelope {
    double attack = 0.005;
    double decay = 0.1;  // time constant of the fall from the peak towards `sustain`
    double sustain = 0.7;
    double release = 0.05;
};

// The envelope's level `t` seconds into a note held for `hold` seconds.
double EnvelopeAt(const Envelope& e, double t, double hold);
// A triangle wave in [-1, 1] at `phase` cycles.
double Triangle(double phase);
// Scales `buf` so that its loudest sample is `peak`; silence stays silence.
void Normalize(std::vector<float>& buf, float peak);

// Adds one note to `buf` from `start` seconds; `osc(t)` gives the raw wave at `t` seconds into
// the note. With `wrap` the part past the end lands at the start, which is what makes a loop
// seamless; without it the note is cut at the end.
template <class Osc>
void AddNote(std::vector<float>& buf, int rate, double start, double hold, const Envelope& env,
             float gain, bool wrap, Osc&& osc) {
    const size_t n = buf.size();
    if (n == 0) return;
    const long first = std::lround(start * rate);
    const long total = std::lround((hold + env.release) * rate);
    for (long i = 0; i < total; ++i) {
        size_t at = size_t(first + i);
        if (at >= n) {
            if (!wrap) return;
            at %= n;
        }
        const double t = double(i) / rate;
        buf[at] += gain * float(EnvelopeAt(env, t, hold) * osc(t));
    }
}

}  // namespace synth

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
