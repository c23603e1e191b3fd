/*
 * Checks the short sound effects from the synthesised samples up to the taps that trigger them.
 * The clip tests measure loudness, length and likeness on the samples themselves, and compare
 * loaded clips with the synthesiser's direct output. The playback tests place a sound manager and
 * read its effects channel to see which voices EffectSounds lets through, how the cooldown and
 * voice limit act, and that button taps reach the same channel. The limiter's state is static, so
 * the fixture resets it before and after each test.
 */
#include "ui/effect_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_synth.h"
#include "platform/ui/selectable.h"
#include "tests/ui/ui_shell_fixture.h"
#include "ui/button_tap_sound.h"
#include "ui/effect_clips.h"
#include "ui/sound_manager.h"

namespace crowdrun {
namespace {

class EffectSoundsTest : public UiShellTest {
protected:
    EffectSoundsTest() { EffectSounds::Reset(); }
    ~EffectSoundsTest() override { EffectSounds::Reset(); }

    // Placing the object is what makes the instance available. A test that does not call this runs
    // without a sound manager.
    SoundManager* Manager() {
        Place("shell_sound_manager");
        return SoundManager::Instance();
    }
};

// Normalised dot product over the shorter length, from -1 to 1: {1, 0} against {1, 1} gives 1 /
// sqrt(1 * 2), about 0.71. The waves are compared from their first samples with no shift.
double Correlation(const std::vector<float>& a, const std::vector<float>& b) {
    const size_t n = std::min(a.size(), b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    // A silent or empty wave has zero energy and yields 0, which avoids a division by zero.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

TEST_F(EffectSoundsTest, EveryEffectClipLoadsByNameIsAudibleShortAndUnlikeTheOthers) {
    std::vector<std::string> names(EffectClipNames().begin(), EffectClipNames().end());
    ASSERT_EQ(names.size(), 10u);
    std::vector<std::vector<float>> waves;
    // The music's peak, the yardstick for every effect below.
    float music = 0;
    for (float s : AssetRef<AudioClip>::Load("MainBg")->samples())
        music = std::max(music, std::abs(s));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        AssetRef<AudioClip> clip = AssetRef<AudioClip>::Load(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), name);
        EXPECT_GT(clip->length(), 0.04);
        EXPECT_LT(clip->length(), 1.5) << "an effect, not a tune";
        float peak = 0;
        double energy = 0;
        for (float s : clip->samples()) {
            peak = std::max(peak, std::abs(s));
            energy += double(s) * s;
        }
        const double rms = std::sqrt(energy / double(clip->samples().size()));
        EXPECT_GT(rms, 0.01) << "audible";
        // Adding the two peaks is the worst case, both falling on the same sample: music at 0.3
        // leaves an effect at most 0.7.
        EXPECT_LE(peak + music, 1.0f) << "one effect over the music does not clip";
        EXPECT_GT(peak, music) << "heard over the music";
        EXPECT_GT(peak, 0.1f);
        waves.push_back(clip->samples());
    }
    // Added after the loop, so the coin sound is not held to the limits for effects but still
    // joins the comparison: 11 waves make 55 pairs.
    waves.push_back(AssetRef<AudioClip>::Load("coinSound")->samples());
    names.push_back("coinSound");
    for (size_t i = 0; i < waves.size(); ++i)
        for (size_t j = i + 1; j < waves.size(); ++j)
            EXPECT_LT(std::abs(Correlation(waves[i], waves[j])), 0.5)
                << names[i] << " sounds like " << names[j];
}

TEST_F(EffectSoundsTest, ALoadedEffectIsMadeOffTheLoadingThreadWithTheLengthItAnnounced) {
    for (const char* name : EffectClipNames()) {
        SCOPED_TRACE(name);
        AssetRef<AudioClip> clip = AssetRef<AudioClip>::Load(name);
        ASSERT_TRUE(clip);
        // Must be read before samples() is called, or it would no longer show what was announced
        // in advance.
        const size_t announced = clip->frameCount();  // known before the samples are made
        const std::vector<float> made = SynthesizeEffectClip(name, kSynthSampleRate);
        EXPECT_EQ(announced, made.size());
        // Compares floats exactly, so the synthesiser has to give the same samples on every run
        // for the same name and rate.
        EXPECT_EQ(clip->samples(), made) << "the worker makes what the synthesiser makes";
    }
}

TEST_F(EffectSoundsTest, TheStartScenesManagerPlaysEveryEffectByName) {
    SoundManager* m = Manager();
    ASSERT_TRUE(m);
    for (const char* name : EffectClipNames()) {
        SoundManager::PlaySfx(name);
        // Every play replaces the channel's clip, so the name is checked inside the loop.
        EXPECT_EQ(m->sfxChannel()->clip().Name(), name);
    }
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "No sound clip found"));
}

TEST_F(EffectSoundsTest, TheLimiterKeepsAFewVoicesAndDropsRepeatsWithinTheCooldown) {
    SoundManager* m = Manager();
    AudioSource& channel = *m->sfxChannel();
    using namespace effect_clips;

    EXPECT_TRUE(EffectSounds::Play(kKnockOut));
    EXPECT_FALSE(EffectSounds::Play(kKnockOut)) << "the same clip in the same frame";
    engine.Advance(EffectSounds::kCooldown * 0.5f);
    EXPECT_FALSE(EffectSounds::Play(kKnockOut));
    // One and a half cooldowns have now passed since the clip last sounded.
    engine.Advance(EffectSounds::kCooldown);
    EXPECT_TRUE(EffectSounds::Play(kKnockOut));
    EXPECT_EQ(channel.oneShotCount(), 2u);

    // A thousand runners hitting a wall in one frame: still no more than kMaxVoices.
    EXPECT_TRUE(EffectSounds::Play(kObstacleHit));
    EXPECT_TRUE(EffectSounds::Play(kGateBad));
    // Four voices sound already, and within one frame the cooldown lets each of these two clips in
    // once at most. The count below can therefore be reached only if kMaxVoices is no more than
    // six.
    for (int i = 0; i < 1000; ++i) {
        EffectSounds::Play(kCoinLand);
        EffectSounds::Play(kStairStep);
    }
    EXPECT_EQ(channel.oneShotCount(), size_t(EffectSounds::kMaxVoices));
    // The win still sounds over a full channel.
    EXPECT_TRUE(EffectSounds::Play(kWin, true));
    EXPECT_EQ(channel.oneShotCount(), size_t(EffectSounds::kMaxVoices) + 1);

    // Voices end with their clips, and the channel takes new ones again.
    engine.Advance(1.5f, 0.1f);
    EXPECT_EQ(channel.oneShotCount(), 0u);
    EXPECT_TRUE(EffectSounds::Play(kCoinLand));
}

TEST_F(EffectSoundsTest, WithTheSoundSwitchOffNothingIsQueuedToPlayLater) {
    SoundManager* m = Manager();
    // A static switch that outlasts the test unless it is cleared below. The checks in between are
    // EXPECTs, so a failed one does not skip that.
    AudioListener::pause = true;
    EXPECT_FALSE(EffectSounds::Play(effect_clips::kGateGood));
    EXPECT_FALSE(EffectSounds::Play(effect_clips::kWin, true));
    EXPECT_EQ(m->sfxChannel()->oneShotCount(), 0u);
    AudioListener::pause = false;
    EXPECT_TRUE(EffectSounds::Play(effect_clips::kGateGood));
}

TEST_F(EffectSoundsTest, WithoutASoundManagerEffectsAreQuietlySkipped) {
    EXPECT_FALSE(EffectSounds::Play(effect_clips::kGateGood));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "SoundManager"));
}

TEST_F(EffectSoundsTest, EveryTappedButtonAndToggleClicksOnceAndAUselessTapDoesNot) {
    SoundManager* m = Manager();
    auto* tap = m->gameObject().GetComponent<ButtonTapSound>();
    ASSERT_TRUE(tap) << "the start scene's sound manager carries the tap sound";
    Button* button = nullptr;
    Toggle* toggle = nullptr;
    int handled = 0;
    {
        ConstructionScope scope(engine);
        button = GameObject::Create("Button")->AddComponent<Button>();
        toggle = GameObject::Create("Toggle")->AddComponent<Toggle>();
    }
    button->onClick.AddListener([&] { ++handled; });
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(tap->taps(), 1);
    EXPECT_EQ(m->sfxChannel()->clip().Name(), effect_clips::kButtonTap);
    toggle->OnPointerClick();
    EXPECT_EQ(tap->taps(), 2);
    button->SetInteractable(false);
    // A refused click must not run the handler either: the final count of 2 covers the first and
    // last clicks alone.
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(tap->taps(), 2) << "a button that did nothing makes no sound";

    // Gone with its object: clicks go on without it.
    engine.DestroyImmediate(&m->gameObject());
    button->SetInteractable(true);
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(handled, 2);
}

}  // namespace
}  // namespace crowdrun
