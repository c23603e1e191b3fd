/*
 * Checks that a call on AddVibrations reaches the haptics backend as one request of the right
 * kind, and that the isVibrate switch holds requests back. The fixture swaps in a recording
 * backend for the length of a test, and the tests read back what it recorded. One table of
 * operations feeds both the test of kinds and presets and the test of the switch, so an operation
 * added there is covered by both.
 */
#include "core/add_vibrations.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/haptics/haptics.h"
#include "tests/support/core_test.h"

namespace crowdrun {
namespace {

using Call = RecordingHapticsBackend::Call;

class AddVibrationsTest : public CoreTest {
protected:
    void SetUp() override { Haptics::SetBackend(&backend); }
    // The backend goes before the base puts the default one back.
    void TearDown() override { Haptics::SetBackend(nullptr); }
    RecordingHapticsBackend backend;
};

struct Operation {
    const char* name;
    std::function<void()> run;
    Call::Kind kind;
    // The stop row holds a value only to fill the field; the test does not compare it.
    HapticPreset preset;  // for the continuous one: its fallback
};

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> ops = {
        {"LightVibrate", &AddVibrations::LightVibrate, Call::Kind::Preset,
         HapticPreset::LightImpact},
        {"SoftVibrate", &AddVibrations::SoftVibrate, Call::Kind::Preset, HapticPreset::SoftImpact},
        {"MediumVibrate", &AddVibrations::MediumVibrate, Call::Kind::Preset,
         HapticPreset::MediumImpact},
        {"HeavyVibrate", &AddVibrations::HeavyVibrate, Call::Kind::Preset,
         HapticPreset::HeavyImpact},
        {"SelectionVibrate", &AddVibrations::SelectionVibrate, Call::Kind::Preset,
         HapticPreset::Selection},
        {"ContinueVibrate", [] { AddVibrations::ContinueVibrate(0.6f, 0.3f, 1.5f); },
         Call::Kind::Continuous, HapticPreset::SoftImpact},
        {"StopContinuousHapticVibration", &AddVibrations::StopContinuousHapticVibration,
         Call::Kind::Stop, HapticPreset::LightImpact},
    };
    return ops;
}

TEST_F(AddVibrationsTest, EachOperationMakesOneRequestOfItsKind) {
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        // Without this the second row would find two calls and fail the size check, as the backend
        // keeps recording across rows.
        backend.Clear();
        op.run();
        auto calls = backend.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, op.kind);
        if (op.kind != Call::Kind::Stop) {
            EXPECT_EQ(calls[0].preset, op.preset);
        }
    }
}

TEST_F(AddVibrationsTest, ContinuousHapticKeepsItsParameters) {
    AddVibrations::ContinueVibrate(0.6f, 0.3f, 1.5f);
    auto calls = backend.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(calls[0].intensity, 0.6f);
    EXPECT_FLOAT_EQ(calls[0].sharpness, 0.3f);
    EXPECT_FLOAT_EQ(calls[0].duration, 1.5f);
}

TEST_F(AddVibrationsTest, SwitchOffSilencesEveryOperation) {
    AddVibrations::Instance().isVibrate = false;
    for (const Operation& op : Operations()) op.run();
    EXPECT_TRUE(backend.Calls().empty());

    // A count of one after switching back on also shows that the requests made while off were
    // dropped, not held for later.
    AddVibrations::Instance().isVibrate = true;
    AddVibrations::LightVibrate();
    EXPECT_EQ(backend.Calls().size(), 1u);
}

TEST(AddVibrationsLaunchTest, ANewInstanceStartsWithVibrationOn) {
    // A temporary shows the built-in default, whatever the shared instance holds by now.
    EXPECT_TRUE(AddVibrations().isVibrate);
    EXPECT_EQ(&AddVibrations::Instance(), &AddVibrations::Instance());
}

}  // namespace
}  // namespace crowdrun
