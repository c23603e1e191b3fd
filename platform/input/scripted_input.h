#pragma once
// Scripted input for headless runs and tests: a queue of actions fed into the input state
// one frame at a time, so a test can drag the crowd without a window.
//
//     auto script = std::make_shared<ScriptedInput>();
//     script->Press(540, 300).DragTo(740, 300, 10).Release();
//     engine.System<InputSystem>().SetScript(script);
//     engine.RunFrames(12);
//
// Each action takes its own frames, in order, starting with the next frame: Press, MoveTo,
// Release, KeyDown and KeyUp take one; DragTo n; Tap and Key two (down, then up); Wait n;
// WaitSeconds as many as it takes for that much unscaled time to pass.
#include <deque>

#include "platform/input/input.h"

namespace crowdrun {

class ScriptedInput {
public:
    ScriptedInput& Press(float x, float y);
    ScriptedInput& MoveTo(float x, float y);
    // Moves in a straight line from wherever the pointer is, reaching (x, y) on the last of
    // `frames` frames (at least one).
    ScriptedInput& DragTo(float x, float y, int frames);
    ScriptedInput& Release();
    ScriptedInput& Tap(float x, float y);
    ScriptedInput& KeyDown(KeyCode code);
    ScriptedInput& KeyUp(KeyCode code);
    ScriptedInput& Key(KeyCode code);
    ScriptedInput& Wait(int frames);
    ScriptedInput& WaitSeconds(float seconds);

    bool done() const { return actions_.empty(); }
    size_t pendingActions() const { return actions_.size(); }
    void Clear() { actions_.clear(); }

    // Feeds one frame's worth into `state`; the InputSystem calls it before publishing.
    void Step(InputState& state, float unscaledDt);

private:
    enum class Kind { Press, Move, Drag, Release, Tap, KeyDown, KeyUp, Key, Wait, WaitSeconds };
    struct Action {
        Kind kind = Kind::Wait;
        Vec2 to;
        int frames = 1;
        KeyCode key = KeyCode::None;
        float seconds = 0;
        // Progress.
        int done = 0;
        float elapsed = 0;
        Vec2 from;
    };
    ScriptedInput& Push(Kind kind, Vec2 to = {}, int frames = 1, KeyCode key = KeyCode::None,
                        float seconds = 0);

    std::deque<Action> actions_;
};

}  // namespace crowdrun
