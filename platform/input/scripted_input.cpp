/*
 * Plays a queue of pointer, key and wait actions into an InputState, as if a backend had fed them.
 * The builder calls append and return the script for chaining. Step is meant to run once per frame
 * before the state is published: it advances the front action and removes it when finished.
 * Progress is kept in the queued action itself, so a script plays once.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>

namespace crowdrun {

ScriptedInput& ScriptedInput::Push(Kind kind, Vec2 to, int frames, KeyCode key, float seconds) {
    Action a;
    a.kind = kind;
    a.to = to;
    a.frames = frames;
    a.key = key;
    a.seconds = seconds;
    actions_.push_back(a);
    return *this;
}

ScriptedInput& ScriptedInput::Press(float x, float y) {
    return Push(Kind::Press, {x, y});
}
ScriptedInput& ScriptedInput::MoveTo(float x, float y) {
    return Push(Kind::Move, {x, y});
}
ScriptedInput& ScriptedInput::DragTo(float x, float y, int frames) {
    // At least one frame, since Step divides by this count.
    return Push(Kind::Drag, {x, y}, std::max(1, frames));
}
ScriptedInput& ScriptedInput::Release() {
    return Push(Kind::Release);
}
ScriptedInput& ScriptedInput::Tap(float x, float y) {
    return Push(Kind::Tap, {x, y}, 2);
}
ScriptedInput& ScriptedInput::KeyDown(KeyCode code) {
    return Push(Kind::KeyDown, {}, 1, code);
}
ScriptedInput& ScriptedInput::KeyUp(KeyCode code) {
    return Push(Kind::KeyUp, {}, 1, code);
}
ScriptedInput& ScriptedInput::Key(KeyCode code) {
    return Push(Kind::Key, {}, 2, code);
}
ScriptedInput& ScriptedInput::Wait(int frames) {
    // A negative count becomes 0, which Step drops without spending a frame.
    return Push(Kind::Wait, {}, std::max(0, frames));
}
ScriptedInput& ScriptedInput::WaitSeconds(float seconds) {
    return Push(Kind::WaitSeconds, {}, 1, KeyCode::None, std::max(0.0f, seconds));
}

void ScriptedInput::Step(InputState& state, float unscaledDt) {
    // Loops only to skip empty waits; any other action ends the call, so two actions never feed
    // the same frame.
    while (!actions_.empty()) {
        Action& a = actions_.front();
        // Zero-length waits take no frame.
        if ((a.kind == Kind::Wait && a.frames == 0) ||
            (a.kind == Kind::WaitSeconds && a.seconds <= 0)) {
            actions_.pop_front();
            continue;
        }
        bool finished = true;
        switch (a.kind) {
            case Kind::Press:
                state.OnPointerDown(a.to.x, a.to.y);
                break;
            case Kind::Move:
                state.OnPointerMove(a.to.x, a.to.y);
                break;
            case Kind::Drag: {
                // The start is read on the first step and not when queued, because earlier actions
                // may still move the pointer.
                if (a.done == 0) a.from = state.livePointerPosition();
                ++a.done;
                float t = static_cast<float>(a.done) / static_cast<float>(a.frames);
                // The last step takes the target itself, so rounding cannot leave the pointer
                // beside it. From x = 0 to 100 in 4 frames it feeds 25, 50, 75 and 100.
                Vec2 p = a.done == a.frames ? a.to : a.from + (a.to - a.from) * t;
                state.OnPointerMove(p.x, p.y);
                finished = a.done >= a.frames;
                break;
            }
            case Kind::Release: {
                Vec2 p = state.livePointerPosition();
                state.OnPointerUp(p.x, p.y);
                break;
            }
            case Kind::Tap:
                // Press on the first step, release on the second, so they are published in
                // separate frames.
                if (a.done++ == 0)
                    state.OnPointerDown(a.to.x, a.to.y);
                else
                    state.OnPointerUp(a.to.x, a.to.y);
                finished = a.done >= 2;
                break;
            case Kind::KeyDown:
                state.OnKey(a.key, true);
                break;
            case Kind::KeyUp:
                state.OnKey(a.key, false);
                break;
            case Kind::Key:
                // `done` is 0 on the first step, which feeds the press, and 1 on the second, which
                // feeds the release.
                state.OnKey(a.key, a.done++ == 0);
                finished = a.done >= 2;
                break;
            case Kind::Wait:
                finished = ++a.done >= a.frames;
                break;
            case Kind::WaitSeconds:
                a.elapsed += unscaledDt;
                // The small slack keeps rounding in the summed frame times from costing an extra
                // frame. A wait of 0.05 at 0.02 per frame ends on the third step.
                finished = a.elapsed + 1e-6f >= a.seconds;
                break;
        }
        if (finished) actions_.pop_front();
        return;
    }
}

}  // namespace crowdrun
