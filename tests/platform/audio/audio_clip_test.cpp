/*
 * Checks the built-in synthesised clips and the AudioClip type that holds them. The first tests
 * call the Make and Synthesize functions directly and measure the samples: loudness, peaks, the
 * seam of the loop, lengths and repeatability. The loader tests call RegisterAudioClipLoader first
 * and then ask for clips by name, so they also cover caching and the error texts. The last test
 * builds clips from raw numbers and uses no engine fixture.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/clip_synth.h"
#include "platform/log/log.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// Root mean square, summed in double so that long clips keep their precision. An empty vector
// gives 0 instead of dividing by zero. A constant 0.25 gives 0.25.
double Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

// The asset cache starts empty, so a clip is made by the test that loads it.
class GeneratedClips : public EngineTest {};

TEST_F(GeneratedClips, AreAudibleAndWithinFullScale) {
    for (auto clip : {MakeMainBgClip(), MakeCoinSoundClip()}) {
        SCOPED_TRACE(clip->name());
        ASSERT_GT(clip->frameCount(), 0u);
        EXPECT_EQ(clip->sampleRate(), kSynthSampleRate);
        const auto& s = clip->samples();
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        EXPECT_GE(*lo, -1.0f);
        EXPECT_LE(*hi, 1.0f);
        // Peak to peak, so a clip stuck at one constant level fails here even though its Rms would
        // pass.
        EXPECT_GT(*hi - *lo, 0.5f);
        EXPECT_GT(Rms(s), 0.05);
    }
}

TEST_F(GeneratedClips, MusicAndChimeTogetherStayBelowFullScale) {
    auto peak = [](const AudioClip& c) {
        float p = 0;
        for (float v : c.samples()) p = std::max(p, std::abs(v));
        return p;
    };
    // The sum of the peaks is the worst case, both clips reaching their loudest sample at the same
    // moment, so one of each at full volume cannot clip.
    EXPECT_LE(peak(*MakeMainBgClip()) + peak(*MakeCoinSoundClip()), 1.0f);
}

TEST_F(GeneratedClips, MainBgIsALoopOfUsefulLengthWithoutASeam) {
    auto clip = MakeMainBgClip();
    EXPECT_EQ(clip->name(), "MainBg");
    EXPECT_GE(clip->length(), 8.0);
    EXPECT_LE(clip->length(), 16.0);
    const auto& s = clip->samples();
    const size_t n = s.size();
    // The step from the last sample back to the first must look like any step near it:
    // a cut note or a jump in level would stand out as a click.
    float nearby = 0;
    // Takes the largest of 63 steps at each end: s[1] - s[0] up to s[63] - s[62], and s[n - 1] -
    // s[n - 2] back to s[n - 63] - s[n - 64].
    for (size_t i = 1; i < 64; ++i) {
        nearby = std::max(nearby, std::abs(s[i] - s[i - 1]));
        nearby = std::max(nearby, std::abs(s[n - i] - s[n - i - 1]));
    }
    const float wrap = std::abs(s[0] - s[n - 1]);
    // A fixed ceiling besides the comparison, because a rough passage at the ends could raise
    // nearby enough to hide a click.
    EXPECT_LT(wrap, 0.02f);
    EXPECT_LE(wrap, nearby + 1e-6f);
    // Music plays throughout: no second of the loop is silent.
    const size_t second = size_t(clip->sampleRate());
    // Whole seconds only; a shorter remainder at the end is not measured. Taking sampleRate
    // samples as one second holds for a mono clip.
    for (size_t at = 0; at + second <= n; at += second) {
        std::vector<float> part(s.begin() + std::ptrdiff_t(at),
                                s.begin() + std::ptrdiff_t(at + second));
        EXPECT_GT(Rms(part), 0.02) << "second " << at / second;
    }
}

TEST_F(GeneratedClips, CoinSoundIsShortAndEndsInSilence) {
    auto clip = MakeCoinSoundClip();
    EXPECT_EQ(clip->name(), "coinSound");
    EXPECT_GT(clip->length(), 0.1);
    EXPECT_LT(clip->length(), 0.5);
    EXPECT_NEAR(clip->samples().front(), 0.0f, 0.01f);
    EXPECT_NEAR(clip->samples().back(), 0.0f, 0.01f);
}

TEST_F(GeneratedClips, AreTheSameEveryTime) {
    // Compared sample by sample for exact equality, so unseeded noise or state kept between calls
    // would fail.
    EXPECT_EQ(SynthesizeCoinSound(22050), SynthesizeCoinSound(22050));
}

TEST_F(GeneratedClips, LoaderMakesThemByNameAndRejectsOthers) {
    RegisterAudioClipLoader();
    auto bg = AssetRef<AudioClip>::Load("MainBg");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->name(), "MainBg");
    EXPECT_EQ(AssetRef<AudioClip>::Load("MainBg").Get(), bg.Get()) << "made once, then cached";
    EXPECT_TRUE(AssetRef<AudioClip>::Load("coinSound"));

    std::string error;
    // Names are case-sensitive, and a miss returns null with the reason in error.
    EXPECT_EQ(AssetRegistry::Find(AudioClip::kAssetKind, "mainbg", &error), nullptr);
    EXPECT_NE(error.find("no audio clip \"mainbg\""), std::string::npos) << error;
}

TEST_F(GeneratedClips, RegisteredGeneratorsAreLoadedByNameAndNamedForIt) {
    RegisterAudioClipLoader();
    int made = 0;
    RegisterGeneratedClip("testBeep", [&made] {
        ++made;
        // 800 mono frames at 8000 per second last 0.1 s. The clip is returned without a name; the
        // one checked below comes from the registration.
        return std::make_shared<AudioClip>(8000, 1, std::vector<float>(800, 0.25f));
    });
    // A generator that returns null must count as a failed load, not as a clip.
    RegisterGeneratedClip("testNothing", [] { return std::shared_ptr<AudioClip>(); });
    auto beep = AssetRef<AudioClip>::Load("testBeep");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->name(), "testBeep");
    EXPECT_DOUBLE_EQ(beep->length(), 0.1);
    AssetRef<AudioClip>::Load("testBeep");
    EXPECT_EQ(made, 1) << "made once, then cached";

    std::string error;
    EXPECT_EQ(AssetRegistry::Find(AudioClip::kAssetKind, "testNothing", &error), nullptr);
    EXPECT_NE(error.find("made nothing"), std::string::npos) << error;
    EXPECT_EQ(AssetRegistry::Find(AudioClip::kAssetKind, "testbeep", &error), nullptr);
    EXPECT_NE(error.find("\"testBeep\""), std::string::npos)
        << "the known names are listed: " << error;
}

TEST(AudioClipData, CleansSamplesAndConvertsInt16) {
    // Five values in two channels make two whole frames. -2 and 3 are clamped to -1 and 1, and the
    // NaN becomes 0.
    AudioClip clip(8000, 2, {0.5f, -2.0f, std::nanf(""), 3.0f, 0.25f});
    EXPECT_EQ(clip.frameCount(), 2u) << "the half frame at the end is dropped";
    EXPECT_EQ(clip.samples(), (std::vector<float>{0.5f, -1.0f, 0.0f, 1.0f}));
    EXPECT_DOUBLE_EQ(clip.length(), 2.0 / 8000);
    // Scaled by 32767 and rounded: 0.5 gives 16383.5 and so 16384, while -1 gives -32767.
    EXPECT_EQ(clip.ToInt16(), (std::vector<int16_t>{16384, -32767, 0, 32767}));

    // The way back divides by 32768, so -32768 is exactly -1 and 16384 exactly 0.5; a sample of
    // 1.0 sent both ways returns slightly smaller.
    auto back = AudioClip::FromInt16(8000, 1, {-32768, 0, 16384});
    EXPECT_EQ(back->samples(), (std::vector<float>{-1.0f, 0.0f, 0.5f}));

    // The sink has to exist before the clip, because the constructor does the logging. A rate of 0
    // leaves the clip empty, with length 0 rather than a division by zero.
    CapturingLogSink log;
    AudioClip broken(0, 1, {0.1f});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sample rate 0"));
    EXPECT_EQ(broken.frameCount(), 0u);
    EXPECT_EQ(broken.length(), 0.0);
}

}  // namespace
}  // namespace crowdrun
