/*
 * Turns input events fed between frames into a state that holds still for a whole frame. Feeding
 * calls change the live fields and note edges, BeginFrame publishes them, and the getters that
 * game code uses read published values only. InputSystem drives this by queueing its own
 * FrameStart on the engine's dispatcher again after each run. The static Input functions forward
 * to the running engine's state. No lock guards that state, so feeding and reading must not
 * overlap across threads.
 */
#include "platform/input/input.h"

#include <cctype>

#include "platform/input/scripted_input.h"

namespace crowdrun {

// [SECTION] Key names

namespace {

// Indexed by KeyCode value, so the order must follow the enum. The assertion below catches a wrong
// count, but not two names that changed places.
const char* const kKeyNames[] = {"None",
                                 "Backspace",
                                 "Tab",
                                 "Return",
                                 "Escape",
                                 "Space",
                                 "Delete",
                                 "Home",
                                 "End",
                                 "PageUp",
                                 "PageDown",
                                 "UpArrow",
                                 "DownArrow",
                                 "LeftArrow",
                                 "RightArrow",
                                 "LeftShift",
                                 "RightShift",
                                 "LeftControl",
                                 "RightControl",
                                 "LeftAlt",
                                 "RightAlt",
                                 "Alpha0",
                                 "Alpha1",
                                 "Alpha2",
                                 "Alpha3",
                                 "Alpha4",
                                 "Alpha5",
                                 "Alpha6",
                                 "Alpha7",
                                 "Alpha8",
                                 "Alpha9",
                                 "A",
                                 "B",
                                 "C",
                                 "D",
                                 "E",
                                 "F",
                                 "G",
                                 "H",
                                 "I",
                                 "J",
                                 "K",
                                 "L",
                                 "M",
                                 "N",
                                 "O",
                                 "P",
                                 "Q",
                                 "R",
                                 "S",
                                 "T",
                                 "U",
                                 "V",
                                 "W",
                                 "X",
                                 "Y",
                                 "Z"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(KeyCode::Count));

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower is defined only for unsigned char values and EOF, and a plain char may be negative,
    // hence the casts.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const char* KeyCodeName(KeyCode code) {
    // A negative code becomes a huge size_t, so the one comparison below rejects both ends of the
    // range.
    auto i = static_cast<size_t>(code);
    return i < static_cast<size_t>(KeyCode::Count) ? kKeyNames[i] : "None";
}

// Leaves `out` untouched on failure. "None" is a known name too: it succeeds and yields
// KeyCode::None.
bool ParseKeyCode(std::string_view name, KeyCode& out) {
    for (size_t i = 0; i < static_cast<size_t>(KeyCode::Count); ++i) {
        if (EqualsIgnoreCase(name, kKeyNames[i])) {
            out = static_cast<KeyCode>(i);
            return true;
        }
    }
    return false;
}

// [SECTION] ButtonTrack

void ButtonTrack::Press() {
    // A repeated press without a release between, such as key auto-repeat, makes no new edge.
    if (live_) return;
    live_ = true;
    sawDown_ = true;
}

void ButtonTrack::Release() {
    if (!live_) return;
    live_ = false;
    sawUp_ = true;
}

// Derives the frame's edges from what was published last and what was fed since. For a quick tap,
// the first call sets down_ and held_ and defers the release; the next sets up_ and clears held_.
// If the button is pressed again before that next call and kept down, that frame shows up_ and
// down_ together, with held_ still true. Several taps fed within one frame merge into one.
void ButtonTrack::Publish() {
    bool wasHeld = held_;
    down_ = up_ = false;
    // The real release was used up by the previous call, so a fresh press comes with sawUp_ false.
    // Were wasHeld left true, the test for down_ below would drop that press.
    if (deferredUp_) {
        up_ = true;
        wasHeld = false;
        deferredUp_ = false;
    }
    // A release with nothing held before belongs to a tap inside this frame; its up edge is left
    // to deferredUp_.
    if (sawUp_ && wasHeld) up_ = true;
    // A release and a new press in one frame report both edges.
    if (sawDown_ && (!wasHeld || sawUp_)) down_ = true;
    held_ = live_;
    if (down_ && !live_) {
        // Pressed and released within the frame: seen held now, released next frame.
        held_ = true;
        deferredUp_ = true;
    }
    sawDown_ = sawUp_ = false;
}

// [SECTION] InputState

void InputState::OnPointerDown(float x, float y) {
    livePosition_ = {x, y};
    // Only a press on a released pointer sets the point the delta is measured from; a repeated
    // down just moves the pointer.
    if (!mouse_[0].live()) {
        pressPosition_ = livePosition_;
        pressedSincePublish_ = true;
    }
    mouse_[0].Press();
}

void InputState::OnPointerMove(float x, float y) {
    livePosition_ = {x, y};
}

void InputState::OnPointerUp(float x, float y) {
    livePosition_ = {x, y};
    mouse_[0].Release();
}

void InputState::OnMouseButton(int button, bool down) {
    if (button < 1 || button >= kMouseButtons) return;
    if (down)
        mouse_[button].Press();
    else
        mouse_[button].Release();
}

void InputState::OnKey(KeyCode code, bool down) {
    auto i = static_cast<size_t>(code);
    // The slot of None is never pressed, so asking for that key reads as up.
    if (code == KeyCode::None || i >= keys_.size()) return;
    if (down)
        keys_[i].Press();
    else
        keys_[i].Release();
}

void InputState::OnText(std::string_view utf8) {
    pendingText_.append(utf8);
}

void InputState::ReleaseAll() {
    // Release ignores buttons that are already up, so only those really down get an up edge,
    // visible after the next BeginFrame.
    for (auto& b : mouse_) b.Release();
    for (auto& k : keys_) k.Release();
}

void InputState::BeginFrame() {
    // A press restarts the delta at its own point, so a finger landing elsewhere does not look
    // like a drag. Last published at (10, 10), pressed at (200, 50) and moved to (205, 50), the
    // delta is (5, 0) and not (195, 40).
    Vec2 from = pressedSincePublish_ ? pressPosition_ : position_;
    position_ = livePosition_;
    delta_ = position_ - from;
    pressedSincePublish_ = false;
    for (auto& b : mouse_) b.Publish();
    for (auto& k : keys_) k.Publish();
    // The swap leaves the previous frame's text in pendingText_, so it must be cleared before new
    // text is appended.
    text_.swap(pendingText_);
    pendingText_.clear();
}

bool InputState::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtons && mouse_[button].down();
}

bool InputState::GetMouseButton(int button) const {
    return button >= 0 && button < kMouseButtons && mouse_[button].held();
}

bool InputState::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtons && mouse_[button].up();
}

int InputState::touchCount() const {
    // The frame of the release still counts as a touch, or game code could not read its Ended
    // phase.
    return mouse_[0].held() || mouse_[0].up() ? 1 : 0;
}

Touch InputState::GetTouch(int index) const {
    Touch t;
    // Without a touch the result is a default Touch with phase Stationary, so callers need
    // touchCount() to tell it from a resting finger.
    if (index != 0 || touchCount() == 0) return t;
    t.position = position_;
    t.deltaPosition = delta_;
    // Began is tested first: when a release and a new press fall in one frame, the new touch is
    // reported and the end of the old one is not.
    if (mouse_[0].down())
        t.phase = TouchPhase::Began;
    else if (mouse_[0].up() && !mouse_[0].held())
        t.phase = TouchPhase::Ended;
    else if (delta_.x != 0 || delta_.y != 0)
        t.phase = TouchPhase::Moved;
    else
        t.phase = TouchPhase::Stationary;
    return t;
}

const ButtonTrack* InputState::Key(KeyCode code) const {
    auto i = static_cast<size_t>(code);
    return i < keys_.size() ? &keys_[i] : nullptr;
}

bool InputState::GetKeyDown(KeyCode code) const {
    const ButtonTrack* k = Key(code);
    return k && k->down();
}

bool InputState::GetKey(KeyCode code) const {
    const ButtonTrack* k = Key(code);
    return k && k->held();
}

bool InputState::GetKeyUp(KeyCode code) const {
    const ButtonTrack* k = Key(code);
    return k && k->up();
}

bool InputState::anyKeyDown() const {
    for (const auto& b : mouse_)
        if (b.down()) return true;
    for (const auto& k : keys_)
        if (k.down()) return true;
    return false;
}

bool InputState::anyKey() const {
    for (const auto& b : mouse_)
        if (b.held()) return true;
    for (const auto& k : keys_)
        if (k.held()) return true;
    return false;
}

// [SECTION] InputSystem

InputSystem::InputSystem() : engine_(Engine::TryCurrent()) {
    // Queues the first FrameStart. Without a current engine nothing is queued, and the state is
    // published only if someone calls BeginFrame on it.
    Schedule();
}

// The queued action holds a bare `this`, so the system must outlive it.
void InputSystem::Schedule() {
    // The dispatcher runs at the very start of a frame, and an action posted while it runs
    // waits for the next frame: a per-frame hook before any update.
    if (engine_) engine_->dispatcher().Enqueue([this] { FrameStart(); });
}

void InputSystem::FrameStart() {
    // The script feeds before the publish, so its press is seen in this same frame; in the other
    // order it would show one frame late.
    if (script_) script_->Step(state_, engine_->time().unscaledDeltaTime);
    state_.BeginFrame();
    Schedule();
}

void InputSystem::SetScript(std::shared_ptr<ScriptedInput> script) {
    // Changing scripts releases nothing: a button the old one pressed stays held until its release
    // is fed.
    script_ = std::move(script);
}

// [SECTION] Input

InputState& Input::State() {
    if (Engine* e = Engine::TryCurrent()) return e->System<InputSystem>().state();
    // Nothing here publishes this state, so events fed to it stay pending and reads show no input.
    static InputState detached;
    return detached;
}

bool Input::GetMouseButtonDown(int button) {
    return State().GetMouseButtonDown(button);
}
bool Input::GetMouseButton(int button) {
    return State().GetMouseButton(button);
}
bool Input::GetMouseButtonUp(int button) {
    return State().GetMouseButtonUp(button);
}
Vec3 Input::mousePosition() {
    Vec2 p = State().pointerPosition();
    return {p.x, p.y, 0};
}
Vec2 Input::GetPointerDelta() {
    return State().pointerDelta();
}
int Input::touchCount() {
    return State().touchCount();
}
Touch Input::GetTouch(int index) {
    return State().GetTouch(index);
}
bool Input::GetKeyDown(KeyCode code) {
    return State().GetKeyDown(code);
}
bool Input::GetKey(KeyCode code) {
    return State().GetKey(code);
}
bool Input::GetKeyUp(KeyCode code) {
    return State().GetKeyUp(code);
}
bool Input::anyKeyDown() {
    return State().anyKeyDown();
}
bool Input::anyKey() {
    return State().anyKey();
}
// The reference points into the live state, whose text changes at the next BeginFrame; copy it to
// keep it longer.
const std::string& Input::inputString() {
    return State().inputString();
}

}  // namespace crowdrun
