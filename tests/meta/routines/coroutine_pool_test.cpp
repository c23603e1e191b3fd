/*
 * Tests a coroutine pool that runs routines in a fixed number of slots and queues the overflow.
 * Initialization starts one long-lived runner per slot; a started routine goes into an idle slot
 * and takes its first step on the next frame, or waits until a slot's routine finishes and the
 * slot pulls it in. A soft stop lets a running routine take one more step, while a hard stop
 * replaces the slot's runner at once. Routines append to a shared trace, so the order and number
 * of entries show what ran. The pool must be initialised before use and destroyed before whatever
 * its routines refer to.
 */
#include "meta/routines/coroutine_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "meta/routines/coroutine_helper.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
using Result = CoroutinePool::ExecuteResultEnum;

// Records "<name><step>" for each step and waits a frame between steps.
Routine Steps(std::vector<std::string>& trace, std::string name, int count) {
    for (int i = 1; i <= count; ++i) {
        trace.push_back(name + std::to_string(i));
        // There is no yield after the last step, so the routine ends in the same frame as that
        // step and frees its slot without a further frame.
        if (i < count) co_yield nullptr;
    }
}

// The name is taken by value because the coroutine lives on after the call that made it; the trace
// is a reference and must outlive the routine.
Routine Forever(std::vector<std::string>& trace, std::string name) {
    for (int i = 1;; ++i) {
        trace.push_back(name + std::to_string(i));
        co_yield nullptr;
    }
}

class CoroutinePoolTest : public EngineTest {
protected:
    void SetUp() override { baseCount = CoroutineHelper::CoroutineCount(); }
    void TearDown() override {
        // The slot runners count as live, so the pool goes before the count is compared. Member
        // order would not do either: the trace is declared later and would be destroyed before a
        // pool still holding routines.
        pool.reset();
        engine.RunFrames(2, kFrame);
        EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount);
    }
    // The reference stays valid until the pool is reset or this is called again, since the fixture
    // owns the pool.
    CoroutinePool& Make(int size) {
        pool = CoroutineHelper::Factory().CreateCoroutinePool(size);
        pool->Initialization();
        return *pool;
    }

    std::unique_ptr<CoroutinePool> pool;
    std::vector<std::string> trace;
    int64_t baseCount = 0;
};

TEST_F(CoroutinePoolTest, TwoSlotsThreeRoutinesQueueTheThirdUntilASlotFrees) {
    CoroutinePool& p = Make(2);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount + 2);  // one runner per slot
    auto a = p.StartCoroutine(Steps(trace, "a", 1));
    auto b = p.StartCoroutine(Forever(trace, "b"));
    auto c = p.StartCoroutine(Forever(trace, "c"));
    EXPECT_EQ(a.ExecuteResult, Result::ImmediateExecute);
    EXPECT_EQ(b.ExecuteResult, Result::ImmediateExecute);
    EXPECT_EQ(c.ExecuteResult, Result::QueueWait);
    // Identifiers start at the smallest 64-bit value and rise by one per start, and a queued
    // routine takes its number straight away.
    EXPECT_EQ(a.CoroutineID, kMin);
    EXPECT_EQ(b.CoroutineID, kMin + 1);
    EXPECT_EQ(c.CoroutineID, kMin + 2);
    EXPECT_TRUE(trace.empty()) << "a routine put into a slot waits for the next frame";
    EXPECT_EQ(p.GetRuningCoroutineCount(), 2);
    EXPECT_EQ(p.CoroutineWaitQueueCount(), 1);

    engine.RunFrame(kFrame);  // a ends, its slot reports and c moves in
    EXPECT_EQ((std::vector<std::string>{"a1", "b1"}), trace);
    EXPECT_EQ(p.CoroutineWaitQueueCount(), 0);
    EXPECT_EQ(p.Slots()[0].Task->CurrentCoroutineID(), c.CoroutineID);

    engine.RunFrame(kFrame);  // the slot waited a frame after finishing; now c steps
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "c1"), 1);
    // By now c has taken one step. The stop is accepted at once but acts after the next step, so
    // c2 appears and c3 does not.
    EXPECT_TRUE(p.StopCoroutine(c.CoroutineID));
    engine.RunFrames(3, kFrame);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "c2"), 1)
        << "a soft stop lets one more step run";
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "c3"), 0);
    EXPECT_TRUE(p.Slots()[0].Task->IsIdle());
}

TEST_F(CoroutinePoolTest, SoftStopFindsQueuedAndRunningRoutinesAndRefusesUnknownOnes) {
    CoroutinePool& p = Make(1);
    auto running = p.StartCoroutine(Forever(trace, "r"));
    auto queued = p.StartCoroutine(Forever(trace, "q"));
    // A queued routine is simply removed, so it never steps and its identifier is unknown to the
    // second stop.
    EXPECT_TRUE(p.StopCoroutine(queued.CoroutineID));
    EXPECT_EQ(p.CoroutineWaitQueueCount(), 0);
    EXPECT_FALSE(p.StopCoroutine(queued.CoroutineID));
    EXPECT_FALSE(p.StopCoroutine(12345));
    // The stop comes before the routine's first step, and the one step still allowed is r1.
    EXPECT_TRUE(p.StopCoroutine(running.CoroutineID));
    engine.RunFrames(3, kFrame);
    EXPECT_EQ((std::vector<std::string>{"r1"}), trace);
    EXPECT_FALSE(p.HasCoroutineRuning());
}

TEST_F(CoroutinePoolTest, HardStopGivesNoFurtherStepAndLeavesTheQueueAlone) {
    CoroutinePool& p = Make(1);
    auto running = p.StartCoroutine(Forever(trace, "r"));
    auto queued = p.StartCoroutine(Forever(trace, "q"));
    engine.RunFrames(2, kFrame);
    ASSERT_EQ((std::vector<std::string>{"r1", "r2"}), trace);
    p.ImmediateStopCoroutine(running.CoroutineID);
    EXPECT_TRUE(p.Slots()[0].Task->IsIdle());
    EXPECT_EQ(p.CoroutineWaitQueueCount(), 1);
    // The old runner has ended and a new one has started, so the total is unchanged.
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount + 1) << "the slot has a fresh runner";
    engine.RunFrames(3, kFrame);
    EXPECT_EQ((std::vector<std::string>{"r1", "r2"}), trace);
    // The queue is pulled when a slot's routine finishes and reports; a hard stop skips that
    // report, so q stays queued beside an idle slot.
    EXPECT_EQ(p.CoroutineWaitQueueCount(), 1) << "nothing pulls the queue into the freed slot";

    // The same call also takes a routine out of the queue, which leaves the pool empty for the
    // next start.
    p.ImmediateStopCoroutine(queued.CoroutineID);
    EXPECT_EQ(p.CoroutineWaitQueueCount(), 0);
    auto next = p.StartCoroutine(Steps(trace, "n", 1));
    EXPECT_EQ(next.ExecuteResult, Result::ImmediateExecute);
    engine.RunFrame(kFrame);
    EXPECT_EQ(trace.back(), "n1");
}

TEST_F(CoroutinePoolTest, StopAllEmptiesEverySlotAndTheQueue) {
    CoroutinePool& p = Make(2);
    // Two of the four take the slots and two queue, so the stop has both kinds to clear.
    for (int i = 0; i < 4; ++i) p.StartCoroutine(Forever(trace, "x"));
    engine.RunFrame(kFrame);
    p.ImmediateStopAllCoroutines();
    EXPECT_EQ(p.GetRuningCoroutineCount(), 0);
    EXPECT_EQ(p.GetIdleCoroutineCount(), 2);
    EXPECT_EQ(p.CoroutineWaitQueueCount(), 0);
    size_t steps = trace.size();
    engine.RunFrames(3, kFrame);
    EXPECT_EQ(trace.size(), steps);
    // The runners were replaced, not removed: the emptied pool still counts one per slot.
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount + 2);
}

TEST_F(CoroutinePoolTest, TryStartWithEverySlotBusyRunsOutsideThePool) {
    CoroutinePool& p = Make(1);
    p.StartCoroutine(Forever(trace, "in"));
    p.TryStartCoroutineInPool(Steps(trace, "out", 2));
    EXPECT_EQ(p.CoroutineWaitQueueCount(), 0);
    // The routine already in the slot has not stepped yet, so the last entry can only come from
    // the one started outside the pool.
    EXPECT_EQ(trace.back(), "out1") << "started at once on the host";
    engine.RunFrame(kFrame);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "out2"), 1);

    // With an idle slot the same call uses the pool, and the routine occupies that slot instead of
    // running on the host.
    auto idlePool = CoroutineHelper::Factory().CreateCoroutinePool(1);
    idlePool->Initialization();
    idlePool->TryStartCoroutineInPool(Steps(trace, "idle", 1));
    EXPECT_EQ(idlePool->GetRuningCoroutineCount(), 1);
}

TEST_F(CoroutinePoolTest, RoutineWaitsForWhatItYields) {
    CoroutinePool& p = Make(1);
    // The list is a parameter, not a capture: a coroutine keeps its parameters in its own frame,
    // but captures stay in the lambda object.
    auto waits = [](std::vector<std::string>& l) -> Routine {
        l.push_back("before");
        co_yield WaitForSeconds(0.5f);
        l.push_back("after");
    };
    p.StartCoroutine(waits(trace));
    // The half second starts with the first step, one frame in, so 0.4 s is too early and 0.6 s in
    // total is enough.
    engine.Advance(0.4f, kFrame);
    EXPECT_EQ((std::vector<std::string>{"before"}), trace);
    engine.Advance(0.2f, kFrame);
    EXPECT_EQ((std::vector<std::string>{"before", "after"}), trace);
}

TEST_F(CoroutinePoolTest, SoftStopOnTheLastStepDoesNotCarryOverToTheNextRoutine) {
    CoroutinePool& p = Make(1);
    auto last = p.StartCoroutine(Steps(trace, "l", 1));
    // The routine ends by itself on the one step the stop allows. A request left set in the slot
    // would cut the next routine off after n1.
    EXPECT_TRUE(p.StopCoroutine(last.CoroutineID));
    engine.RunFrames(2, kFrame);
    p.StartCoroutine(Steps(trace, "n", 3));
    engine.RunFrames(4, kFrame);
    EXPECT_EQ((std::vector<std::string>{"l1", "n1", "n2", "n3"}), trace);
}

TEST_F(CoroutinePoolTest, IdentifiersWrapPastTheLargestValueToTheSmallestPlusOne) {
    CoroutinePool& p = Make(4);
    p.SetNextCoroutineIDForTesting(kMax - 2);
    EXPECT_EQ(p.StartCoroutine(Steps(trace, "a", 1)).CoroutineID, kMax - 2);
    EXPECT_EQ(p.StartCoroutine(Steps(trace, "b", 1)).CoroutineID, kMax - 1);
    // The largest value is never handed out, and after the wrap the smallest is skipped too: from
    // the largest minus 1 the sequence goes on at the smallest plus 1.
    EXPECT_EQ(p.StartCoroutine(Steps(trace, "c", 1)).CoroutineID, kMin + 1);
    EXPECT_EQ(p.NextCoroutineID(), kMin + 2);
}

TEST_F(CoroutinePoolTest, UninitialisedPoolRefusesWithOneLine) {
    pool = CoroutineHelper::Factory().CreateCoroutinePool(2, 5);
    EXPECT_FALSE(pool->IsInitialized());
    EXPECT_EQ(pool->PoolSize(), 2);
    auto r = pool->StartCoroutine(Steps(trace, "x", 1));
    // The refusal returns a fixed identifier, and the routine is dropped, not queued, so a later
    // initialisation does not start it.
    EXPECT_EQ(r.CoroutineID, CoroutinePool::kRefusedCoroutineID);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(pool->CoroutineWaitQueueCount(), 0);
    pool->Initialization();
    EXPECT_EQ(pool->StartCoroutine(Steps(trace, "y", 1)).CoroutineID, kMin)
        << "the refusal used no identifier";
}

TEST_F(CoroutinePoolTest, CustomCreatorAndTerminatorCarryTheRunners) {
    int started = 0, stopped = 0;
    GameObject* host = GameObject::Create("host");
    auto* runner = host->AddComponent<CoroutineRunner>();
    pool = CoroutineHelper::Factory().CreateCoroutinePool(2);
    // The pool starts and stops its runners through these two callables: two starts here, one stop
    // and one start for the hard stop, and two stops on destruction, 3 of each in total.
    pool->Initialization(
        [&](std::unique_ptr<IRoutine> r) {
            ++started;
            return runner->StartCoroutine(std::move(r));
        },
        [&](const RoutineHandle& h) {
            ++stopped;
            runner->StopCoroutine(h);
        });
    EXPECT_EQ(started, 2);
    auto id = pool->StartCoroutine(Forever(trace, "z")).CoroutineID;
    engine.RunFrame(kFrame);
    pool->ImmediateStopCoroutine(id);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(started, 3);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount)
        << "custom runners are not the helper's";
    pool.reset();  // its callables refer to this test's locals
    EXPECT_EQ(stopped, 3);
}

TEST_F(CoroutinePoolTest, RoutineThatHardStopsItselfMidStepIsSafe) {
    CoroutinePool& p = Make(1);
    int64_t self = 0;
    auto stopper = [](CoroutinePool& pool, int64_t& id, std::vector<std::string>& l) -> Routine {
        l.push_back("s1");
        // The stop arrives while this very step is on the call stack. The step may run on to its
        // yield, but the routine must not be resumed after it.
        pool.ImmediateStopCoroutine(id);
        co_yield nullptr;
        l.push_back("s2");
    };
    // The routine takes the identifier by reference because it is known only once the start
    // returns. That works because the first step waits for the next frame, when the variable has
    // been set.
    self = p.StartCoroutine(stopper(p, self, trace)).CoroutineID;
    engine.RunFrames(3, kFrame);
    EXPECT_EQ((std::vector<std::string>{"s1"}), trace);
    EXPECT_TRUE(p.Slots()[0].Task->IsIdle());
}

TEST_F(CoroutinePoolTest, DestroyingThePoolEndsItsRunners) {
    CoroutinePool& p = Make(3);
    p.StartCoroutine(Forever(trace, "f"));
    engine.RunFrame(kFrame);
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount + 3);
    pool.reset();
    // Checked without a frame in between: the destructor itself ends the three runners, idle ones
    // included.
    EXPECT_EQ(CoroutineHelper::CoroutineCount(), baseCount);
    size_t steps = trace.size();
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(trace.size(), steps);
}

}  // namespace
}  // namespace crowdrun
