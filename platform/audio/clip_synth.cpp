#include "platform/audio/clip_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace crowdrun {
namespace synth {

double MidiHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

double EnvelopeAt(const Envelope& e, double t, double hold) {
    auto held = [&](double u) {
        if (u < e.attack) return u / e.attack;
        return e.sustain + (1.0 - e.sustain) * std::exp(-(u - e.attack) / e.decay);
    };
    if (t < hold) return held(t);
    double r = (t - hold) / e.release;
    if (r >= 1.0) return 0.0;
    return held(hold) * (1.0 - r) * (1.0 - r);
}

double Triangle(double phase) {
    double p = phase + 0.25;
    p -= std::floor(p);
    return 1.0 - 4.0 * std::abs(p - 0.5);
}

void Normalize(std::vector<float>& buf, float peak) {
    float most = 0;
    for (float s : buf) most = std::max(most, std::abs(s));
    if (most <= 0) return;
    const float k = peak / most;
    for (float& s : buf) s *= k;
}

}  // namespace synth

using namespace synth;
namespace {

constexpr double kMainBgBeat = 60.0 / 128.0;  // 128 beats a minute
constexpr int kMainBgBars = 8;

struct Note {
    double beat;    // start, in beats from the loop start
    double length;  // in beats
    int midi;
};

// Eight bars: C, Am, F, G, C, Am, Dm, G; the last bar leans back into the first.
constexpr std::array<int, 8> kBassRoots{48, 45, 41, 43, 48, 45, 50, 43};
constexpr std::array<std::array<int, 3>, 8> kChords{{{60, 64, 67},
                                                     {57, 60, 64},
                                                     {57, 60, 65},
                                                     {55, 59, 62},
                                                     {60, 64, 67},
                                                     {57, 60, 64},
                                                     {57, 62, 65},
                                                     {55, 59, 62}}};
// One bar per line.
// clang-format off
constexpr Note kMelody[] = {
    {0, 1, 76},  {1, 0.5, 79},  {1.5, 0.5, 81},  {2, 1, 79},    {3, 1, 76},
    {4, 1, 72},  {5, 0.5, 76},  {5.5, 0.5, 74},  {6, 1.5, 72},  {7.5, 0.5, 69},
    {8, 1, 69},  {9, 0.5, 72},  {9.5, 0.5, 74},  {10, 1, 77},   {11, 1, 76},
    {12, 1.5, 74}, {13.5, 0.5, 71}, {14, 1, 67}, {15, 1, 71},
    {16, 1, 72}, {17, 0.5, 76}, {17.5, 0.5, 79}, {18, 1, 84},   {19, 1, 83},
    {20, 1, 81}, {21, 0.5, 79}, {21.5, 0.5, 76}, {22, 1, 72},   {23, 1, 76},
    {24, 1, 77}, {25, 0.5, 76}, {25.5, 0.5, 74}, {26, 1, 69},   {27, 1, 74},
    {28, 1, 71}, {29, 0.5, 74}, {29.5, 0.5, 77}, {30, 1.5, 79}, {31.5, 0.5, 77},
};
// clang-format on

}  // namespace

size_t MainBgFrameCount(int sampleRate) {
    if (sampleRate < 1) return 0;
    return size_t(std::lround(kMainBgBars * 4 * kMainBgBeat * sampleRate));
}

std::vector<float> SynthesizeMainBg(int sampleRate) {
    if (sampleRate < 1) return {};
    constexpr double kBeat = kMainBgBeat;
    constexpr int kBars = kMainBgBars;
    const size_t n = MainBgFrameCount(sampleRate);
    std::vector<float> buf(n, 0.0f);

    // Melody: triangle with a touch of sine and a slow vibrato.
    const Envelope lead{0.012, 0.12, 0.65, 0.08};
    for (const Note& note : kMelody) {
        const double hz = MidiHz(note.midi);
        AddNote(buf, sampleRate, note.beat * kBeat, note.length * kBeat * 0.85, lead, 0.28f, true,
                [hz](double t) {
                    const double wobble =
                        0.0025 * std::sin(kTwoPi * 5.0 * t) * std::min(1.0, t * 4);
                    const double phase = hz * t * (1.0 + wobble);
                    return 0.65 * Triangle(phase) + 0.35 * std::sin(kTwoPi * phase);
                });
    }

    const Envelope bass{0.006, 0.2, 0.6, 0.05};
    const Envelope pluck{0.003, 0.12, 0.0, 0.1};
    const Envelope kick{0.002, 0.12, 0.0, 0.03};
    const Envelope hat{0.001, 0.015, 0.0, 0.01};
    uint32_t noise = 0x2545F491u;
    for (int bar = 0; bar < kBars; ++bar) {
        const double barStart = bar * 4 * kBeat;
        const int root = kBassRoots[bar];
        // Bass: root, root, fifth, octave, fifth; a bouncing figure under every chord.
        const std::array<Note, 5> figure{
            {{0, 0.9, 0}, {1.5, 0.4, 0}, {2, 0.9, 7}, {3, 0.4, 12}, {3.5, 0.4, 7}}};
        for (const Note& f : figure) {
            const double hz = MidiHz(root + f.midi);
            AddNote(buf, sampleRate, barStart + f.beat * kBeat, f.length * kBeat, bass, 0.3f, true,
                    [hz](double t) {
                        const double w = kTwoPi * hz * t;
                        return std::sin(w) + 0.25 * std::sin(2 * w) + 0.1 * std::sin(3 * w);
                    });
        }
        // Arpeggio in eighths over the chord, quiet enough to sit behind the melody.
        const auto& chord = kChords[bar];
        const std::array<int, 8> order{chord[0], chord[1], chord[2], chord[0] + 12,
                                       chord[2], chord[1], chord[0], chord[1]};
        for (int i = 0; i < 8; ++i) {
            const double hz = MidiHz(order[i]);
            AddNote(buf, sampleRate, barStart + i * 0.5 * kBeat, 0.25 * kBeat, pluck, 0.08f, true,
                    [hz](double t) {
                        const double w = kTwoPi * hz * t;
                        return std::sin(w) + 0.4 * std::sin(2 * w);
                    });
        }
        // Drums: a soft kick on one and three, a short hat on every off-beat.
        for (int beat : {0, 2}) {
            AddNote(buf, sampleRate, barStart + beat * kBeat, 0.22, kick, 0.35f, true,
                    [](double t) {
                        // Phase of a sine sweeping from 140 Hz down to 50 Hz.
                        const double phase = 50.0 * t + 90.0 * 0.03 * (1.0 - std::exp(-t / 0.03));
                        return std::sin(kTwoPi * phase);
                    });
        }
        for (int beat = 0; beat < 4; ++beat) {
            double previous = 0;
            AddNote(buf, sampleRate, barStart + (beat + 0.5) * kBeat, 0.04, hat, 0.04f, true,
                    [&](double) {
                        noise = noise * 1664525u + 1013904223u;
                        const double x = double(noise >> 8) / double(1u << 24) * 2.0 - 1.0;
                        const double high = x - previous;  // crude high-pass: hats should hiss
                        previous = x;
                        return 0.5 * high;
                    });
        }
    }
    Normalize(buf, 0.32f);  // background level: the effects sit on top of it, unclipped
    return buf;
}

std::vector<float> SynthesizeCoinSound(int sampleRate) {
    if (sampleRate < 1) return {};
    std::vector<float> buf(size_t(std::lround(0.3 * sampleRate)), 0.0f);
    auto bright = [](double hz) {
        return [hz](double t) {
            const double w = kTwoPi * hz * t;
            return std::sin(w) + 0.35 * std::sin(2 * w) + 0.15 * std::sin(3 * w);
        };
    };
    // B5 then E6: the short rising step that reads as "coin".
    AddNote(buf, sampleRate, 0.0, 0.07, Envelope{0.002, 0.2, 0.8, 0.01}, 0.5f, false,
            bright(MidiHz(83)));
    AddNote(buf, sampleRate, 0.08, 0.19, Envelope{0.002, 0.07, 0.0, 0.025}, 0.6f, false,
            bright(MidiHz(88)));
    Normalize(buf, 0.45f);
    return buf;
}

std::shared_ptr<AudioClip> MakeMainBgClip(int sampleRate) {
    // A few hundred milliseconds of arithmetic: made beside the start-up, not in its way.
    auto clip = AudioClip::MadeInBackground(sampleRate, 1, MainBgFrameCount(sampleRate),
                                            [sampleRate] { return SynthesizeMainBg(sampleRate); });
    clip->SetName(kMainBgClipName);
    return clip;
}

std::shared_ptr<AudioClip> MakeCoinSoundClip(int sampleRate) {
    auto clip = std::make_shared<AudioClip>(sampleRate, 1, SynthesizeCoinSound(sampleRate));
    clip->SetName(kCoinSoundClipName);
    return clip;
}

}  // namespace crowdrun
