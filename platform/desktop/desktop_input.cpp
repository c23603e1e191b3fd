/*
 * Turns SDL events into game and UI input, and tells the caller through an Action what the window
 * needs. Mouse and touch share one pointer: Handle converts positions to bottom-left pixels and
 * passes them to Down, Move and Up, which update the input state first and then the UI if an
 * engine exists. pointerDown_ pairs presses with releases, while fingerActive_ and finger_ record
 * which touch holds the pointer. SetWindowSize has to be kept current, because the conversions use
 * its sizes.
 */
#include "platform/desktop/desktop_input.h"

#include <SDL.h>

#include "platform/ui/input_field.h"
#include "platform/ui/ui_system.h"

namespace crowdrun {

// Letters and digits are mapped by offset, so SDLK_c is 2 past SDLK_a and becomes KeyCode::A + 2.
// This relies on KeyCode listing A to Z and Alpha0 to Alpha9 in unbroken order.
KeyCode KeyCodeFromSdl(int32_t k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // Android's back button arrives as AC_BACK
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        default:
            return KeyCode::None;
    }
}

// Sizes below 1 become 1, which keeps FromPoints from dividing by zero when a window reports no
// area.
void DesktopInput::SetWindowSize(int pw, int ph, int xw, int xh) {
    pointsW_ = pw > 0 ? pw : 1;
    pointsH_ = ph > 0 ? ph : 1;
    pixelsW_ = xw > 0 ? xw : 1;
    pixelsH_ = xh > 0 ? xh : 1;
}

// In a window of 540x960 points and 1080x1920 pixels, the point (100, 200) scales by 2 and flips
// to (200, 1520).
Vec2 DesktopInput::FromPoints(float x, float y) const {
    const float sx = float(pixelsW_) / float(pointsW_), sy = float(pixelsH_) / float(pointsH_);
    return {x * sx, float(pixelsH_) - y * sy};
}

// A second press while the pointer is held is ignored, so the game and the UI see one press for
// each release.
void DesktopInput::Down(Vec2 p) {
    if (pointerDown_) return;
    pointerDown_ = true;
    last_ = p;
    Input::State().OnPointerDown(p.x, p.y);
    if (Engine::TryCurrent()) UiSystem::PointerDown(p);
}

// The input state follows the pointer even with nothing pressed, while the UI hears of moves only
// during a press. last_ is kept for the wheel, which scrolls whatever lies under it.
void DesktopInput::Move(Vec2 p) {
    last_ = p;
    Input::State().OnPointerMove(p.x, p.y);
    if (pointerDown_ && Engine::TryCurrent()) UiSystem::PointerMove(p);
}

// A release without a matching press is dropped, such as one that arrives after LoseFocus has
// already let go of the pointer.
void DesktopInput::Up(Vec2 p) {
    if (!pointerDown_) return;
    pointerDown_ = false;
    last_ = p;
    Input::State().OnPointerUp(p.x, p.y);
    if (Engine::TryCurrent()) UiSystem::PointerUp(p);
}

// Clearing fingerActive_ as well means that later motion or lifting of the same finger is ignored
// until a new touch begins.
void DesktopInput::LoseFocus() {
    pointerDown_ = false;
    fingerActive_ = false;
    Input::State().ReleaseAll();
    if (UiSystem::FindRuntime()) UiSystem::CancelPointer();
}

DesktopInput::Action DesktopInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return Action::Quit;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return Action::Quit;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    return Action::Resized;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    LoseFocus();
                    return Action::FocusLost;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    return Action::FocusGained;
                default:
                    return Action::None;
            }
        case SDL_APP_WILLENTERBACKGROUND:
            LoseFocus();
            return Action::FocusLost;
        case SDL_APP_DIDENTERFOREGROUND:
            return Action::FocusGained;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL can also report touches as mouse events; those are dropped here and in the
            // motion case, because the finger events below already handle them.
            if (e.button.which == SDL_TOUCH_MOUSEID) return Action::None;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const Vec2 p = FromPoints(float(e.button.x), float(e.button.y));
            if (e.button.button == SDL_BUTTON_LEFT) {
                if (fingerActive_) return Action::None;  // a finger holds the pointer
                down ? Down(p) : Up(p);
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                // Button 1 is the right and 2 the middle. They go to the input state alone and
                // leave the shared pointer untouched.
                Input::State().OnMouseButton(1, down);
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                Input::State().OnMouseButton(2, down);
            }
            return Action::None;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerActive_) return Action::None;
            Move(FromPoints(float(e.motion.x), float(e.motion.y)));
            return Action::None;
        case SDL_MOUSEWHEEL: {
            if (!Engine::TryCurrent()) return Action::None;
            Vec2 wheel{float(e.wheel.x), float(e.wheel.y)};
            // A flipped wheel reports its amounts with the opposite sign, so they are negated to
            // give one direction on all systems.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) wheel = wheel * -1.0f;
            UiSystem::Scroll(last_, wheel);
            return Action::None;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The first finger is the pointer; others are ignored until it lifts.
            const Vec2 p{e.tfinger.x * float(pixelsW_), (1.0f - e.tfinger.y) * float(pixelsH_)};
            if (e.type == SDL_FINGERDOWN) {
                // A finger cannot take over while the mouse button or another finger holds the
                // pointer.
                if (fingerActive_ || pointerDown_) return Action::None;
                fingerActive_ = true;
                finger_ = e.tfinger.fingerId;
                Down(p);
            } else if (fingerActive_ && e.tfinger.fingerId == finger_) {
                if (e.type == SDL_FINGERMOTION) {
                    Move(p);
                } else {
                    fingerActive_ = false;
                    Up(p);
                }
            }
            return Action::None;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const KeyCode code = KeyCodeFromSdl(e.key.keysym.sym);
            // Editing keys act on the focused field only on key down; the key still reaches the
            // input state below.
            if (down && Engine::TryCurrent() && UiSystem::FindRuntime() &&
                UiSystem::focusedInputField()) {
                // Held keys repeat into the field, as editing expects.
                if (code == KeyCode::Backspace) UiSystem::Backspace();
                // Enter ignores repeats, so holding it submits once.
                if (code == KeyCode::Return && !e.key.repeat) UiSystem::Enter();
            }
            // Repeats are filtered out, so the game sees one down and one up for each press.
            if (code != KeyCode::None && !e.key.repeat) Input::State().OnKey(code, down);
            return Action::None;
        }
        case SDL_TEXTINPUT:
            // Typed text goes to the input state whether or not a field has focus, and to the UI
            // only when one does.
            Input::State().OnText(e.text.text);
            if (Engine::TryCurrent() && UiSystem::FindRuntime() && UiSystem::focusedInputField())
                UiSystem::TypeText(e.text.text);
            return Action::None;
        default:
            return Action::None;
    }
}

}  // namespace crowdrun
