#pragma once
// SDL events to the game: pointer (mouse left button or the first finger) and keys to
// platform/input, the same pointer to the UI's routing (clicks reach buttons; gameplay
// ignores drags that start over UI by asking UiSystem::PointerOverUi), wheel notches to
// scroll views, typed text, Backspace and Enter to the focused input field, and the window's
// focus, size and close to the session.
//
// Positions are converted from SDL's window points (origin top-left) to drawable pixels with
// the origin at the bottom-left, the convention of platform/input and platform/ui.
#include <cstdint>

#include "platform/input/input.h"

union SDL_Event;

namespace crowdrun {

// SDL's key to the engine's; KeyCode::None for keys the game has no name for.
KeyCode KeyCodeFromSdl(int32_t sdlKeycode);

class DesktopInput {
public:
    enum class Action { None, Quit, Resized, FocusLost, FocusGained };

    // The window's size in points and in pixels, for the conversion.
    void SetWindowSize(int pointsWidth, int pointsHeight, int pixelWidth, int pixelHeight);

    // Feeds one event. Focus changes also release every held key and button and drop a UI
    // press, so nothing stays stuck down while the window is away.
    Action Handle(const SDL_Event& event);

    bool pointerDown() const { return pointerDown_; }
    Vec2 lastPointer() const { return last_; }

private:
    Vec2 FromPoints(float x, float y) const;
    void Down(Vec2 p);
    void Move(Vec2 p);
    void Up(Vec2 p);
    void LoseFocus();

    int pointsW_ = 1, pointsH_ = 1, pixelsW_ = 1, pixelsH_ = 1;
    bool pointerDown_ = false;
    bool fingerActive_ = false;
    int64_t finger_ = 0;
    Vec2 last_;
};

}  // namespace crowdrun
