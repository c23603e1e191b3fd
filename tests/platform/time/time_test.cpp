/*
 * Feeds engines known frame times and checks the scaled, unscaled and fixed-step clocks, then
 * checks the bounds and replay of the random source. The time tests read static Time values, so
 * each builds its own Engine first and lets its frames set them.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/random/random.h"

namespace crowdrun {
namespace {

class FixedCounter : public Behaviour {
    CROWDRUN_COMPONENT(FixedCounter)
public:
    int fixed = 0;
    void OnFixedUpdate() override { ++fixed; }
};

TEST(Time, ScaledAndUnscaledClocks) {
    Engine engine;
    engine.Advance(0.4f, 0.1f);
    EXPECT_NEAR(Time::time(), 0.4f, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.4f, 1e-6);
    Time::SetTimeScale(0.5f);
    // At half scale this frame adds 0.1 to the scaled clock, 0.4 to 0.5, and 0.2 to the unscaled
    // one, 0.4 to 0.6.
    engine.RunFrame(0.2f);
    EXPECT_NEAR(Time::deltaTime(), 0.1f, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.2f, 1e-6);
    EXPECT_NEAR(Time::time(), 0.5f, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.6f, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.6f, 1e-6);
    // A negative scale is clamped to 0, so scaled time cannot run backwards.
    Time::SetTimeScale(-3);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST(Time, InjectedClockDrivesRealtime) {
    auto clock = std::make_shared<ManualClock>();
    EngineConfig cfg;
    cfg.clock = clock;
    Engine engine(cfg);
    clock->Advance(1.5);
    engine.RunFrameFromClock();
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.5f, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.5f, 1e-6);
    // A hitch moves the scaled clock by at most the maximum frame time.
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6);
}

TEST(Time, FixedStepsFollowScaledTime) {
    Engine engine;
    auto* c = GameObject::Create("f")->AddComponent<FixedCounter>();
    engine.RunFrame(0.016f);  // starts it; 0.016 < one step
    EXPECT_EQ(c->fixed, 0);
    engine.Advance(1.0f, 0.05f);
    // About 50 steps in one second means a step of 0.02 s. The tolerance of one allows for time
    // carried over from the first frame and for rounding.
    EXPECT_NEAR(c->fixed, 50, 1);
    Time::SetTimeScale(0);
    int before = c->fixed;
    engine.Advance(1.0f, 0.05f);
    EXPECT_EQ(c->fixed, before);
}

TEST(Random, RangesFollowTheGameConventions) {
    Random::Seed(42);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "upper bound excluded";
        // Shows that the lower bound can be drawn; 2000 draws from three values make a miss
        // practically impossible.
        sawLow |= v == 0;
        float f = Random::Range(-3.0f, 3.0f);
        ASSERT_GE(f, -3.0f);
        ASSERT_LE(f, 3.0f);
    }
    EXPECT_TRUE(sawLow);
    // Equal bounds return that value, even for integers, where the upper bound is otherwise
    // excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
    Random::Seed(7);
    float a = Random::Range(0.0f, 1.0f);
    Random::Seed(7);
    EXPECT_EQ(a, Random::Range(0.0f, 1.0f)) << "seeded runs replay";
}

}  // namespace
}  // namespace crowdrun
