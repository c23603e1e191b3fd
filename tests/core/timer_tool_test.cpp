/*
 * Tests two sides of TimerTool: the whole seconds passed since a stamp, and callbacks run after a
 * delay by a coroutine on a host behaviour. The first uses a clock the fixture replaces with its
 * own field, the second advances the engine in small steps. One further test compares the real
 * clock with the system's local time.
 */
#include "core/timer_tool.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "tests/support/core_test.h"

namespace crowdrun {
namespace {

using namespace std::chrono_literals;

class TimerToolTest : public CoreTest {
protected:
    void SetUp() override {
        // The lambda reads the field at each call, so a test moves the clock just by changing now.
        TimerTool::SetClockForTesting([this] { return now; });
    }
    LocalDateTime now{
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::hours(24 * 365 * 55))};
};

// The first call has no stamp to measure from, so it returns 0 and sets one; 4 s later the next
// call returns 4.
TEST_F(TimerToolTest, FirstSpawnOfAProcessIsZeroAndStartsTheCount) {
    EXPECT_EQ(TimerTool::GetSpawn(), 0);
    now += 4s;
    EXPECT_EQ(TimerTool::GetSpawn(), 4);
}

TEST_F(TimerToolTest, SpawnCountsWholeSecondsSinceTheLastSplash) {
    TimerTool::SetLastDateTime();
    const LocalDateTime start = now;
    struct Case {
        std::chrono::microseconds after;
        int expected;
    };
    // Fractions are dropped, not rounded: 9900000 us gives 9. Reading does not move the stamp
    // either, since the row at 10 s gives 10 and not the time since the row before.
    for (const Case& c : {Case{0us, 0}, Case{999'999us, 0}, Case{9'900'000us, 9},
                          Case{10'000'000us, 10}, Case{3'600'000'000us, 3600}}) {
        now = start + c.after;
        EXPECT_EQ(TimerTool::GetSpawn(), c.expected) << c.after.count();
    }
    TimerTool::SetLastDateTime();
    EXPECT_EQ(TimerTool::GetSpawn(), 0);
}

TEST(TimerToolClockTest, RealClockIsLocalTime) {
    using namespace std::chrono;
    std::time_t t = system_clock::to_time_t(system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    // The two epoch counts differ by the zone's offset from UTC; the 5 s tolerance covers time
    // passing between the reads.
    auto offset = duration_cast<seconds>(TimerTool::Now().time_since_epoch()) -
                  duration_cast<seconds>(system_clock::now().time_since_epoch());
    EXPECT_NEAR(static_cast<double>(offset.count()), static_cast<double>(local.tm_gmtoff), 5.0);
}

class Host : public Behaviour {
    CROWDRUN_COMPONENT(Host)
};

class TimerToolRoutineTest : public EngineTest {};

TEST_F(TimerToolRoutineTest, TimerHelperWaitsOnTheClockItsFlagSelects) {
    struct Case {
        const char* what;
        bool isIngoreTimeScale;
        float timeScale;
        bool firesAfterOneSecond;
    };
    // True selects scaled time, so a time scale of 0 holds that timer; false selects unscaled
    // time, which runs on during a pause.
    for (const Case& c : {Case{"true waits on the scaled clock", true, 1.0f, true},
                          Case{"true with the game paused", true, 0.0f, false},
                          Case{"false waits on the unscaled clock", false, 0.0f, true}}) {
        SCOPED_TRACE(c.what);
        auto* host = GameObject::Create("host")->AddComponent<Host>();
        Time::SetTimeScale(c.timeScale);
        int fired = 0;
        TimerTool::TimerHelper([&] { ++fired; }, 0.5f, host, c.isIngoreTimeScale);
        // The delay is 0.5 s: 0.4 s is too early, and the next step brings the total to 1.0 s.
        engine.Advance(0.4f, 0.05f);
        EXPECT_EQ(fired, 0);
        engine.Advance(0.6f, 0.05f);
        EXPECT_EQ(fired, c.firesAfterOneSecond ? 1 : 0);
        engine.Advance(1.0f, 0.05f);
        EXPECT_EQ(fired, c.firesAfterOneSecond ? 1 : 0) << "runs once";
        Time::SetTimeScale(1.0f);
        // Its timer, still waiting where the clock stood still, goes with it.
        engine.DestroyImmediate(&host->gameObject());
    }
}

TEST_F(TimerToolRoutineTest, TimerWithoutHostLogsAndDoesNothing) {
    bool fired = false;
    // Even with no delay the callback is not run on the spot, because there is no host to run the
    // coroutine.
    TimerTool::TimerHelper([&] { fired = true; }, 0.0f, nullptr, true);
    EXPECT_FALSE(fired);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(TimerToolRoutineTest, TimerRoutineCanBeStartedByTheCaller) {
    auto* host = GameObject::Create("host")->AddComponent<Host>();
    bool fired = false;
    // Timer only builds the routine; it starts counting once the caller hands it over to a host.
    host->StartCoroutine(
        std::make_unique<Routine>(TimerTool::Timer([&] { fired = true; }, 0.2f, true)));
    engine.Advance(0.1f, 0.05f);
    EXPECT_FALSE(fired);
    engine.Advance(0.2f, 0.05f);
    EXPECT_TRUE(fired);
}

}  // namespace
}  // namespace crowdrun
