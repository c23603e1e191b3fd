/*
 * Exercises the coroutine helper's delays, condition waits, wait-object pools, groups and hidden
 * host by scheduling callbacks and stepping a headless engine by hand. A scheduled call borrows a
 * wait object from a pool, is polled frame by frame, runs its action and then gives the object
 * back, so the tests watch the pool sizes and the live count as well as the callbacks. Those
 * figures belong to the helper, not to a test, so the fixture takes a baseline and compares
 * against it. Callbacks capture test locals by reference, so a routine must finish or be stopped
 * before its locals go.
 */
#include "meta/routines/coroutine_helper.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "meta/routines/coroutine_debugger.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class CoroutineHelperTest : public EngineTest {
protected:
    void SetUp() override {
        baseCount = CoroutineHelper::CoroutineCount();
        // A stopped delay does not bring its wait object back, so this total can differ from one
        // test to the next and is read afresh instead of being taken as 400.
        basePool = CoroutineHelper::PoolTotalSize();
    }
    // Every test leaves the live count where it found it.
    void TearDown() override {
        // The frames come before the comparison so that routines due to end on their next step
        // have left the count.
        engine.RunFrames(2, kFrame);
        EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount);
    }

    int64_t baseCount = 0;
    int64_t basePool = 0;
};

TEST_F(CoroutineHelperTest, PoolsAreMadeFullWithOneHundredOfEachKind) {
    EXPECT_EQ(CoroutineHelper::Pool_WaitForSecondsRealtime().DefaultSize(), 100);
    EXPECT_EQ(CoroutineHelper::Pool_WaitForSeconds().DefaultSize(), 100);
    EXPECT_EQ(CoroutineHelper::Pool_WaitUntil().DefaultSize(), 100);
    EXPECT_EQ(CoroutineHelper::Pool_WaitWhile().DefaultSize(), 100);
    // The first term is widened to 64 bits so that the whole sum is computed in the type of the
    // total.
    EXPECT_EQ(CoroutineHelper::PoolTotalSize(),
              int64_t{CoroutineHelper::Pool_WaitForSecondsRealtime().QueueCount()} +
                  CoroutineHelper::Pool_WaitForSeconds().QueueCount() +
                  CoroutineHelper::Pool_WaitUntil().QueueCount() +
                  CoroutineHelper::Pool_WaitWhile().QueueCount());
    // Nothing in this binary loses a wait object before this point unless a test stops a
    // pending delay, so a first run sees the pools as made.
    EXPECT_LE(CoroutineHelper::PoolTotalSize(), 400);
}

TEST_F(CoroutineHelperTest, PendingDelayBorrowsOneWaitObjectAndCountsAsLive) {
    int calls = 0;
    CoroutineHelper::DelayInvoke([&] { ++calls; }, 0.5f);
    EXPECT_EQ(CoroutineHelper::PoolTotalSize(), basePool - 1);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount + 1);
    // The wait ends only when elapsed time exceeds 0.5 s, so the extra 0.05 s, three frames, keeps
    // rounding in the summed frame times from deciding the result.
    engine.Advance(0.55f, kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(CoroutineHelper::PoolTotalSize(), basePool);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount);
}

TEST_F(CoroutineHelperTest, DelayClockFollowsTheTimeScaleUnlessIgnored) {
    // One row of the table: with scale 0 and the scale respected, the delay's clock stands still
    // and three real seconds bring no call; the other rows fire between 2.9 s and 3.1 s.
    struct Case {
        bool ignoreTimeScale;
        float timeScale;
        bool calledAfterThreeRealSeconds;
    };
    for (Case c : {Case{true, 0.0f, true}, Case{false, 0.0f, false}, Case{false, 1.0f, true},
                   Case{true, 1.0f, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "ignore " << c.ignoreTimeScale << " scale " << c.timeScale);
        Time::SetTimeScale(c.timeScale);
        int calls = 0;
        RoutineHandle h = CoroutineHelper::DelayInvoke([&] { ++calls; }, 3, c.ignoreTimeScale);
        engine.Advance(2.9f, kFrame);
        EXPECT_EQ(calls, 0);
        engine.Advance(0.2f, kFrame);
        EXPECT_EQ(calls, c.calledAfterThreeRealSeconds ? 1 : 0);
        Time::SetTimeScale(1);
        // In the frozen row the routine is still pending here. Left alone, it would resume under
        // the restored scale and write to a counter that has gone out of scope.
        CoroutineHelper::StopCoroutine(h);
    }
}

TEST_F(CoroutineHelperTest, ZeroDelayAndNextFrameNeverRunDuringTheCall) {
    int delayed = 0, nextFrame = 0;
    // Elapsed time is 0 at the call, and 0 is not greater than a delay of 0, so the wait ends on
    // the next frame, when 1/60 s has passed.
    CoroutineHelper::DelayInvoke([&] { ++delayed; }, 0);
    CoroutineHelper::DelayNextFrameInvoke([&] { ++nextFrame; });
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(nextFrame, 0);
    engine.RunFrame(kFrame);
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(nextFrame, 1);
    engine.RunFrames(3, kFrame);
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(nextFrame, 1);
}

TEST_F(CoroutineHelperTest, MissingActionStillWaitsAndReturnsTheWaitObject) {
    CoroutineHelper::DelayInvoke(nullptr, 0.1f, true);
    EXPECT_EQ(CoroutineHelper::PoolTotalSize(), basePool - 1);
    engine.Advance(0.2f, kFrame);
    EXPECT_EQ(CoroutineHelper::PoolTotalSize(), basePool);
}

TEST_F(CoroutineHelperTest, ConditionWaitsRunTheirActionBeforeTheWaitObjectGoesBack) {
    bool flag = false;
    int untilCalls = 0, whileCalls = 0;
    int32_t untilIdleInAction = -1;
    // The action records the idle count from inside the call, which shows whether the wait object
    // is still borrowed at that moment.
    CoroutineHelper::WaitUntil([&] { return flag; },
                               [&] {
                                   ++untilCalls;
                                   untilIdleInAction =
                                       CoroutineHelper::Pool_WaitUntil().QueueCount();
                               });
    // The condition is inverted so that setting the one flag ends both waits in the same frame.
    CoroutineHelper::WaitWhile([&] { return !flag; }, [&] { ++whileCalls; });
    // Read after the borrow: from a pool of 100 this gives 99, the action must also see 99, and
    // the count is 100 once the routine has ended.
    int32_t untilIdle = CoroutineHelper::Pool_WaitUntil().QueueCount();
    engine.RunFrames(5, kFrame);
    EXPECT_EQ(untilCalls + whileCalls, 0);
    flag = true;
    engine.RunFrame(kFrame);
    EXPECT_EQ(untilCalls, 1);
    EXPECT_EQ(whileCalls, 1);
    EXPECT_EQ(untilIdleInAction, untilIdle);
    EXPECT_EQ(CoroutineHelper::Pool_WaitUntil().QueueCount(), untilIdle + 1);
}

TEST_F(CoroutineHelperTest, EmptyConditionIsRefusedWithOneLine) {
    // The returned handle tests false because no routine was started; the two refusals log one
    // error each, hence the 2 below.
    EXPECT_FALSE(CoroutineHelper::WaitUntil(nullptr, [] {}));
    EXPECT_FALSE(CoroutineHelper::WaitWhile(nullptr, [] {}));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount);
}

TEST_F(CoroutineHelperTest, OverflowingAPoolMakesOneMoreAndKeepsOnlyTheDefaultSize) {
    auto& pool = CoroutineHelper::Pool_WaitForSecondsRealtime();
    // One more than the pool can hold empties it even if earlier tests lost objects. Starting from
    // 98 idle, 3 are made, 101 come back and 100 are kept.
    const int pending = pool.DefaultSize() + 1;  // the pool holds at most its default size
    int calls = 0;
    for (int i = 0; i < pending; ++i) CoroutineHelper::DelayInvoke([&] { ++calls; }, 0.1f, true);
    EXPECT_EQ(pool.QueueCount(), 0);
    engine.Advance(0.2f, kFrame);
    EXPECT_EQ(calls, pending);
    EXPECT_EQ(pool.QueueCount(), 100) << "the 101st goes, it is not kept";
}

TEST_F(CoroutineHelperTest, DelayedCallOutlivesTheObjectThatScheduledIt) {
    GameObject* panel = GameObject::Create("panel");
    int calls = 0;
    // The call names no owner, so the routine runs on the helper's host and neither deactivating
    // nor destroying the panel reaches it.
    CoroutineHelper::DelayInvoke([&] { ++calls; }, 1, true);
    panel->SetActive(false);
    Destroy(panel);
    engine.Advance(1.1f, kFrame);
    EXPECT_EQ(calls, 1);
}

TEST_F(CoroutineHelperTest, StopCancelsAndLowersTheCountOnlyForALiveRoutine) {
    int calls = 0;
    RoutineHandle pending = CoroutineHelper::DelayInvoke([&] { ++calls; }, 0.5f);
    RoutineHandle done = CoroutineHelper::DelayNextFrameInvoke([] {});
    engine.RunFrame(kFrame);
    // The next-frame routine has ended by now, so the one still counted is the half-second delay.
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount + 1);

    CoroutineHelper::StopCoroutine(pending);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount);
    // Stopping the same handle again, or one whose routine has finished, must change nothing; a
    // count lowered on such calls would end at two below the baseline.
    CoroutineHelper::StopCoroutine(pending);
    CoroutineHelper::StopCoroutine(done);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount);
    engine.Advance(1, kFrame);
    EXPECT_EQ(calls, 0);
}

TEST_F(CoroutineHelperTest, ThrowingActionEndsItsRoutineAndLeavesTheCount) {
    CoroutineHelper::DelayNextFrameInvoke([] { throw std::runtime_error("boom"); });
    int later = 0;
    // Scheduled after the throwing routine and due in the same frame, so it shows that the
    // exception does not keep later routines from running.
    CoroutineHelper::DelayNextFrameInvoke([&] { ++later; });
    engine.RunFrames(2, kFrame);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
    EXPECT_EQ(later, 1);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount);
}

// Never ends by itself and writes through a reference, so the caller must stop it while the
// counter still exists.
Routine CountSteps(int& steps) {
    for (;;) {
        ++steps;
        co_yield nullptr;
    }
}

TEST_F(CoroutineHelperTest, StartCoroutineRunsTheFirstStepAtOnceOnTheHiddenHost) {
    int steps = 0;
    RoutineHandle h = CoroutineHelper::StartCoroutine(CountSteps(steps));
    // The first step runs inside the start call, so two frames later the counter stands at 3, not
    // 2.
    EXPECT_EQ(steps, 1);
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(steps, 3);
    CoroutineRunner* host = CoroutineHelper::GetCoroutineBehaviour();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->gameObject().name(), "[CoroutineRunner]");
    EXPECT_EQ(host->gameObject().scene(), &engine.persistentScene());
    EXPECT_EQ(CoroutineRunner::Instance(), host);
    CoroutineHelper::StopCoroutine(h);
    engine.RunFrame(kFrame);
    EXPECT_EQ(steps, 3);
}

TEST_F(CoroutineHelperTest, DestroyedHostIsReplacedAndItsRoutinesLeaveTheCount) {
    int calls = 0;
    CoroutineHelper::DelayInvoke([&] { ++calls; }, 1);
    CoroutineRunner* first = CoroutineRunner::Instance();
    Destroy(&first->gameObject());
    // The pending delay dies with its host, and the count must drop for it although nobody stopped
    // it.
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount);
    CoroutineHelper::DelayNextFrameInvoke([&] { ++calls; });
    EXPECT_NE(CoroutineRunner::Instance(), nullptr);
    // Runs past the lost delay's 1 s deadline: had that routine survived the change of host, the
    // total would be 2.
    engine.Advance(1.2f, kFrame);
    EXPECT_EQ(calls, 1);
}

TEST_F(CoroutineHelperTest, GroupStopsItsRoutinesTogetherAndKeepsFinishedHandlesListed) {
    CoroutineGroup group = CoroutineHelper::Factory().CreateCoroutineGroup();
    int calls = 0;
    group.DelayNextFrameInvoke([&] { ++calls; });
    group.DelayInvoke([&] { ++calls; }, 1);
    RoutineHandle third = group.WaitUntil([] { return false; }, [&] { ++calls; });
    group.WaitWhile([] { return true; }, [&] { ++calls; });
    engine.RunFrame(kFrame);
    EXPECT_EQ(calls, 1);
    // The group counts the handles it lists, the helper counts live routines: the finished first
    // routine is still among the 4 here but not among the 3 below.
    EXPECT_EQ(group.CoroutineCount(), 4);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount + 3);

    // Stopping by handle takes the routine off the group's list and out of the live count
    // together, so both fall by one.
    group.StopCoroutine(third);
    EXPECT_EQ(group.CoroutineCount(), 3);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount + 2);
    group.StopAllCoroutines();
    EXPECT_EQ(group.CoroutineCount(), 0);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount);
    engine.Advance(1.5f, kFrame);
    EXPECT_EQ(calls, 1);
}

TEST_F(CoroutineHelperTest, DebugOverlayShowsBothFigures) {
    GameObject* overlay = GameObject::Create("overlay");
    overlay->AddComponent<CoroutineHelper_Debuger>();
    CoroutineHelper::DelayInvoke([] {}, 5);
    engine.RunFrame(kFrame);
    std::vector<std::string> boxes = CoroutineHelper_Debuger::BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Coroutine Count: " + std::to_string(CoroutineHelper::CoroutineCount()));
    EXPECT_EQ(boxes[1], "Pool Total Size: " + std::to_string(CoroutineHelper::PoolTotalSize()));
    ASSERT_EQ(overlay->transform().childCount(), 2);
    EXPECT_EQ(overlay->transform().GetChild(0)->gameObject().GetComponent<Text>()->text(),
              boxes[0]);
    EXPECT_EQ(overlay->transform().GetChild(1)->gameObject().GetComponent<Text>()->text(),
              boxes[1]);
    // Lets the five-second delay finish, as the teardown expects the live count back at its
    // baseline.
    engine.Advance(5.1f, kFrame);
}

TEST(CoroutineHelperSimplePool, SpawnsPastEmptyAndDropsBeyondTheDefaultSize) {
    int made = 0;
    // The factory runs for the initial stock and again when a spawn finds the pool empty, so the
    // counter tells the two apart: 3 at construction, 4 after the fourth spawn.
    CoroutineHelper_SimplePool<CoroutineHelper_WaitForSeconds> pool(3, [&] {
        ++made;
        return std::make_unique<CoroutineHelper_WaitForSeconds>();
    });
    EXPECT_EQ(made, 3);
    EXPECT_EQ(pool.QueueCount(), 3);
    std::vector<std::unique_ptr<CoroutineHelper_WaitForSeconds>> out;
    for (int i = 0; i < 4; ++i) out.push_back(pool.Spawn());
    EXPECT_EQ(made, 4);
    EXPECT_EQ(pool.QueueCount(), 0);
    // Ownership returns to the pool with the move; the fourth object finds three already idle and
    // is discarded.
    for (auto& item : out) pool.Despawn(std::move(item));
    EXPECT_EQ(pool.QueueCount(), 3);

    // With a default size of 0 nothing is made ahead, yet a spawn must still deliver an object.
    CoroutineHelper_SimplePool<CoroutineHelper_WaitUntil> empty(
        0, [] { return std::make_unique<CoroutineHelper_WaitUntil>(); });
    EXPECT_EQ(empty.QueueCount(), 0);
    EXPECT_NE(empty.Spawn(), nullptr);
}

class CoroutineHelperWaits : public EngineTest {};

TEST_F(CoroutineHelperWaits, TimedWaitEndsOnlyOnceElapsedIsStrictlyGreater) {
    CoroutineHelper_WaitForSeconds wait;
    wait.Reset(0.5f);
    EXPECT_TRUE(wait.MoveNext());
    // Moving the start time back sets the elapsed time without running frames. Exactly 0.5 s still
    // waits, and 0.51 s ends it.
    wait.mBeginTime = Time::time() - 0.5f;
    EXPECT_TRUE(wait.MoveNext());
    wait.mBeginTime = Time::time() - 0.51f;
    EXPECT_FALSE(wait.MoveNext());
    EXPECT_EQ(wait.Current(), nullptr);
}

}  // namespace
}  // namespace crowdrun
