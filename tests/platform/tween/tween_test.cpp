/*
 * Drives tweens through a simulated engine clock and checks the values they write, their callbacks
 * and their lifetime. Most tests create a tween with a DO helper, chain its settings, step time
 * with Advance or RunFrame, then compare the moved transform or plain float with a value worked
 * out by hand. The fixture shares one object, its transform and one float between the tests'
 * tweens. Settings go in before time moves, because a tween reads its start value at its first
 * step after the delay. Two tests at the end work without the fixture, to cover a missing engine
 * and a handle that outlives its engine.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/tween/tween_system.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// Absolute tolerance for values that went through float time steps. Checks that add up many steps
// or use larger values pass a wider one, and exact landings use EXPECT_EQ instead.
constexpr float kTol = 1e-4f;

// Compares per axis, so a failure names the axis that is off.
void ExpectVec(Vec3 actual, Vec3 expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

class TweenTest : public EngineTest {
protected:
    TweenSystem& tweens() { return engine.System<TweenSystem>(); }

    // Declared before t, which is bound through this pointer; members are initialised in
    // declaration order.
    GameObject* go = GameObject::Create("mover");
    Transform& t = go->transform();
    float value = 0;
    // Tweens the fixture's own float with no target set. Both lambdas capture this, so such a
    // tween must not be stepped after the fixture is gone.
    TweenHandle Value(float end, float duration) {
        return DOTo([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};

// [SECTION] Timing and easing

TEST_F(TweenTest, WorldMoveUsesOutQuadByDefaultAndLandsExactly) {
    // World position under a moved and scaled parent, as a flying coin would be.
    GameObject* parent = GameObject::Create("parent");
    // With this parent, world and local coordinates differ, so a tween that wrote local values
    // would miss the world positions checked below.
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    t.SetParent(&parent->transform(), false);
    t.SetPosition({1, 2, 3});
    int completed = 0;
    auto tw = DOMove(t, {1, 30, 3}, 0.5f)->OnComplete([&] { ++completed; });
    EXPECT_EQ(tw->ease(), Ease::OutQuad);

    engine.Advance(0.25f);
    // Halfway through, OutQuad gives 1 - (1 - 0.5)² = 0.75, so y is 2 + 28 × 0.75 = 23.
    ExpectVec(t.position(), {1, 2 + 28 * 0.75f, 3});
    EXPECT_NEAR(tw->Elapsed(), 0.25f, kTol);
    EXPECT_TRUE(tw->IsActive());
    EXPECT_EQ(completed, 0);

    engine.Advance(0.25f);
    ExpectVec(t.position(), {1, 30, 3});
    EXPECT_FALSE(tw->IsActive());
    EXPECT_EQ(completed, 1);
    // Time past the end must not fire the completion again, and the finished tween must have left
    // the system's count.
    engine.Advance(0.5f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, ValuesFollowTheEasingAtExactTimes) {
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::InOutCubic, Ease::OutBack, Ease::InExpo}) {
        SCOPED_TRACE(EaseName(e));
        value = 2;
        auto tw = Value(12, 1.0f)->SetEase(e);
        for (float at : {0.2f, 0.5f, 0.9f}) {
            // Steps by the difference to reach absolute times: 0.2, then 0.3 more, then 0.4 more.
            // Subtracting Elapsed keeps rounding from piling up between the samples.
            engine.Advance(at - tw->Elapsed());
            EXPECT_NEAR(value, 2 + 10 * Evaluate(e, at), 1e-3f);
        }
        engine.Advance(0.1f);
        // Exact on purpose: whatever the curve, the last step has to land on the end value itself
        // and not on a rounded neighbour of it.
        EXPECT_EQ(value, 12.0f);
    }
}

TEST_F(TweenTest, SingleAxisAndLocalHelpersKeepTheOtherAxes) {
    t.SetPosition({1, 2, 3});
    // Two tweens run on one transform at once. If either wrote a whole vector from its own start,
    // it would undo the other's axis. The object has no parent, so world and local axes agree
    // here.
    DOMoveX(t, 5, 1.0f)->SetEase(Ease::Linear);
    DOLocalMoveZ(t, -3, 1.0f)->SetEase(Ease::Linear);
    engine.Advance(0.5f);
    // Halfway, x goes from 1 to 5 and stands at 3, while z goes from 3 to -3 and stands at 0.
    ExpectVec(t.position(), {3, 2, 0});
    engine.Advance(0.5f);
    ExpectVec(t.position(), {5, 2, -3});

    DOScale(t, 3.0f, 1.0f)->SetEase(Ease::Linear);
    engine.Advance(0.5f);
    // The single number is applied to the three axes: from scale 1 to 3, half the way is 2.
    ExpectVec(t.localScale(), {2, 2, 2});
}

TEST_F(TweenTest, StartIsReadWhenTheDelayEnds) {
    t.SetLocalPosition({0, 0, 0});
    auto tw = DOLocalMove(t, {4, 0, 0}, 1.0f)->SetDelay(0.5f)->SetEase(Ease::Linear);
    engine.Advance(0.25f);
    t.SetLocalPosition({2, 0, 0});  // moved by someone else during the delay
    engine.Advance(0.25f);
    // The delay has just run out, so the tween takes 2 as its start and must not pull the object
    // back to 0, where it stood at creation.
    ExpectVec(t.localPosition(), {2, 0, 0});
    // Elapsed leaves the delay out: 0.5 s have passed, yet it still reads 0.
    EXPECT_NEAR(tw->Elapsed(), 0.0f, kTol);
    engine.Advance(0.5f);
    // Half of the way from 2 to 4. A start captured at creation would give 2 here instead of 3.
    ExpectVec(t.localPosition(), {3, 0, 0});
    EXPECT_NEAR(tw->Elapsed(), 0.5f, kTol);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStartAtFirstStep) {
    t.SetLocalPosition({1, 0, 0});
    // The vector is an offset here, added to the start position once that is read. The move to x =
    // 5 on the next line comes before the first step, so the end is {5, 2, 0} and not {1, 2, 0}.
    auto tw = DOLocalMove(t, {0, 2, 0}, 1.0f)->SetRelative()->SetDelay(0.2f)->SetEase(Ease::Linear);
    t.SetLocalPosition({5, 0, 0});
    // 0.2 s of delay plus half of the duration, hence y = 1.
    engine.Advance(0.7f);
    ExpectVec(t.localPosition(), {5, 1, 0});
    engine.Advance(0.5f);
    ExpectVec(t.localPosition(), {5, 2, 0});
    EXPECT_FALSE(tw->IsActive());
}

// Spawns a coin mid-frame that flies up and is destroyed after the tween's duration.
class Spawner : public Behaviour {
    CROWDRUN_COMPONENT(Spawner)
public:
    Ref<GameObject> coin;
    bool arrived = false;
    Vec3 at;
    void OnUpdate() override {
        // Keeps it to one coin; without this guard each update would spawn another.
        if (coin.WasSet()) return;
        GameObject* c = GameObject::Create("coin");
        coin = c;
        // The callback reads the coin through a raw pointer, so it depends on the tween completing
        // while the coin still exists. That order is what the test using this class checks.
        DOMove(c->transform(), {0, 30, 0}, 0.5f)->OnComplete([this, c] {
            arrived = true;
            at = c->transform().position();
        });
        // Same length as the tween on purpose, so that arrival and destruction fall due together.
        Destroy(c, 0.5f);
    }
};

// Carries a plain float for a fade that works through lambdas, to be named as the tween's target
// by hand.
class Faded : public Behaviour {
    CROWDRUN_COMPONENT(Faded)
public:
    float alpha = 1;
};

class MakesTweenInUpdate : public Behaviour {
    CROWDRUN_COMPONENT(MakesTweenInUpdate)
public:
    TweenHandle made;
    void OnUpdate() override {
        // The handle doubles as a guard: it is empty until the first update, so one tween is made.
        if (!made) made = DOLocalMoveX(transform(), 10, 1.0f)->SetEase(Ease::Linear);
    }
};

TEST_F(TweenTest, TweenMadeDuringAFrameStartsInTheNextOne) {
    auto* maker = go->AddComponent<MakesTweenInUpdate>();
    engine.RunFrame(0.1f);
    ASSERT_TRUE(maker->made);
    // The tween was created inside this frame's update, so the frame's 0.1 s must not count for
    // it; otherwise x would already be 1.
    EXPECT_EQ(t.localPosition().x, 0.0f);
    EXPECT_EQ(maker->made->Elapsed(), 0.0f);
    engine.RunFrame(0.1f);
    // One frame of 0.1 s out of 1 s, on the way from 0 to 10.
    EXPECT_NEAR(t.localPosition().x, 1.0f, kTol);
}

TEST_F(TweenTest, CoinReachesItsTargetBeforeItsTimedDestroy) {
    // A coin made mid-frame, with a tween and a destroy of the same length.
    auto* spawner = go->AddComponent<Spawner>();
    engine.RunFrame(0.1f);
    // Runs until the coin is gone, with a cap of 20 frames so that a coin which is never destroyed
    // fails the test instead of hanging it.
    for (int i = 0; i < 20 && spawner->coin; ++i) {
        // Checked while the coin still exists. Together with the checks after the loop it means
        // that arrival and destruction happen within the same frame, with arrival first.
        EXPECT_FALSE(spawner->arrived);
        engine.RunFrame(0.1f);
    }
    EXPECT_FALSE(spawner->coin);
    EXPECT_TRUE(spawner->arrived);
    ExpectVec(spawner->at, {0, 30, 0});
}

TEST_F(TweenTest, UnscaledTweensRunAtTimeScaleZero) {
    float scaled = 0;
    auto a =
        DOTo([&] { return scaled; }, [&](float v) { scaled = v; }, 1, 1.0f)->SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on unscaled time, while the other one follows the time
    // scale.
    auto b = Value(1, 1.0f)->SetEase(Ease::Linear)->SetUpdate(true);
    Time::SetTimeScale(0);
    engine.Advance(0.5f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(value, 0.5f, kTol);
    Time::SetTimeScale(2);
    engine.Advance(0.25f);
    // The scaled tween stood still for 0.5 s, then gained 0.25 × 2 = 0.5. The unscaled one gained
    // 0.5 + 0.25 = 0.75, whatever the scale.
    EXPECT_NEAR(scaled, 0.5f, kTol);
    EXPECT_NEAR(value, 0.75f, kTol);
}

TEST_F(TweenTest, ZeroOrNegativeDurationJumpsToTheEndOnce) {
    // NaN belongs with zero and negative here: it fails every ordered comparison, so a plain
    // "duration <= 0" test would let it through.
    for (float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(duration);
        // Endless loops of no length could spin forever, so even with -1 the tween has to jump to
        // the end, complete once and stop.
        for (int loops : {1, -1}) {
            value = 3;
            int completed = 0;
            auto tw = Value(7, duration)->SetLoops(loops)->OnComplete([&] { ++completed; });
            engine.RunFrame(1.0f / 60);
            EXPECT_EQ(value, 7.0f);
            EXPECT_EQ(completed, 1);
            EXPECT_FALSE(tw->IsActive());
            engine.RunFrames(3);
            EXPECT_EQ(completed, 1);
        }
    }
}

// [SECTION] Loops

TEST_F(TweenTest, FiniteLoops) {
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        // Time of the check in the middle of the run. Its whole part is also the number of loops
        // expected to be finished by then.
        float at;
        float expectedAt;
        float expectedEnd;
    };
    // From 0 to 10 in 1 s, linear.
    const Case cases[] = {
        {"restart", LoopType::Restart, 3, 1.25f, 2.5f, 10},
        {"yoyo there and back", LoopType::Yoyo, 2, 1.25f, 7.5f, 0},
        {"yoyo odd count", LoopType::Yoyo, 3, 2.25f, 2.5f, 10},
        {"incremental", LoopType::Incremental, 2, 1.5f, 15, 20},
    };
    // Worked values: yoyo at 1.25 s is a quarter into the way back, so 10 - 2.5 = 7.5. Yoyo at
    // 2.25 s is on its third pass, forwards again, so 2.5. Incremental at 1.5 s starts its second
    // pass from 10 and has added 5, so 15.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0;
        int completed = 0;
        auto tw =
            Value(10, 1.0f)->SetEase(Ease::Linear)->SetLoops(c.loops, c.type)->OnComplete([&] {
                ++completed;
            });
        engine.Advance(c.at);
        EXPECT_NEAR(value, c.expectedAt, 1e-3f);
        EXPECT_EQ(completed, 0);
        EXPECT_EQ(tw->CompletedLoops(), static_cast<int>(c.at));
        // Advances by what is left, since loops of 1 s make the total length equal to the loop
        // count.
        engine.Advance(static_cast<float>(c.loops) - c.at);
        EXPECT_NEAR(value, c.expectedEnd, 1e-4f);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(tw->CompletedLoops(), c.loops);
        // Elapsed runs on across loops and does not restart with each one.
        EXPECT_NEAR(tw->Elapsed(), static_cast<float>(c.loops), kTol);
    }
}

TEST_F(TweenTest, YoyoEasesTheWayBackInReverse) {
    auto tw = Value(1, 1.0f)->SetEase(Ease::OutQuad)->SetLoops(2, LoopType::Yoyo);
    engine.Advance(1.25f);
    // At 1.25 s the way back is a quarter done, which mirrors to 0.75 on the way out: 1 - 0.25² =
    // 0.9375. Easing the return as a fresh OutQuad from 1 to 0 would give 0.5625 instead.
    EXPECT_NEAR(value, Evaluate(Ease::OutQuad, 0.75f), 1e-3f);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    bool completed = false;
    auto restart =
        Value(10, 1.0f)->SetEase(Ease::Linear)->SetLoops(-1)->OnComplete([&] { completed = true; });
    float back = 0;
    auto yoyo = DOTo([&] { return back; }, [&](float v) { back = v; }, 10, 1.0f)
                    ->SetEase(Ease::Linear)
                    ->SetLoops(-5, LoopType::Yoyo);
    // A negative count other than -1 is stored as -1, so callers can test for a single value.
    EXPECT_EQ(yoyo->Loops(), -1);
    engine.Advance(20.25f, 0.1f);
    // After 20.25 s twenty loops are done. That number is even, so the yoyo runs forwards and
    // matches the restarting tween at 2.5; one second later it is on its way back at 7.5.
    EXPECT_NEAR(value, 2.5f, 2e-3f);
    EXPECT_NEAR(back, 2.5f, 2e-3f);
    engine.Advance(1.0f, 0.1f);
    EXPECT_NEAR(back, 7.5f, 2e-3f);
    EXPECT_TRUE(restart->IsActive());
    EXPECT_FALSE(completed);
    EXPECT_EQ(restart->CompletedLoops(), 21);
}

// [SECTION] Kill, pause, targets

TEST_F(TweenTest, KillStopsWhereItStands) {
    int completed = 0;
    auto tw = Value(10, 1.0f)->SetEase(Ease::Linear)->OnComplete([&] { ++completed; });
    engine.Advance(0.25f);
    tw->Kill();
    EXPECT_FALSE(tw->IsActive());
    EXPECT_FALSE(tw->IsPlaying());
    engine.Advance(1.0f);
    EXPECT_NEAR(value, 2.5f, 1e-3f);
    EXPECT_EQ(completed, 0);
    tw->Kill(true);  // already dead: nothing
    EXPECT_NEAR(value, 2.5f, 1e-3f);
    EXPECT_EQ(completed, 0);
}

// Completing by hand must give the value the tween would have ended on, which depends on the loop
// type: two yoyo passes return to 0, three incremental ones add up to 30. An endless tween has no
// last loop, so it finishes the one it is in; at 1.3 s that is a way back, ending at 0.
TEST_F(TweenTest, KillWithCompleteJumpsToTheFinalValue) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float runFor;
        float expected;
    };
    const Case cases[] = {
        {"once", 1, LoopType::Restart, 0.3f, 10},
        {"yoyo twice ends at start", 2, LoopType::Yoyo, 0.3f, 0},
        {"incremental three times", 3, LoopType::Incremental, 0.3f, 30},
        {"endless yoyo on the way back", -1, LoopType::Yoyo, 1.3f, 0},
        {"before its first step", 1, LoopType::Restart, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0;
        int completed = 0;
        auto tw = Value(10, 1.0f)->SetLoops(c.loops, c.type)->OnComplete([&] { ++completed; });
        // Skipped for the last case, so that Kill meets a tween that has not yet read its start
        // value.
        if (c.runFor > 0) engine.Advance(c.runFor);
        tw->Kill(true);
        EXPECT_NEAR(value, c.expected, 1e-4f);
        EXPECT_EQ(completed, 1);
        engine.Advance(0.5f);
        EXPECT_NEAR(value, c.expected, 1e-4f);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, PauseHoldsTimeAndPlayResumes) {
    auto tw = Value(10, 1.0f)->SetEase(Ease::Linear)->SetDelay(0.1f);
    // 0.1 s of delay plus 0.25 s of play, which gives 2.5. The paused second below adds nothing,
    // and the next 0.25 s after Play lead to 5.
    engine.Advance(0.35f);
    tw->Pause();
    EXPECT_TRUE(tw->IsActive());
    EXPECT_FALSE(tw->IsPlaying());
    engine.Advance(1.0f);
    EXPECT_NEAR(value, 2.5f, 1e-3f);
    tw->Play();
    engine.Advance(0.25f);
    EXPECT_NEAR(value, 5.0f, 1e-3f);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenSilently) {
    int completed = 0, updates = 0;
    auto move =
        DOMove(t, {10, 0, 0}, 1.0f)->OnComplete([&] { ++completed; })->OnUpdate([&] { ++updates; });
    GameObject* other = GameObject::Create("panel");
    auto* faded = other->AddComponent<Faded>();
    // The lambdas hide from the tween which object they touch, so the component is named through
    // SetTarget. Without it the tween could not tell that the object has died.
    auto fade =
        DOFade([faded] { return faded->alpha; }, [faded](float a) { faded->alpha = a; }, 0, 1.0f)
            ->SetTarget(faded)
            ->OnComplete([&] { ++completed; });
    engine.Advance(0.25f);
    int updatesBefore = updates;
    Destroy(go);
    Destroy(other);
    engine.Advance(1.0f);  // ASan would catch a write through the dead target
    EXPECT_FALSE(move->IsActive());
    EXPECT_FALSE(fade->IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(updates, updatesBefore + 1);  // the frame in which Destroy was called still steps
    EXPECT_EQ(move->Target(), nullptr);
    // Completing by hand is no way round the rule: with the target gone there is nothing to write
    // to, and OnComplete must stay silent.
    move->Kill(true);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, SystemKillsByTargetAndAll) {
    GameObject* other = GameObject::Create("other");
    auto byTransform = DOMove(t, {1, 0, 0}, 1.0f);
    auto rotate = DOLocalRotate(t, {0, 90, 0}, 1.0f);
    auto elsewhere = DOMove(other->transform(), {1, 0, 0}, 1.0f);
    auto free = Value(1, 1.0f);
    EXPECT_EQ(tweens().ActiveCount(), 4u);

    EXPECT_EQ(tweens().Kill(go), 2);  // the object finds its transform's tweens
    EXPECT_FALSE(byTransform->IsActive());
    EXPECT_FALSE(rotate->IsActive());
    EXPECT_TRUE(elsewhere->IsActive());
    // With the second argument true, the killed tween jumps to its end, which is why the position
    // below is already {1, 0, 0}.
    EXPECT_EQ(tweens().Kill(&other->transform(), true), 1);
    ExpectVec(other->transform().position(), {1, 0, 0});
    // The free tween has no target either, yet a null argument must not match it. It remains as
    // the one active tween.
    EXPECT_EQ(tweens().Kill(nullptr), 0);
    EXPECT_EQ(tweens().ActiveCount(), 1u);

    tweens().KillAll();
    EXPECT_FALSE(free->IsActive());
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

// [SECTION] Callbacks

TEST_F(TweenTest, KillingFromCallbacksIsSafe) {
    float a = 0, b = 0;
    TweenHandle second;
    int secondCompleted = 0;
    // Its completion kills a neighbour and then everything else while the system is in the middle
    // of stepping its tweens, so the list must bear being changed at that moment.
    auto first = DOTo([&] { return a; }, [&](float v) { a = v; }, 1, 0.5f)->OnComplete([&] {
        second->Kill();
        tweens().KillAll();
    });
    second = DOTo([&] { return b; }, [&](float v) { b = v; }, 1, 2.0f)->OnComplete([&] {
        ++secondCompleted;
    });
    auto selfKiller = Value(1, 2.0f);
    // Attached after creation because the lambda needs the handle, which it captures by reference.
    selfKiller->OnUpdate([&] { selfKiller->Kill(true); });  // completes itself once
    int selfCompleted = 0;
    selfKiller->OnComplete([&] { ++selfCompleted; });

    engine.Advance(0.5f);
    float bAtKill = b;
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(selfCompleted, 1);
    engine.Advance(1.0f);
    // The neighbour keeps the value it had when it was killed, though its 2 s were not over and
    // more time has passed.
    EXPECT_EQ(b, bAtKill);
    EXPECT_EQ(secondCompleted, 0);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, TweenMadeInACallbackStartsNextStep) {
    TweenHandle chained;
    Value(1, 0.5f)->SetEase(Ease::Linear)->OnComplete([&] {
        chained = Value(0, 0.5f)->SetEase(Ease::Linear);
    });
    engine.Advance(0.5f);
    ASSERT_TRUE(chained);
    EXPECT_EQ(value, 1.0f);
    // The step that completes the first tween must not also advance the one made in its callback.
    EXPECT_EQ(chained->Elapsed(), 0.0f);
    engine.Advance(0.25f);
    // The chained tween reads its start as 1, where the first one landed, and is halfway back to
    // 0.
    EXPECT_NEAR(value, 0.5f, kTol);
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndOthersRunOn) {
    Log::SetConsoleEnabled(false);
    float other = 0;
    Value(1, 0.1f)->OnComplete([] { throw std::runtime_error("boom"); });
    // Ends at the same time as the throwing tween and was added after it, so an exception that
    // escaped would leave this one unfinished.
    DOTo([&] { return other; }, [&](float v) { other = v; }, 1, 0.1f);
    engine.Advance(0.2f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
    EXPECT_EQ(other, 1.0f);
}

TEST_F(TweenTest, ReplacingOnUpdateFromInsideItTakesEffectNextStep) {
    int first = 0, second = 0;
    auto tw = Value(1, 1.0f);
    tw->OnUpdate([&] {
        ++first;
        // Replaces the callback while it is running. The old closure must stay alive until it
        // returns, since it still uses its captures.
        tw->OnUpdate([&] { ++second; });
    });
    engine.RunFrames(3);
    EXPECT_EQ(first, 1);
    // Frame 1 runs the old callback, frames 2 and 3 the new one.
    EXPECT_EQ(second, 2);
}

// [SECTION] Generic values

TEST_F(TweenTest, Vec2AndFadeGoThroughDOTo) {
    Vec2 anchored{-15, 4};
    auto slide = DOTo([&] { return anchored; }, [&](Vec2 v) { anchored = v; }, Vec2{200, 4}, 0.5f);
    float alpha = 0.5f;
    // Records the peak over every write, because an overshoot in the middle would not show in the
    // final value.
    float highest = 0;
    DOFade([&] { return alpha; },
           [&](float a) {
               alpha = a;
               highest = std::max(highest, a);
           },
           1, 0.5f)
        ->SetEase(Ease::OutBack);
    engine.Advance(0.25f);
    // The default OutQuad is at 0.75 after half the time: -15 + 161.25 = 146.25.
    EXPECT_NEAR(anchored.x, -15 + 215 * 0.75f, 1e-3f);
    EXPECT_EQ(anchored.y, 4.0f);
    engine.Advance(0.25f);
    EXPECT_EQ(anchored.x, 200.0f);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_LE(highest, 1.0f);  // OutBack overshoots, an alpha may not
    EXPECT_FALSE(slide->IsActive());
}

// Uses plain TEST, so no engine exists. The caller still gets a handle that can be asked
// questions, just one that is not active.
TEST(TweenWithoutEngine, LogsAndDoesNotPlay) {
    CapturingLogSink log;
    Log::SetConsoleEnabled(false);
    float v = 0;
    auto tw = DOTo([&] { return v; }, [&](float x) { v = x; }, 1, 1.0f);
    Log::SetConsoleEnabled(true);
    EXPECT_FALSE(tw->IsActive());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no engine"));
}

TEST(TweenShutdown, HandlesOutliveTheEngineAndDeadTweensDoNotRun) {
    TweenHandle kept;
    float v = 0;
    {
        // The inner scope destroys the engine while both tweens are half done. The handle and the
        // float are declared outside it, so they survive.
        Engine engine;
        GameObject* go = GameObject::Create("x");
        kept = DOMove(go->transform(), {1, 1, 1}, 1.0f);
        DOTo([&] { return v; }, [&](float x) { v = x; }, 1, 1.0f);
        engine.Advance(0.5f);
    }
    EXPECT_FALSE(kept->IsActive());
    kept->Kill(true);  // its transform is gone: must not touch it
    EXPECT_EQ(kept->Target(), nullptr);
}

}  // namespace
}  // namespace crowdrun
