#include "platform/haptics/haptics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

using Call = RecordingHapticsBackend::Call;

class HapticsTest : public EngineTest {
protected:
    void SetUp() override { Haptics::SetBackend(&recorder); }
    RecordingHapticsBackend recorder;
};

TEST_F(HapticsTest, RequestsReachTheBackendInOrder) {
    Haptics::Play(HapticPreset::MediumImpact);
    Haptics::Play(HapticPreset::LightImpact);
    Haptics::PlayContinuous(0.5f, 0.25f, 1.5f);
    Haptics::Stop();
    Haptics::Play(HapticPreset::Selection);

    auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, Call::Kind::Preset);
    EXPECT_EQ(calls[0].preset, HapticPreset::MediumImpact);
    EXPECT_EQ(calls[1].preset, HapticPreset::LightImpact);
    EXPECT_EQ(calls[2].kind, Call::Kind::Continuous);
    EXPECT_FLOAT_EQ(calls[2].intensity, 0.5f);
    EXPECT_FLOAT_EQ(calls[2].sharpness, 0.25f);
    EXPECT_FLOAT_EQ(calls[2].duration, 1.5f);
    EXPECT_EQ(calls[2].preset, HapticPreset::SoftImpact) << "soft impact is the default fallback";
    EXPECT_EQ(calls[3].kind, Call::Kind::Stop);
    EXPECT_EQ(calls[4].preset, HapticPreset::Selection);
}

TEST_F(HapticsTest, ContinuousValuesAreClampedBeforeTheBackendSeesThem) {
    struct Case {
        float intensity, sharpness, duration;
        float wantIntensity, wantSharpness, wantDuration;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {1.5f, -0.2f, 2.0f, 1.0f, 0.0f, 2.0f},
        {-3.0f, 7.0f, -1.0f, 0.0f, 1.0f, 0.0f},
        {nan, nan, nan, 0.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        Haptics::PlayContinuous(c.intensity, c.sharpness, c.duration, HapticPreset::HeavyImpact);
        auto calls = recorder.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].intensity, c.wantIntensity) << c.intensity;
        EXPECT_EQ(calls[0].sharpness, c.wantSharpness) << c.sharpness;
        EXPECT_EQ(calls[0].duration, c.wantDuration) << c.duration;
        EXPECT_EQ(calls[0].preset, HapticPreset::HeavyImpact);
    }
}

TEST_F(HapticsTest, ANullBackendRestoresTheSilentDefault) {
    Haptics::SetBackend(nullptr);
    EXPECT_NE(dynamic_cast<NullHapticsBackend*>(&Haptics::backend()), nullptr);
    Haptics::Play(HapticPreset::HeavyImpact);
    Haptics::PlayContinuous(1, 1, 1);
    Haptics::Stop();
    EXPECT_TRUE(recorder.Calls().empty());
}

}  // namespace
}  // namespace crowdrun
