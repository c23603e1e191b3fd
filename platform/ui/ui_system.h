#pragma once
// The UI's entry points: what to draw, what a pointer hits, pointer and keyboard routing, and
// headless clicks for tests and the autoplay bot. All static, working on the running engine;
// the state lives in the engine's UiRuntime system (made on first use).
//
// Draw order: root canvases by sortingOrder (lowest first), equal orders in hierarchy order
// (the active scene's roots before the persistent ones); inside a canvas, depth-first in
// hierarchy order, parents before their children, an object's graphics in component order.
// Inactive objects, disabled components and everything below them are left out; so are
// graphics whose effective alpha is 0 and graphics wholly outside their clip rectangle.
//
// Pointer routing: PointerDown finds the topmost raycast-target graphic under the pointer
// (HitTest) and presses the nearest enabled Selectable on it or above it, if that one is
// interactable. PointerUp clicks it only if the release is over the same Selectable, which is
// still interactable, active and alive; a press that turned into a scroll drag never clicks.
// A press anywhere but on the focused input field ends that field's editing. Handlers run at
// once, inside the call; feed pointer events on the main thread between frames.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_types.h"

namespace crowdrun {

class Canvas;
class InputField;
class ScrollRect;
class Selectable;
class TextMesh;

enum class UiElementKind : uint8_t { Image, Text };

// One graphic to draw. Pointers and views stay valid until the next frame runs.
struct UiElementView {
    GameObject* object = nullptr;
    const Graphic* graphic = nullptr;
    UiElementKind kind = UiElementKind::Image;
    int sortingOrder = 0;  // of its root canvas
    int depth = 0;         // below the root canvas object (which is 0)

    UiRect rect;           // screen pixels, origin bottom-left; scales applied, rotation not
    Vec2 pivot;            // screen pixels; rotation turns the rectangle about this point
    float rotation = 0;    // degrees counter-clockwise, in (-180, 180]
    Vec2 scale{1, 1};      // screen pixels per canvas unit of this element
    bool clipped = false;  // if set, draw only inside clipRect (masks above it)
    UiRect clipRect;

    Color color;      // the graphic's colour × its Selectable's tint, alpha as below
    float alpha = 1;  // colour alpha × the tint's × every CanvasGroup alpha above (color.a)

    // Image
    std::string_view sprite;  // sprite name; empty: a plain rectangle of `color`
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // Text
    std::string_view text;
    float fontSize = 0;  // in screen pixels (the Text's fontSize × scale.y)
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool caret = false;  // the text of the focused input field: a caret goes after its end
};

// One world-space text to draw.
struct TextMeshView {
    GameObject* object = nullptr;
    const TextMesh* textMesh = nullptr;
    std::string_view text;
    Vec3 position;         // world position of the anchor point
    Quat rotation;         // world rotation; unrotated, lines run along +X and stack down -Y,
                           // read by a camera looking along +Z
    Vec3 scale{1, 1, 1};   // lossy world scale
    float lineHeight = 1;  // world units per line before `scale`
    float lineSpacing = 1;
    Color color;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextMeshAlignment alignment = TextMeshAlignment::Left;
    bool overlay = false;  // see TextMesh
};

// The engine-owned state behind UiSystem: registered canvases and texts, the pointer press,
// the focused input field. Reached through UiSystem::Runtime().
class UiRuntime : public EngineSystem {
public:
    // Keeps every UI object's Transform in step with its layout (see rect_transform.h).
    void LateUpdate() override;
    void Shutdown() override;

    void Add(Canvas& c);
    void Remove(Canvas& c);
    void Add(TextMesh& t);
    void Remove(TextMesh& t);

    // Enabled root canvases in draw order.
    std::vector<Canvas*> RootCanvases() const;
    const std::vector<TextMesh*>& textMeshes() const { return textMeshes_; }

    InputField* focused() const;
    // Ends the editing of the focused field (if another) and focuses `field`.
    void SetFocus(InputField* field);
    void ReleaseFocus(InputField* field);

    // Pointer state.
    Selectable* pressed() const;
    bool pointerHeld() const { return pointerHeld_; }
    bool dragging() const { return dragging_; }

private:
    friend class UiSystem;
    std::vector<Canvas*> canvases_;
    std::vector<TextMesh*> textMeshes_;
    Ref<InputField> focused_;
    Ref<Selectable> pressed_;
    Ref<ScrollRect> dragScroll_;
    Ref<Selectable> lastClicked_;
    bool pointerHeld_ = false;
    bool dragging_ = false;
    Vec2 pressPosition_;
    Vec2 lastPosition_;
};

class UiSystem {
public:
    // A press becomes a scroll drag once the pointer has moved this many pixels.
    static constexpr float kDragThreshold = 10;

    // The running engine's runtime, made on first use; null (with an error) without an engine.
    static UiRuntime* Runtime();
    // Without making one; null if there is none yet.
    static UiRuntime* FindRuntime();

    // [SECTION] Drawing.
    static std::vector<UiElementView> CollectDrawList();
    // Into `out` (cleared first), so a backend can keep one buffer.
    static void CollectDrawList(std::vector<UiElementView>& out);
    static std::vector<TextMeshView> CollectTextMeshes();
    // Writes every UI object's Transform from its layout now (also done every frame).
    static void SyncLayout();

    // [SECTION] Hits and pointers. Screen pixels, origin bottom-left.
    // The topmost raycast-target graphic at the point: in an active canvas, on an active
    // object, enabled, not under a CanvasGroup with blocksRaycasts off, inside every mask
    // above it. Null if there is none.
    static Graphic* HitTest(Vec2 screenPoint);
    // For gameplay drags: true if a touch starting here would land on UI.
    static bool PointerOverUi(Vec2 screenPoint);
    static void PointerDown(Vec2 screenPoint);
    static void PointerMove(Vec2 screenPoint);
    static void PointerUp(Vec2 screenPoint);
    // Forgets the press without clicking (the window lost focus).
    static void CancelPointer();
    // Wheel notches at a point; true if a scroll view took them.
    static bool Scroll(Vec2 screenPoint, Vec2 wheelDelta);

    // [SECTION] Keyboard, for the focused input field. False when no field is focused.
    static InputField* focusedInputField();
    static bool TypeText(std::string_view utf8);
    static bool Backspace();
    static bool Enter();

    // [SECTION] Headless use (tests, the autoplay bot; ui_headless.cpp). Paths as Engine::Find
    // takes them:
    // "/Canvas/WinPanel/Next" from a root, "WinPanel/Next" or a bare name anywhere.
    // Clicks the Button on the object at once, without a pointer. False, with one logged
    // line, if the object is missing, inactive, being destroyed, has no Button, or the
    // button is disabled or not interactable (its own flag or a CanvasGroup).
    static bool ClickByPath(const std::string& path);
    // Like a player's tap: presses and releases the pointer at the centre of the object's
    // rectangle. True if that reached the object's Button; false (logged) if something else
    // on top took the tap, or for the reasons ClickByPath gives.
    static bool TapByPath(const std::string& path);
    // The text of an InputField, Text or TextMesh on the object (first found in that order),
    // inactive objects included. False / nullopt, logged, if there is none.
    static bool SetTextByPath(const std::string& path, const std::string& text);
    static std::optional<std::string> GetTextByPath(const std::string& path);
    // Engine::Find, falling back to inactive objects when no active one matches.
    static GameObject* FindIncludingInactive(std::string_view path);
};

}  // namespace crowdrun
