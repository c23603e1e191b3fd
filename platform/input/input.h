#pragma once
// Pointer and key input.
//
// Backends feed events into the InputState of the running engine (Input::State()), at any
// time between frames: the desktop calls OnPointerDown / OnPointerMove / OnPointerUp /
// OnKey as its window events arrive. Positions are in pixels with the origin at the
// bottom-left of the screen, as the game expects: a window system that counts y from the
// top feeds y = windowHeight - y.
//
// Frames: the InputSystem publishes what was fed since the previous frame at the start of
// each frame (first thing in the frame's message stage), so nobody has to call anything
// per frame. During the frame, GetMouseButtonDown / GetKeyDown report presses fed before
// it and ...Up the releases; each of these lasts exactly one frame. A press and release
// fed within one frame are both seen: the press (and the button held) in that frame, the
// release in the next one.
//
// The pointer stands for the mouse's left button and for the first touch alike:
// touchCount() is 1 while it is held (and in the frame it is released), else 0.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/math/vec.h"

namespace crowdrun {

enum class KeyCode : int {
    None,
    Backspace,
    Tab,
    Return,
    Escape,
    Space,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Count
};

// "Escape", "Home", "A", "Alpha1"...; "None" for an unknown code.
const char* KeyCodeName(KeyCode code);
// Case-insensitive inverse of KeyCodeName; false for an unknown name.
bool ParseKeyCode(std::string_view name, KeyCode& out);

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Stationary;
};

// One button or key: the live state as fed, and the state published for the frame.
class ButtonTrack {
public:
    void Press();
    void Release();
    void Publish();
    void Clear() { *this = ButtonTrack{}; }

    bool held() const { return held_; }
    bool down() const { return down_; }
    bool up() const { return up_; }
    bool live() const { return live_; }

private:
    bool live_ = false;
    bool sawDown_ = false;
    bool sawUp_ = false;
    bool deferredUp_ = false;
    bool held_ = false;
    bool down_ = false;
    bool up_ = false;
};

class InputState {
public:
    static constexpr int kMouseButtons = 3;

    // [SECTION] Feeding (backends, ScriptedInput). Pixels, origin bottom-left.
    void OnPointerDown(float x, float y);
    void OnPointerMove(float x, float y);
    void OnPointerUp(float x, float y);
    // Buttons 1 (right) and 2 (middle); button 0 is the pointer. Others are ignored.
    void OnMouseButton(int button, bool down);
    void OnKey(KeyCode code, bool down);
    // Typed text, UTF-8.
    void OnText(std::string_view utf8);
    // Releases everything held, as when the window loses focus.
    void ReleaseAll();

    // Publishes what was fed since the last call; the InputSystem calls it at frame start.
    void BeginFrame();

    // [SECTION] Reading what the frame sees.
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vec2 pointerPosition() const { return position_; }
    // Pointer movement since the previous frame; on the frame of a press, since the press.
    Vec2 pointerDelta() const { return delta_; }
    int touchCount() const;
    Touch GetTouch(int index) const;
    bool GetKeyDown(KeyCode code) const;
    bool GetKey(KeyCode code) const;
    bool GetKeyUp(KeyCode code) const;
    // A key or mouse button went down this frame.
    bool anyKeyDown() const;
    // A key or mouse button is held.
    bool anyKey() const;
    // Text typed before this frame.
    const std::string& inputString() const { return text_; }

    // The pointer as last fed, not yet published (scripted drags start from it).
    Vec2 livePointerPosition() const { return livePosition_; }

private:
    const ButtonTrack* Key(KeyCode code) const;

    std::array<ButtonTrack, kMouseButtons> mouse_{};
    std::array<ButtonTrack, static_cast<size_t>(KeyCode::Count)> keys_{};
    Vec2 livePosition_;
    Vec2 pressPosition_;
    bool pressedSincePublish_ = false;
    Vec2 position_;
    Vec2 delta_;
    std::string pendingText_;
    std::string text_;
};

class ScriptedInput;

// The engine system that owns the input state: Engine::Current().System<InputSystem>().
// At the start of each frame it steps the installed script, if any, then publishes.
class InputSystem : public EngineSystem {
public:
    InputSystem();

    InputState& state() { return state_; }
    // Installs a script consumed frame by frame from the next frame on; null removes it.
    void SetScript(std::shared_ptr<ScriptedInput> script);
    ScriptedInput* script() const { return script_.get(); }

private:
    void FrameStart();
    void Schedule();

    Engine* engine_ = nullptr;
    InputState state_;
    std::shared_ptr<ScriptedInput> script_;
};

// What game code reads: the input state of the running engine for the current frame.
class Input {
public:
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels, origin bottom-left; z is 0.
    static Vec3 mousePosition();
    static Vec2 GetPointerDelta();
    static int touchCount();
    static Touch GetTouch(int index);
    static bool GetKeyDown(KeyCode code);
    static bool GetKey(KeyCode code);
    static bool GetKeyUp(KeyCode code);
    static bool anyKeyDown();
    static bool anyKey();
    static const std::string& inputString();

    // The state to feed (backends); without a running engine, a detached empty state.
    static InputState& State();
};

}  // namespace crowdrun
