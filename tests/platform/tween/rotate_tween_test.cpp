/*
 * Runs rotation tweens on a child object and compares its orientation with expected Euler angles
 * at chosen moments. The cases tell apart the path taken, not only the end reached, because two
 * modes can end alike after turning opposite ways. Parent rotations separate local tweens from
 * world ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

::testing::AssertionResult SameRotation(Quat actual, Vec3 expectedEuler) {
    // Compares rotations, not angles, since one orientation has many readings: -90 and 270 are
    // equal here. The angles are read back only for the failure message.
    Quat expected = Quat::Euler(expectedEuler);
    if (ApproxRotation(actual, expected, 0.05f)) return ::testing::AssertionSuccess();
    Vec3 e = actual.EulerAngles();
    return ::testing::AssertionFailure()
           << "rotation reads (" << e.x << ", " << e.y << ", " << e.z << "), expected ("
           << expectedEuler.x << ", " << expectedEuler.y << ", " << expectedEuler.z << ")";
}

class RotateTweenTest : public EngineTest {
protected:
    GameObject* parent = GameObject::Create("panel");
    GameObject* go = GameObject::Create("pointer", &parent->transform());
    // Bound to the transform of go, so it must stay declared after go, as go must after parent.
    Transform& t = go->transform();
};

TEST_F(RotateTweenTest, PointerSwingSweepsTheFull190DegreesBothWays) {
    parent->transform().SetRotation(Quat::Euler(0, 30, 0));  // local, not world
    t.SetLocalEulerAngles({0, 0, 95});
    // The relative target makes the end 95 - 190 = -95, and Yoyo then plays the same path back.
    auto swing = DOLocalRotate(t, {0, 0, -190}, 1.2f, RotateMode::FastBeyond360)
                     ->SetRelative()
                     ->SetEase(Ease::InOutCubic)
                     ->SetLoops(-1, LoopType::Yoyo);
    // A quarter of the way out the ease gives 0.0625, so z is 95 - 11.875 = 83.125. The sample at
    // 1.5 s lies a quarter into the way back, which equals 0.75 of the way out: 0.9375, so z is
    // -83.125.
    struct Sample {
        float at;
        float z;
    };
    // Through 0 at each midpoint: the short way would pass through 180.
    const Sample samples[] = {
        {0.3f, 95 - 190 * Evaluate(Ease::InOutCubic, 0.25f)},
        {0.6f, 0},
        {1.2f, -95},
        {1.5f, 95 - 190 * Evaluate(Ease::InOutCubic, 0.75f)},
        {1.8f, 0},
        {2.4f, 95},
        {3.0f, 0},
    };
    for (const Sample& s : samples) {
        // Sample times count from the start of the tween, so only the remainder is advanced: from
        // 0.6 to 1.2 that is 0.6 s.
        engine.Advance(s.at - swing->Elapsed());
        EXPECT_TRUE(SameRotation(t.localRotation(), {0, 0, s.z})) << "at " << s.at;
    }
    // The tween loops without end, so it has to be killed. Killing leaves the rotation where it
    // is, neither finishing nor rewinding it.
    swing->Kill();
    Quat stopped = t.localRotation();
    engine.Advance(0.5f);
    EXPECT_EQ(t.localRotation(), stopped);
}

TEST_F(RotateTweenTest, AngleModes) {
    // In these cases FastBeyond360 runs through the plain numbers from a signed start, so 300
    // counts as -60 and 0 to 370 is more than a turn. Fast drops whole turns and takes the shorter
    // way: 350 to 10 is +20, and an exact half turn goes up.
    struct Case {
        const char* name;
        RotateMode mode;
        float from, to;
        float quarter, half, end;  // expected z at 1/4, 1/2 and the end (linear, 1 s)
    };
    const Case cases[] = {
        {"beyond360 -95 to 95 goes up through 0", RotateMode::FastBeyond360, -95, 95, -47.5f, 0,
         95},
        {"beyond360 0 to 370 is a turn plus 10", RotateMode::FastBeyond360, 0, 370, 92.5f, 185, 10},
        {"beyond360 300 to -60 stays put", RotateMode::FastBeyond360, 300, -60, -60, -60, -60},
        {"fast 350 to 10 passes through 0", RotateMode::Fast, 350, 10, 355, 0, 10},
        {"fast 10 to 350 passes through 0", RotateMode::Fast, 10, 350, 5, 0, 350},
        {"fast 0 to 370 turns 10", RotateMode::Fast, 0, 370, 2.5f, 5, 10},
        {"fast 0 to 360 does not turn", RotateMode::Fast, 0, 360, 0, 0, 0},
        {"fast half a turn goes the positive way", RotateMode::Fast, 0, 180, 45, 90, 180},
        {"fast 180 to 0 also goes the positive way", RotateMode::Fast, 180, 0, 225, 270, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.SetLocalEulerAngles({0, 0, c.from});
        auto tw = DOLocalRotate(t, {0, 0, c.to}, 1.0f, c.mode)->SetEase(Ease::Linear);
        engine.Advance(0.25f);
        EXPECT_TRUE(SameRotation(t.localRotation(), {0, 0, c.quarter}));
        engine.Advance(0.25f);
        EXPECT_TRUE(SameRotation(t.localRotation(), {0, 0, c.half}));
        engine.Advance(0.5f);
        EXPECT_TRUE(SameRotation(t.localRotation(), {0, 0, c.end}));
        // A finished tween must be inactive, or it could overwrite the start angle set for the
        // next case.
        EXPECT_FALSE(tw->IsActive());
    }
}

TEST_F(RotateTweenTest, FastTurnsEveryAxisAtMostHalfATurn) {
    t.SetLocalEulerAngles({10, 20, 0});
    DOLocalRotate(t, {350, 200, 0}, 1.0f)->SetEase(Ease::Linear);  // -20 on x, +180 on y
    engine.Advance(0.5f);
    // Halfway, x is 10 - 10 = 0 and y is 20 + 90 = 110. No mode is passed, so this also pins the
    // default to the short way.
    EXPECT_TRUE(SameRotation(t.localRotation(), {0, 110, 0}));
    engine.Advance(0.5f);
    EXPECT_TRUE(SameRotation(t.localRotation(), {350, 200, 0}));
}

TEST_F(RotateTweenTest, WorldRotateUnderARotatedParent) {
    parent->transform().SetRotation(Quat::Euler(0, 0, 40));
    t.SetRotation(Quat::Euler(0, 0, 10));
    DORotate(t, {0, 0, 70}, 1.0f, RotateMode::FastBeyond360)->SetEase(Ease::Linear);
    engine.Advance(0.5f);
    // Halfway from 10 to 70 in world terms is 40, whatever the parent's rotation. At the end the
    // local angle is 70 - 40 = 30.
    EXPECT_TRUE(SameRotation(t.rotation(), {0, 0, 40}));
    engine.Advance(0.5f);
    EXPECT_TRUE(SameRotation(t.rotation(), {0, 0, 70}));
    EXPECT_TRUE(SameRotation(t.localRotation(), {0, 0, 30}));
}

TEST_F(RotateTweenTest, IncrementalRelativeKeepsTurningBeyondAFullTurn) {
    t.SetLocalEulerAngles({0, 0, 0});
    DOLocalRotate(t, {0, 150, 0}, 1.0f, RotateMode::FastBeyond360)
        ->SetRelative()
        ->SetEase(Ease::Linear)
        ->SetLoops(3, LoopType::Incremental);
    // Each loop starts where the last one ended, so 2.5 loops of 150 give 375 and three give 450.
    // The comparison sees these as 15 and 90, since whole turns leave the orientation unchanged.
    engine.Advance(2.5f);
    EXPECT_TRUE(SameRotation(t.localRotation(), {0, 375, 0}));
    engine.Advance(0.5f);
    EXPECT_TRUE(SameRotation(t.localRotation(), {0, 450, 0}));
}

}  // namespace
}  // namespace crowdrun
