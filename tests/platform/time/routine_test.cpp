/*
 * Drives routines, calls invoked by name and messages from other threads through an engine whose
 * frames are fed by hand, and checks on which frame each effect shows. The coroutines write into
 * vectors owned by the test body, so the contents of a vector after a given frame tell how far its
 * routine has got. Host owns the routines and carries the methods that are reached by name. Most
 * checks come in pairs, one just before the effect is due and one just after.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

class Host : public Behaviour {
    CROWDRUN_COMPONENT(Host)
public:
    int calls = 0;
    std::string lastText;
    void Ping() { ++calls; }
    void Say(const std::string& t) { lastText = t; }
    // Invoke and SendMessage find methods by the strings given here. A name that is not added,
    // such as "Nope" or "Missing" below, counts as unknown.
    void DeclareMethods(MethodTable& t) override {
        t.Add<&Host::Ping>("Ping");
        t.Add<&Host::Say>("Say");
    }
};

// The coroutine keeps the reference, not a copy, so the vector must live for as long as the
// routine can still be stepped.
Routine Steps(std::vector<int>& log) {
    log.push_back(1);
    co_yield nullptr;
    log.push_back(2);
    co_yield nullptr;
    log.push_back(3);
}

Routine Inner(std::vector<int>& log) {
    log.push_back(10);
    co_yield nullptr;
    log.push_back(11);
}

// Yielding another routine runs its first step at once, so the order over two steps is 0, 10 and
// then 11, 1.
Routine Outer(std::vector<int>& log) {
    log.push_back(0);
    co_yield Inner(log);
    log.push_back(1);
}

// Both kinds of wait record the unscaled time, which goes on at time scale 0. The entry is added
// on the step that ends the wait.
Routine Waits(std::vector<float>& at, bool realtime, float seconds) {
    if (realtime)
        co_yield WaitForSecondsRealtime(seconds);
    else
        co_yield WaitForSeconds(seconds);
    at.push_back(Time::unscaledTime());
}

class RoutineTest : public EngineTest {
protected:
    // The base class is built before this member, so the engine already exists when the object is
    // created. Each test gets a fresh fixture and therefore a fresh host.
    Host* host = GameObject::Create("host")->AddComponent<Host>();
};

TEST_F(RoutineTest, FirstStepAtOnceThenOncePerFrame) {
    std::vector<int> log;
    auto h = host->StartCoroutine(std::make_unique<Routine>(Steps(log)));
    // The first step runs inside StartCoroutine, before any frame.
    EXPECT_EQ(log, (std::vector<int>{1}));
    engine.RunFrame(0.016f);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    engine.RunFrame(0.016f);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, InnerRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    std::vector<int> log;
    host->StartCoroutine(std::make_unique<Routine>(Outer(log)));
    EXPECT_EQ(log, (std::vector<int>{0, 10}));
    engine.RunFrame(0.016f);
    // The inner one finishes and the outer continues in the same step.
    EXPECT_EQ(log, (std::vector<int>{0, 10, 11, 1}));
}

TEST_F(RoutineTest, StoppedRoutineNeverStepsAgain) {
    std::vector<int> log;
    auto h = host->StartCoroutine(std::make_unique<Routine>(Steps(log)));
    host->StopCoroutine(h);
    engine.RunFrames(3);
    EXPECT_EQ(log, (std::vector<int>{1}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, RoutinesEndWithTheirObject) {
    std::vector<int> log;
    auto h = host->StartCoroutine(std::make_unique<Routine>(Steps(log)));
    // Destruction is deferred: the first of the three frames still logs 2, and the object is gone
    // before the second could log 3.
    Destroy(&host->gameObject());
    engine.RunFrames(3);
    EXPECT_EQ(log, (std::vector<int>{1, 2})) << "the frame of Destroy still steps it";
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, DeactivationStopsRoutines) {
    std::vector<int> log;
    auto h = host->StartCoroutine(std::make_unique<Routine>(Steps(log)));
    host->gameObject().SetActive(false);
    // Switching the object back on before any frame does not revive the routine, so 2 is never
    // logged.
    host->gameObject().SetActive(true);
    engine.RunFrames(3);
    EXPECT_EQ(log, (std::vector<int>{1}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, ScaledWaitStandsStillAtTimeScaleZeroWhileRealtimeRuns) {
    std::vector<float> scaled, real;
    host->StartCoroutine(std::make_unique<Routine>(Waits(scaled, false, 1.0f)));
    host->StartCoroutine(std::make_unique<Routine>(Waits(real, true, 1.0f)));
    Time::SetTimeScale(0);
    engine.Advance(2.0f, 0.1f);
    EXPECT_TRUE(scaled.empty());
    ASSERT_EQ(real.size(), 1u);
    // The wait ends at the first step where elapsed > 1.0.
    EXPECT_NEAR(real[0], 1.1f, 1e-4);
    Time::SetTimeScale(1);
    // The scaled wait gained nothing during the two seconds at scale 0, so it needs its full
    // second now. The extra 0.05 s carries it past the end.
    engine.Advance(1.05f, 0.1f);
    EXPECT_EQ(scaled.size(), 1u);
}

TEST_F(RoutineTest, WaitOfZeroEndsOnTheNextFrameNotAtOnce) {
    std::vector<float> at;
    host->StartCoroutine(std::make_unique<Routine>(Waits(at, false, 0.0f)));
    EXPECT_TRUE(at.empty());
    engine.RunFrame(0.016f);
    EXPECT_EQ(at.size(), 1u);
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefused) {
    // Not called log, because that would hide the fixture's log, which is read at the end.
    std::vector<int> steps;
    host->gameObject().SetActive(false);
    auto h = host->StartCoroutine(std::make_unique<Routine>(Steps(steps)));
    // A refused start gives an empty handle, and not even the first step of the body runs.
    EXPECT_FALSE(h);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "routine not started"));
}

TEST_F(RoutineTest, InvokeFiresAtItsTimeNotBefore) {
    host->Invoke("Ping", 0.4f);
    engine.Advance(0.2f, 0.1f);
    EXPECT_EQ(host->calls, 0);
    engine.Advance(0.2f, 0.1f);
    EXPECT_EQ(host->calls, 1);
    engine.Advance(1.0f);
    EXPECT_EQ(host->calls, 1);
}

TEST_F(RoutineTest, EachInvokeSchedulesItsOwnAndTheyDieWithTheBehaviour) {
    host->Invoke("Ping", 0.4f);
    engine.Advance(0.1f, 0.1f);
    host->Invoke("Ping", 0.4f);
    EXPECT_TRUE(host->IsInvoking("Ping"));
    // The calls fall due at 0.4 s and 0.5 s. This stops at 0.45 s, between them, and the next
    // advance reaches 0.55 s.
    engine.Advance(0.35f, 0.05f);
    EXPECT_EQ(host->calls, 1);
    engine.Advance(0.1f, 0.05f);
    EXPECT_EQ(host->calls, 2);

    host->Invoke("Ping", 0.4f);
    // host is a plain pointer and must not be read once its object is gone, so the Ref is what
    // shows the end of the behaviour.
    Ref<Host> ref(host);
    Destroy(&host->gameObject());
    engine.Advance(1.0f);
    EXPECT_FALSE(ref);
}

TEST_F(RoutineTest, LastInvokeIsOnlyThePendingCallScheduledLastWithTheSameDueTime) {
    Scheduler& s = engine.scheduler();
    Host* other = GameObject::Create("other")->AddComponent<Host>();
    EXPECT_FALSE(s.LastInvokeIs(host, "Ping", 0.4f)) << "nothing scheduled";
    host->Invoke("Ping", 0.4f);
    EXPECT_TRUE(s.LastInvokeIs(host, "Ping", 0.4f));
    EXPECT_FALSE(s.LastInvokeIs(host, "Ping", 0.5f)) << "another due time";
    EXPECT_FALSE(s.LastInvokeIs(host, "Say", 0.4f)) << "another method";
    EXPECT_FALSE(s.LastInvokeIs(other, "Ping", 0.4f)) << "another owner";

    other->Invoke("Ping", 0.4f);
    // The last call is tracked across all owners, and cancelling it does not make the earlier one
    // last again.
    EXPECT_FALSE(s.LastInvokeIs(host, "Ping", 0.4f)) << "a call scheduled after it";
    other->CancelInvoke();
    EXPECT_FALSE(s.LastInvokeIs(host, "Ping", 0.4f)) << "even once that one is cancelled";

    host->Invoke("Ping", 0.4f);
    engine.Advance(0.1f, 0.1f);
    // Due times are compared, not delays: after a frame of 0.1 s, the same delay of 0.4 s points
    // 0.1 s further on than the pending call.
    EXPECT_FALSE(s.LastInvokeIs(host, "Ping", 0.4f)) << "a later frame falls due later";
    host->InvokeRepeating("Ping", 0.4f, 1.0f);
    EXPECT_FALSE(s.LastInvokeIs(host, "Ping", 0.4f)) << "a repeating call is not the same";
    engine.Advance(1.0f, 0.1f);
    EXPECT_FALSE(s.LastInvokeIs(host, "Ping", 0.0f)) << "calls that ran are not pending";
}

TEST_F(RoutineTest, InvokeUsesScaledTime) {
    host->Invoke("Ping", 0.4f);
    // Two unscaled seconds at scale 0 bring the call no closer. Afterwards 0.5 s is enough to pass
    // its 0.4 s.
    Time::SetTimeScale(0);
    engine.Advance(2.0f);
    EXPECT_EQ(host->calls, 0);
    Time::SetTimeScale(1);
    engine.Advance(0.5f);
    EXPECT_EQ(host->calls, 1);
}

TEST_F(RoutineTest, UnknownInvokeNameLogsAndSchedulesNothing) {
    host->Invoke("Nope", 0.1f);
    EXPECT_FALSE(host->IsInvoking("Nope"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no method \"Nope\""));
}

TEST_F(RoutineTest, MessagesFromOutsideReachTheNamedObjectBetweenFrames) {
    host->gameObject().SetName("BrisaReceive");
    std::thread t(
        [] { SendMessageFromOutside("BrisaReceive", "Say", "{\"type\":\"7\",\"msg\":\"1\"}"); });
    // Joining first makes sure the message has been sent, so the empty text shows that delivery
    // waits for a frame.
    t.join();
    EXPECT_EQ(host->lastText, "");
    engine.RunFrame(0.016f);
    EXPECT_EQ(host->lastText, "{\"type\":\"7\",\"msg\":\"1\"}");

    // Hides the fixture's log, so the last check reads this sink.
    CapturingLogSink log;
    SendMessageFromOutside("Nobody", "Say", "x");
    engine.RunFrame(0.016f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Nobody\""));
}

TEST_F(RoutineTest, DispatcherRunsActionsFromOtherThreadsInTheFrame) {
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    // The inner lambda refers to the test's own ran, not to anything on the posting thread, so it
    // stays valid after that thread ends. ran must outlive the frame that runs the actions.
    for (int i = 0; i < 4; ++i) threads.emplace_back([&] { PostToMainThread([&] { ran++; }); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ran.load(), 0);
    engine.RunFrame(0.016f);
    EXPECT_EQ(ran.load(), 4);
}

TEST_F(RoutineTest, SendMessagePassesTextAndReportsMissingReceiver) {
    // Unlike a message from outside, this one is delivered within the call, with no frame in
    // between.
    EXPECT_TRUE(host->gameObject().SendMessage("Say", std::string("hi")));
    EXPECT_EQ(host->lastText, "hi");
    EXPECT_TRUE(host->gameObject().SendMessage("Ping"));
    EXPECT_EQ(host->calls, 1);
    EXPECT_FALSE(host->gameObject().SendMessage("Missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Missing has no receiver"));
}

}  // namespace
}  // namespace crowdrun
