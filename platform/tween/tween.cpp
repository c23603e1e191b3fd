/*
 * Plays values from a start to an end over time through getter and setter functions. The factories
 * at the bottom build a tween, tie it to its transform where there is one, and hand it to the
 * engine's TweenSystem. Step then uses up the delay, reads the start value once in Begin, and
 * turns elapsed time into a loop number and a position in that loop, which ApplyAt eases and
 * writes. Kill and Finish both end a tween, and clear the active flag before the completion
 * callback runs. User callbacks may change the tween that calls them, so the order of flags and
 * calls matters throughout.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/guarded_call.h"
#include "platform/scene/transform.h"
#include "platform/tween/tween_system.h"

namespace crowdrun {

namespace {

// Frame deltas summed by Engine::Advance fall short of the requested time by up to 1e-7 s;
// a tween that close to its end has ended.
constexpr double kEndTolerance = 1e-6;

template <class F>
void Guarded(const char* what, F&& f) {
    GuardedCall([what] { return std::string("exception in tween ") + what; }, std::forward<F>(f));
}

template <class V>
class ValueTween : public Tween {
public:
    ValueTween(std::function<V()> getter, std::function<void(V)> setter, V end, float duration)
        : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

protected:
    void Begin() override {
        start_ = getter_();
        // Starting at 3 with an end of 5, an absolute tween changes by 2 and ends at 5, while a
        // relative one changes by 5 and ends at 8.
        change_ = IsRelative() ? end_ : end_ - start_;
        exactEnd_ = IsRelative() ? start_ + end_ : end_;
    }

    void Apply(float k, float loopOffset) override {
        // The ends are written exactly, so a finished tween sits on its end value.
        V v = k == 1.0f ? exactEnd_ : (k == 0.0f ? start_ : start_ + change_ * k);
        // Moves the whole range on by one change per finished loop. From 0 to 10, halfway through
        // loop 2, this gives 5 + 20 = 25.
        if (loopOffset != 0.0f) v = v + change_ * loopOffset;
        setter_(v);
    }

    void Release() override {
        Tween::Release();
        // Frees whatever the two functions captured. Begin and Apply must not run after this, as
        // they would call empty functions.
        getter_ = nullptr;
        setter_ = nullptr;
    }

    std::function<V()> getter_;
    std::function<void(V)> setter_;
    V end_;
    V start_{};
    V change_{};
    V exactEnd_{};
};

// Interpolates Euler angles axis by axis. The modes differ in how the change is derived: one keeps
// the full difference, so a turn may exceed a full circle, and the other passes each axis through
// DeltaAngle.
class RotateTween final : public ValueTween<Vec3> {
public:
    RotateTween(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
                float duration, RotateMode mode)
        : ValueTween(std::move(getter), std::move(setter), end, duration), mode_(mode) {}

protected:
    void Begin() override {
        Vec3 read = getter_();
        if (mode_ == RotateMode::FastBeyond360) {
            // A start read as 350 degrees becomes -10, so an end of 20 turns by 30 instead of back
            // by 330.
            start_ = {Signed(read.x), Signed(read.y), Signed(read.z)};
            change_ = IsRelative() ? end_ : end_ - start_;
        } else {
            start_ = read;
            Vec3 given = IsRelative() ? end_ : end_ - start_;
            change_ = {DeltaAngle(0, given.x), DeltaAngle(0, given.y), DeltaAngle(0, given.z)};
        }
        // Built from the change and not from end_, because the change may have been reduced above.
        // Using end_ could make the last write jump away from the path.
        exactEnd_ = start_ + change_;
    }

private:
    static float Signed(float deg) {
        float a = WrapAngle360(deg);
        return a > 180.0f ? a - 360.0f : a;
    }

    RotateMode mode_;
};

TweenHandle Launch(TweenHandle tween) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error("tween made with no engine running; it will not play");
        // The caller still gets a valid handle, so chained setters work; the tween is just no
        // longer active.
        tween->Kill();
        return tween;
    }
    engine->System<TweenSystem>().Add(tween);
    return tween;
}

template <class V>
TweenHandle MakeValue(std::function<V()> getter, std::function<void(V)> setter, V end,
                      float duration) {
    if (!getter || !setter) {
        Log::Error("DOTo needs both a getter and a setter; the tween will not play");
        auto dead = std::make_shared<ValueTween<V>>([] { return V{}; }, [](V) {}, end, duration);
        dead->Kill();
        return dead;
    }
    return Launch(
        std::make_shared<ValueTween<V>>(std::move(getter), std::move(setter), end, duration));
}

template <class V>
TweenHandle OnTransform(Transform& t, std::function<V()> getter, std::function<void(V)> setter,
                        V end, float duration) {
    auto tween =
        std::make_shared<ValueTween<V>>(std::move(getter), std::move(setter), end, duration);
    // The accessors hold a raw pointer to the transform. Step and Kill check the target before
    // they read or write through it, so a tween built on a transform needs this call.
    tween->SetTarget(&t);
    return Launch(std::move(tween));
}

TweenHandle Rotation(Transform& t, Vec3 endEuler, float duration, RotateMode mode, bool world) {
    Transform* p = &t;
    std::function<Vec3()> get;
    std::function<void(Vec3)> set;
    if (world) {
        get = [p] { return p->eulerAngles(); };
        set = [p](Vec3 e) { p->SetRotation(Quat::Euler(e)); };
    } else {
        get = [p] { return p->localEulerAngles(); };
        set = [p](Vec3 e) { p->SetLocalRotation(Quat::Euler(e)); };
    }
    // The accessors convert between Euler angles and quaternions at this edge, so the tween itself
    // interpolates plain angles, in world or local space as chosen above.
    auto tween =
        std::make_shared<RotateTween>(std::move(get), std::move(set), endEuler, duration, mode);
    tween->SetTarget(&t);
    return Launch(std::move(tween));
}

}  // namespace

// [SECTION] Tween

Tween::Tween(float duration) : duration_(std::isfinite(duration) ? duration : 0.0f) {}

// Like the other setters, returns the tween itself for chaining. shared_from_this requires that
// the tween is already held by a shared pointer.
TweenHandle Tween::SetEase(Ease ease) {
    ease_ = ease;
    return shared_from_this();
}

TweenHandle Tween::SetLoops(int loops, LoopType type) {
    // Zero counts as one loop, and anything below -1 becomes -1, which stands for endless.
    loops_ = loops == 0 ? 1 : (loops < -1 ? -1 : loops);
    loopType_ = type;
    return shared_from_this();
}

TweenHandle Tween::SetRelative(bool relative) {
    // Ignored once started, because Begin has already used the flag to work out the change and the
    // end.
    if (!started_) relative_ = relative;
    return shared_from_this();
}

TweenHandle Tween::SetDelay(float seconds) {
    if (!started_) {
        delay_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
        delayLeft_ = delay_;
    }
    return shared_from_this();
}

TweenHandle Tween::SetUpdate(bool ignoreTimeScale) {
    ignoreTimeScale_ = ignoreTimeScale;
    return shared_from_this();
}

TweenHandle Tween::SetTarget(Object* target) {
    target_.Reset(target);
    return shared_from_this();
}

TweenHandle Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return shared_from_this();
}

TweenHandle Tween::OnUpdate(std::function<void()> callback) {
    // Replacing the callback that is running would destroy it mid-call.
    if (firingUpdate_) {
        pendingUpdate_ = std::move(callback);
        // A separate flag is needed because the new callback may be empty: clearing OnUpdate from
        // inside itself must differ from leaving it alone.
        hasPendingUpdate_ = true;
    } else {
        onUpdate_ = std::move(callback);
    }
    return shared_from_this();
}

void Tween::Kill(bool complete) {
    if (!active_) return;
    // Cleared before anything else runs, so a callback below that calls Kill again returns at
    // once.
    active_ = false;
    if (!complete || !TargetAlive()) return;
    // Completing a tween that is still in its delay must first read its start value, or Apply
    // would work from defaults.
    if (!started_) {
        Begin();
        started_ = true;
    }
    int64_t last = 0;
    if (loops_ > 0) {
        last = loops_ - 1;
        elapsed_ = static_cast<double>(duration_) * loops_;
    } else if (duration_ > 0) {
        // An endless tween completes the loop it is in. With a duration of 2 and 5 seconds
        // elapsed, that is loop 2, and the elapsed time becomes 6.
        last = static_cast<int64_t>(std::floor(elapsed_ / duration_));
        elapsed_ = static_cast<double>(duration_) * static_cast<double>(last + 1);
    }
    ApplyAt(last, 1.0f);
    FireComplete();
}

void Tween::Pause() {
    paused_ = true;
}

void Tween::Play() {
    paused_ = false;
}

float Tween::Elapsed() const {
    // Excludes the delay, which is counted down separately. Endless tweens have no total to cap
    // at.
    if (loops_ > 0 && duration_ > 0)
        return static_cast<float>(std::min(elapsed_, static_cast<double>(duration_) * loops_));
    return static_cast<float>(elapsed_);
}

int Tween::CompletedLoops() const {
    // With no duration there is nothing to divide by: the count is 0 until the tween has started
    // and ended, then its loops, with an endless one counted as 1.
    if (duration_ <= 0) return started_ && !active_ ? std::max(loops_, 1) : 0;
    // The tolerance matches the one in Step: with a duration of 1, an elapsed time of 1.9999995
    // already counts as 2 loops.
    auto done = static_cast<int64_t>(std::floor((elapsed_ + kEndTolerance) / duration_));
    if (loops_ > 0 && done > loops_) done = loops_;
    return static_cast<int>(std::min<int64_t>(done, INT32_MAX));
}

void Tween::Release() {
    onUpdate_ = nullptr;
    pendingUpdate_ = nullptr;
    onComplete_ = nullptr;
}

void Tween::Step(float dt) {
    if (!active_ || paused_) return;
    // Turns negative and NaN deltas into 0. A zero delta does not return early, so it can still
    // start the tween and write its first value.
    if (!(dt > 0.0f)) dt = 0.0f;
    if (!started_) {
        if (delayLeft_ > 0.0f) {
            if (dt < delayLeft_) {
                delayLeft_ -= dt;
                return;
            }
            // Time beyond the delay goes into the tween: with 0.1 left and a delta of 0.25, it
            // starts 0.15 in.
            dt -= delayLeft_;
            delayLeft_ = 0.0f;
        }
        if (!TargetAlive()) {
            active_ = false;
            return;
        }
        // The start value is read only now, after the delay, so changes made to the target in the
        // meantime are respected.
        Begin();
        started_ = true;
    } else if (!TargetAlive()) {
        active_ = false;
        return;
    }
    // Ends on its first step after the delay, and keeps the division below away from zero.
    if (duration_ <= 0.0f) {
        Finish();
        return;
    }
    elapsed_ += dt;
    if (loops_ > 0 && elapsed_ >= static_cast<double>(duration_) * loops_ - kEndTolerance) {
        elapsed_ = static_cast<double>(duration_) * loops_;
        Finish();
        return;
    }
    double cycles = elapsed_ / duration_;
    double loop = std::floor(cycles);
    // With a duration of 2 and 5 seconds elapsed, cycles is 2.5, which gives loop 2 at position
    // 0.5.
    ApplyAt(static_cast<int64_t>(loop), static_cast<float>(cycles - loop));
    FireUpdate();
}

void Tween::ApplyAt(int64_t loop, float u) {
    switch (loopType_) {
        case LoopType::Restart:
            Apply(Evaluate(ease_, u), 0.0f);
            break;
        case LoopType::Yoyo:
            // Odd loops run backwards by mirroring time before easing, so position 0.25 is
            // evaluated at 0.75. After an even number of loops the value therefore ends back at
            // the start.
            Apply(Evaluate(ease_, (loop & 1) ? 1.0f - u : u), 0.0f);
            break;
        case LoopType::Incremental:
            Apply(Evaluate(ease_, u), static_cast<float>(loop));
            break;
    }
}

void Tween::Finish() {
    // A finite tween finishes on its last loop, numbered from 0. That number sets the direction
    // for Yoyo and the offset for Incremental.
    ApplyAt(loops_ > 0 ? loops_ - 1 : 0, 1.0f);
    FireUpdate();
    // OnUpdate may have killed or completed the tween itself.
    if (!active_) return;
    active_ = false;
    FireComplete();
}

void Tween::FireUpdate() {
    if (!onUpdate_) return;
    firingUpdate_ = true;
    Guarded("OnUpdate", [&] { onUpdate_(); });
    firingUpdate_ = false;
    // The running callback has returned, so it can now be replaced. The flag is cleared along with
    // it so that the swap happens once.
    if (hasPendingUpdate_) {
        hasPendingUpdate_ = false;
        onUpdate_ = std::move(pendingUpdate_);
        pendingUpdate_ = nullptr;
    }
}

void Tween::FireComplete() {
    // Taken out first: it fires once, and the callback may set a new one or drop the tween.
    std::function<void()> callback = std::move(onComplete_);
    onComplete_ = nullptr;
    if (callback) Guarded("OnComplete", [&] { callback(); });
}

// [SECTION] Factories

TweenHandle DOTo(std::function<float()> getter, std::function<void(float)> setter, float end,
                 float duration) {
    return MakeValue<float>(std::move(getter), std::move(setter), end, duration);
}

TweenHandle DOTo(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end,
                 float duration) {
    return MakeValue<Vec2>(std::move(getter), std::move(setter), end, duration);
}

TweenHandle DOTo(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
                 float duration) {
    return MakeValue<Vec3>(std::move(getter), std::move(setter), end, duration);
}

TweenHandle DOFade(std::function<float()> getter, std::function<void(float)> setter, float endAlpha,
                   float duration) {
    // Passed on as empty so that MakeValue rejects it. Wrapped in the clamping lambda below, a
    // missing setter would look present and fail when called.
    if (!setter) return MakeValue<float>(std::move(getter), nullptr, endAlpha, duration);
    // Keeps the written alpha within range when a Back curve overshoots; the interpolation itself
    // is not clamped.
    return MakeValue<float>(
        std::move(getter), [set = std::move(setter)](float a) { set(Clamp01(a)); }, endAlpha,
        duration);
}

TweenHandle DOMove(Transform& t, Vec3 end, float duration) {
    // The lambdas outlive this call, so they capture a pointer to the transform by value.
    Transform* p = &t;
    return OnTransform<Vec3>(
        t, [p] { return p->position(); }, [p](Vec3 v) { p->SetPosition(v); }, end, duration);
}

TweenHandle DOMoveX(Transform& t, float x, float duration) {
    Transform* p = &t;
    return OnTransform<float>(
        t, [p] { return p->position().x; },
        [p](float v) {
            // Reads the position afresh on each write and replaces one axis. Tweens on X, Y and Z
            // can therefore run together without undoing each other, which three whole-vector
            // tweens could not.
            Vec3 q = p->position();
            q.x = v;
            p->SetPosition(q);
        },
        x, duration);
}

TweenHandle DOMoveY(Transform& t, float y, float duration) {
    Transform* p = &t;
    return OnTransform<float>(
        t, [p] { return p->position().y; },
        [p](float v) {
            Vec3 q = p->position();
            q.y = v;
            p->SetPosition(q);
        },
        y, duration);
}

TweenHandle DOMoveZ(Transform& t, float z, float duration) {
    Transform* p = &t;
    return OnTransform<float>(
        t, [p] { return p->position().z; },
        [p](float v) {
            Vec3 q = p->position();
            q.z = v;
            p->SetPosition(q);
        },
        z, duration);
}

TweenHandle DOLocalMove(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return OnTransform<Vec3>(
        t, [p] { return p->localPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); }, end,
        duration);
}

TweenHandle DOLocalMoveX(Transform& t, float x, float duration) {
    Transform* p = &t;
    return OnTransform<float>(
        t, [p] { return p->localPosition().x; },
        [p](float v) {
            // Same single-axis write as in DOMoveX, but on the local position, so movement of a
            // parent does not enter into the value.
            Vec3 q = p->localPosition();
            q.x = v;
            p->SetLocalPosition(q);
        },
        x, duration);
}

TweenHandle DOLocalMoveY(Transform& t, float y, float duration) {
    Transform* p = &t;
    return OnTransform<float>(
        t, [p] { return p->localPosition().y; },
        [p](float v) {
            Vec3 q = p->localPosition();
            q.y = v;
            p->SetLocalPosition(q);
        },
        y, duration);
}

TweenHandle DOLocalMoveZ(Transform& t, float z, float duration) {
    Transform* p = &t;
    return OnTransform<float>(
        t, [p] { return p->localPosition().z; },
        [p](float v) {
            Vec3 q = p->localPosition();
            q.z = v;
            p->SetLocalPosition(q);
        },
        z, duration);
}

TweenHandle DORotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    return Rotation(t, endEuler, duration, mode, true);
}

TweenHandle DOLocalRotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    return Rotation(t, endEuler, duration, mode, false);
}

TweenHandle DOScale(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return OnTransform<Vec3>(
        t, [p] { return p->localScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, end, duration);
}

TweenHandle DOScale(Transform& t, float uniform, float duration) {
    // The ends are equal on each axis but the starts need not be. From (1, 2, 1), an end of 3
    // gives (3, 3, 3), while as a relative tween it gives (4, 5, 4).
    return DOScale(t, Vec3{uniform, uniform, uniform}, duration);
}

}  // namespace crowdrun
