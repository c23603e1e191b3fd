#pragma once
// Tweens: a value moves from where it is to an end value over a duration, eased, with
// optional delay and loops. The TweenSystem steps every live tween once a frame.
//
//   DOMove(coin->transform(), {x, 30, z}, 0.5f);  // library default easing (OutQuad)
//   TweenHandle swing = DOLocalRotate(pointer, {0, 0, -190}, 1.2f, RotateMode::FastBeyond360)
//                           ->SetRelative()
//                           ->SetEase(Ease::InOutCubic)
//                           ->SetLoops(-1, LoopType::Yoyo);
//   swing->Kill();  // stops where it stands; Kill(true) jumps to the end and fires OnComplete
//
// Timing rules:
//  - Tweens are stepped in the engine's update stage, after every behaviour's OnUpdate.
//    A tween made during a frame (in OnUpdate, a click, a tween callback) takes its first
//    step in the next frame, so it never consumes time that passed before it existed; a
//    tween made between frames is stepped by the next frame. Made at time T with duration
//    d, it therefore ends in the frame that reaches T + d.
//  - The start value is read at the tween's first step, once its delay is over, so a
//    delayed tween starts from wherever the target is by then. Relative end values are
//    offsets from that start.
//  - Scaled time by default; SetUpdate(true) runs the tween on unscaled time (menus that
//    animate while the game is paused at time scale 0).
//  - loops = how many times it plays (1: once), -1: without end. Yoyo plays every odd loop
//    backwards in time, so each sweep is eased on its own; Incremental adds the change
//    again on every loop. OnComplete fires once after the last loop, never for endless
//    tweens unless they are killed with complete = true.
//  - A duration of zero or less jumps to the final value on the first step and completes.
//
// Targets: the Transform helpers hold their transform through a Ref; when that object is
// destroyed the tween ends silently (no OnComplete) instead of touching freed memory.
// DOTo tweens have no target unless SetTarget is called.
//
// Building on DOTo in another module (a RectTransform anchored position, a CanvasGroup):
//
//   TweenHandle DOAnchorPos(RectTransform& rt, Vec2 end, float duration) {
//       return DOTo([&rt] { return rt.anchoredPosition(); },
//                   [&rt](Vec2 v) { rt.SetAnchoredPosition(v); }, end, duration)
//           ->SetTarget(&rt);
//   }
//   TweenHandle DOFade(CanvasGroup& g, float alpha, float duration) {
//       return DOFade([&g] { return g.alpha(); }, [&g](float a) { g.SetAlpha(a); }, alpha,
//                     duration)
//           ->SetTarget(&g);
//   }
//
// SetTarget is what makes capturing the component by reference safe: the tween dies with it,
// and TweenSystem::Kill(&rt) (or Kill on its object) finds the tween.
//
// Everything here is main-thread only, like the rest of the scene.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/math/vec.h"
#include "platform/scene/object.h"
#include "platform/tween/ease.h"

namespace crowdrun {

class Transform;
class Tween;
class TweenSystem;

using TweenHandle = std::shared_ptr<Tween>;

enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

// How a rotation tween reads its Euler angle change.
//   Fast          the shortest way: the end is taken modulo 360 and every axis turns by at
//                 most half a turn (350 -> 10 passes through 0).
//   FastBeyond360 the full difference as given: -95 -> 95 sweeps 190 degrees through 0, and
//                 0 -> 370 is a full turn plus 10. The start angles are read in (-180, 180],
//                 so an object set to -95 starts at -95, not at 265.
enum class RotateMode : uint8_t { Fast, FastBeyond360 };

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Setup, chainable: DOMove(...)->SetEase(...)->SetLoops(...). Meant before the first step;
    // relative and delay have no effect once the tween has started.
    TweenHandle SetEase(Ease ease);
    // loops: 1 plays once, -1 without end; 0 reads as 1 and anything below -1 as -1.
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle SetRelative(bool relative = true);
    TweenHandle SetDelay(float seconds);
    TweenHandle SetUpdate(bool ignoreTimeScale);
    // Ties the tween's life to `target` (null: no target).
    TweenHandle SetTarget(Object* target);
    TweenHandle OnComplete(std::function<void()> callback);
    // After every step that changed the value.
    TweenHandle OnUpdate(std::function<void()> callback);

    // Stops where it stands; with complete = true jumps to the final value first and fires
    // OnComplete (an endless tween jumps to the end of its current loop). Safe from callbacks.
    void Kill(bool complete = false);
    void Pause();
    void Play();

    // Not yet killed, completed or ended by the loss of its target.
    bool IsActive() const { return active_; }
    bool IsPlaying() const { return active_ && !paused_; }
    // Seconds played since the delay ended, across loops.
    float Elapsed() const;
    float Duration() const { return duration_; }
    float Delay() const { return delay_; }
    int Loops() const { return loops_; }
    LoopType loopType() const { return loopType_; }
    Ease ease() const { return ease_; }
    bool IsRelative() const { return relative_; }
    bool IgnoresTimeScale() const { return ignoreTimeScale_; }
    // Loops played to their end so far.
    int CompletedLoops() const;
    // Null when no target was set or once it was destroyed.
    Object* Target() const { return target_.GetObject(); }

protected:
    explicit Tween(float duration);

    // Reads the start value; called once, at the first step after the delay.
    virtual void Begin() = 0;
    // Writes the value at eased progress `k` plus `loopOffset` whole changes (Incremental).
    virtual void Apply(float k, float loopOffset) = 0;
    // Drops everything the tween holds once it is dead (breaks callback cycles).
    virtual void Release();

private:
    friend class TweenSystem;

    void Step(float dt);
    void ApplyAt(int64_t loop, float u);
    void Finish();
    bool TargetAlive() const { return !target_.WasSet() || target_.GetObject() != nullptr; }
    void FireUpdate();
    void FireComplete();

    float duration_;
    float delay_ = 0;
    float delayLeft_ = 0;
    double elapsed_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = kDefaultEase;
    bool relative_ = false;
    bool ignoreTimeScale_ = false;
    bool started_ = false;
    bool active_ = true;
    bool paused_ = false;
    bool firingUpdate_ = false;
    bool hasPendingUpdate_ = false;
    bool registered_ = false;
    long long createdFrame_ = -1;
    RefBase target_;
    std::function<void()> onUpdate_;
    std::function<void()> pendingUpdate_;
    std::function<void()> onComplete_;
};

// [SECTION] Generic tweens: any value reached through a getter and a setter.
TweenHandle DOTo(std::function<float()> getter, std::function<void(float)> setter, float end,
                 float duration);
TweenHandle DOTo(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end,
                 float duration);
TweenHandle DOTo(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
                 float duration);
// An alpha: like the float DOTo, but the written value stays in [0, 1] even when the easing
// overshoots (Back curves).
TweenHandle DOFade(std::function<float()> getter, std::function<void(float)> setter, float endAlpha,
                   float duration);

// [SECTION] Transform tweens; the transform is the target.
TweenHandle DOMove(Transform& t, Vec3 end, float duration);  // world position
TweenHandle DOMoveX(Transform& t, float x, float duration);
TweenHandle DOMoveY(Transform& t, float y, float duration);
TweenHandle DOMoveZ(Transform& t, float z, float duration);
TweenHandle DOLocalMove(Transform& t, Vec3 end, float duration);
TweenHandle DOLocalMoveX(Transform& t, float x, float duration);
TweenHandle DOLocalMoveY(Transform& t, float y, float duration);
TweenHandle DOLocalMoveZ(Transform& t, float z, float duration);
// Euler degrees (Z, then X, then Y, as Quat::Euler).
TweenHandle DORotate(Transform& t, Vec3 endEuler, float duration,
                     RotateMode mode = RotateMode::Fast);
TweenHandle DOLocalRotate(Transform& t, Vec3 endEuler, float duration,
                          RotateMode mode = RotateMode::Fast);
TweenHandle DOScale(Transform& t, Vec3 end, float duration);  // local scale
TweenHandle DOScale(Transform& t, float uniform, float duration);

}  // namespace crowdrun
