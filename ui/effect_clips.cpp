#include "ui/effect_clips.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/audio/clip_synth.h"

namespace crowdrun {
using namespace synth;
namespace {

constexpr float kPeak = 0.55f;

// A bell-ish tone: fundamental with soft harmonics.
auto Bright(double hz) {
    return [hz](double t) {
        const double w = kTwoPi * hz * t;
        return std::sin(w) + 0.35 * std::sin(2 * w) + 0.12 * std::sin(3 * w);
    };
}

// A reedy tone for the sad phrases: odd harmonics, a slow vibrato.
auto Reed(double hz) {
    return [hz](double t) {
        const double w = kTwoPi * hz * t * (1.0 + 0.006 * std::sin(kTwoPi * 6.0 * t));
        return std::sin(w) + 0.4 * std::sin(3 * w) + 0.2 * std::sin(5 * w);
    };
}

// Deterministic noise, so every build makes the same clips.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    double operator()() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

void GateGood(std::vector<float>& buf, int rate) {
    const int notes[] = {72, 76, 79, 84};  // C E G C: up and bright
    for (int i = 0; i < 4; ++i)
        AddNote(buf, rate, i * 0.055, 0.06, Envelope{0.003, 0.08, 0.3, 0.18}, 0.5f, false,
                Bright(MidiHz(notes[i])));
    Normalize(buf, kPeak);
}

void GateBad(std::vector<float>& buf, int rate) {
    // Two low notes falling a tritone, with a pitch sag: the "wrong way" buzz.
    const double starts[] = {0.0, 0.13};
    const int notes[] = {58, 52};
    for (int i = 0; i < 2; ++i) {
        const double hz = MidiHz(notes[i]);
        AddNote(buf, rate, starts[i], i == 0 ? 0.1 : 0.2, Envelope{0.004, 0.1, 0.6, 0.08}, 0.5f,
                false, [hz](double t) {
                    const double f = hz * (1.0 - 0.12 * t);
                    const double w = kTwoPi * f * t;
                    return std::tanh(2.5 * std::sin(w)) * 0.7 + 0.3 * std::sin(0.5 * w);
                });
    }
    Normalize(buf, kPeak);
}

void KnockOut(std::vector<float>& buf, int rate) {
    Noise noise;
    // A quick downward chirp over a click of noise: a small "pop".
    AddNote(buf, rate, 0.0, 0.03, Envelope{0.001, 0.03, 0.0, 0.08}, 0.8f, false, [](double t) {
        const double phase = 200.0 * t + 700.0 * 0.025 * (1.0 - std::exp(-t / 0.025));
        return std::sin(kTwoPi * phase);
    });
    AddNote(buf, rate, 0.0, 0.005, Envelope{0.0005, 0.008, 0.0, 0.01}, 0.35f, false,
            [&](double) { return noise(); });
    Normalize(buf, kPeak * 0.85f);
}

void ObstacleHit(std::vector<float>& buf, int rate) {
    Noise noise;
    double low = 0;
    AddNote(buf, rate, 0.0, 0.05, Envelope{0.001, 0.06, 0.0, 0.12}, 0.9f, false, [](double t) {
        const double phase = 55.0 * t + 90.0 * 0.04 * (1.0 - std::exp(-t / 0.04));
        return std::sin(kTwoPi * phase);
    });
    // Low-passed noise gives the knock its body.
    AddNote(buf, rate, 0.0, 0.02, Envelope{0.001, 0.03, 0.0, 0.05}, 0.5f, false, [&](double) {
        low += 0.15 * (noise() - low);
        return low * 3.0;
    });
    Normalize(buf, kPeak);
}

void Finish(std::vector<float>& buf, int rate) {
    // A whistle-like rise, then a held major third.
    AddNote(buf, rate, 0.0, 0.12, Envelope{0.01, 0.1, 0.8, 0.04}, 0.35f, false, [](double t) {
        const double phase = 1400.0 * t + 1800.0 * t * t;
        return std::sin(kTwoPi * phase);
    });
    for (int note : {79, 83})
        AddNote(buf, rate, 0.16, 0.3, Envelope{0.005, 0.15, 0.5, 0.25}, 0.4f, false,
                Bright(MidiHz(note)));
    Normalize(buf, kPeak);
}

void CoinLand(std::vector<float>& buf, int rate) {
    // One high ting with an inharmonic partial: metal, not the two-note coin chime.
    const double hz = MidiHz(96);
    AddNote(buf, rate, 0.0, 0.01, Envelope{0.001, 0.04, 0.0, 0.13}, 0.6f, false, [hz](double t) {
        return std::sin(kTwoPi * hz * t) + 0.45 * std::sin(kTwoPi * hz * 2.76 * t);
    });
    Normalize(buf, kPeak * 0.7f);
}

void StairStep(std::vector<float>& buf, int rate) {
    // A soft wooden knock a fifth above the music's key.
    const double hz = MidiHz(79);
    AddNote(buf, rate, 0.0, 0.02, Envelope{0.002, 0.05, 0.0, 0.15}, 0.6f, false, [hz](double t) {
        return std::sin(kTwoPi * hz * t) * std::exp(-t * 18) + 0.5 * std::sin(kTwoPi * hz * 4 * t);
    });
    Normalize(buf, kPeak * 0.75f);
}

void Win(std::vector<float>& buf, int rate) {
    const int notes[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i)
        AddNote(buf, rate, i * 0.11, 0.1, Envelope{0.004, 0.1, 0.5, 0.08}, 0.45f, false,
                Bright(MidiHz(notes[i])));
    // The held chord at the end: C major with the octave on top.
    for (int note : {72, 76, 79, 84})
        AddNote(buf, rate, 0.36, 0.55, Envelope{0.006, 0.25, 0.55, 0.35}, 0.3f, false,
                Bright(MidiHz(note)));
    Normalize(buf, kPeak);
}

void Lose(std::vector<float>& buf, int rate) {
    // Down by half steps, the last note long and sagging.
    const int notes[] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        AddNote(buf, rate, i * 0.2, last ? 0.5 : 0.16, Envelope{0.02, 0.15, 0.7, 0.12}, 0.4f, false,
                Reed(MidiHz(notes[i] - 12)));
    }
    Normalize(buf, kPeak);
}

void ButtonTap(std::vector<float>& buf, int rate) {
    const double hz = MidiHz(88);
    AddNote(buf, rate, 0.0, 0.004, Envelope{0.0005, 0.01, 0.0, 0.04}, 0.6f, false, [hz](double t) {
        return std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 3 * hz * t);
    });
    Normalize(buf, kPeak * 0.6f);
}

// Each clip's length is known before it is made, so that it can be made off the thread that
// loads it.
struct Entry {
    const char* name;
    double seconds;
    void (*fill)(std::vector<float>& buf, int rate);

    size_t Frames(int rate) const { return size_t(std::lround(seconds * rate)); }
    std::vector<float> Make(int rate) const {
        std::vector<float> buf(Frames(rate), 0.0f);
        fill(buf, rate);
        return buf;
    }
};

constexpr Entry kClips[] = {
    {effect_clips::kGateGood, 0.42, GateGood},  {effect_clips::kGateBad, 0.45, GateBad},
    {effect_clips::kKnockOut, 0.14, KnockOut},  {effect_clips::kObstacleHit, 0.22, ObstacleHit},
    {effect_clips::kFinish, 0.75, Finish},      {effect_clips::kCoinLand, 0.16, CoinLand},
    {effect_clips::kStairStep, 0.2, StairStep}, {effect_clips::kWin, 1.3, Win},
    {effect_clips::kLose, 1.2, Lose},           {effect_clips::kButtonTap, 0.06, ButtonTap},
};

}  // namespace

const std::vector<const char*>& EffectClipNames() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> n;
        for (const Entry& e : kClips) n.push_back(e.name);
        return n;
    }();
    return names;
}

std::vector<float> SynthesizeEffectClip(const char* name, int sampleRate) {
    if (sampleRate < 1 || !name) return {};
    for (const Entry& e : kClips)
        if (std::strcmp(e.name, name) == 0) return e.Make(sampleRate);
    return {};
}

void RegisterEffectClips() {
    // A scene that plays effects loads them all at once: made there, they took a quarter of
    // the first scene's load in a headless start. Made beside it, they are ready long before a
    // gate or a button can ask for one.
    for (const Entry& e : kClips) {
        RegisterGeneratedClip(e.name, [&e] {
            return AudioClip::MadeInBackground(kSynthSampleRate, 1, e.Frames(kSynthSampleRate),
                                               [&e] { return e.Make(kSynthSampleRate); });
        });
    }
}

}  // namespace crowdrun
