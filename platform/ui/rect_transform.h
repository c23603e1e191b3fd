#pragma once
// RectTransform: the rectangle of a UI object inside its parent's rectangle.
//
// The object's Transform still holds the hierarchy; RectTransform adds the layout:
//   anchorMin, anchorMax  corners of the anchor area, as fractions of the parent's rectangle
//                         ((0,0) lower-left, (1,1) upper-right); equal corners anchor to a
//                         point, different ones stretch with the parent
//   sizeDelta             the size relative to the anchor area: the rectangle's size is
//                         parentSize * (anchorMax - anchorMin) + sizeDelta
//   pivot                 the point of the rectangle (as a fraction of it) that is placed and
//                         that scale and rotation turn about
//   anchoredPosition      where the pivot sits relative to the anchor reference point, the
//                         point of the anchor area at fraction `pivot`
// All in canvas units: a root canvas is the screen divided by its scale factor (see
// CanvasScaler), so the layout holds whatever the window size.
//
// Screen rectangles are in pixels, origin at the bottom-left (see ui_types.h).
//
// The Transform follows the layout. A UI object's local position is kept equal to its pivot's
// offset from the parent's pivot, and a root canvas sits at the screen centre with its scale
// factor as scale, so the world position of a UI object is its pivot in screen pixels, as
// the game's code expects of an overlay canvas. Moving the Transform (DOMove, SetPosition)
// moves the rectangle: the change is folded into anchoredPosition at the next sync (every
// frame after the late updates, and at once on any setter here). SetParent keeping the world
// position keeps the rectangle where it is on screen; SetParent(p, false) keeps the layout
// values. A local position authored for a UI object in a scene file is replaced at its first
// sync, and a root canvas's own position and scale are always the layout's.
// The Transform's local scale scales the rectangle and its children about the pivot ("pop"
// effects); its rotation about Z turns them (reported to the drawing side; hit tests use the
// unrotated rectangle).
#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_types.h"

namespace crowdrun {

class Canvas;
class GameObject;

class RectTransform : public Component {
    CROWDRUN_COMPONENT(RectTransform)
    void Fields(FieldVisitor& v) override {
        v("anchorMin", anchorMin_);
        v("anchorMax", anchorMax_);
        v("pivot", pivot_);
        v("anchoredPosition", anchoredPosition_);
        v("sizeDelta", sizeDelta_);
    }

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    // Includes moves made through the Transform since the last sync.
    Vec2 anchoredPosition() const;

    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    // Stretches the rectangle over its whole parent (anchors 0..1, no size delta, centred).
    void StretchToParent();

    // The rectangle in its own local units, relative to the pivot: x = -pivot.x * width.
    UiRect rect() const;
    // On the screen, in pixels (bottom-left origin), with the scales of this object and its
    // ancestors applied and rotation left out.
    UiRect screenRect() const;
    // Canvas units -> screen pixels for this object (product of the scale factor and scales).
    Vec2 screenScale() const;
    // The root canvas this rectangle lays out in; null if there is none above it.
    Canvas* canvas() const;

    // Writes the Transform's local position from the layout now.
    void SyncTransform();

    void OnEnable() override { SyncTransform(); }

private:
    friend class UiLayout;
    Vec2 AnchorReference(Vec2 parentRectMin, Vec2 parentRectSize) const;
    // Folds Transform moves into anchoredPosition_ before a field changes.
    void Absorb() { anchoredPosition_ = anchoredPosition(); }
    void Commit(Vec2 localPivot);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{};
    Vec2 sizeDelta_{100, 100};

    // What the last sync wrote, to tell the Transform's own moves from the layout's.
    bool synced_ = false;
    Vec2 written_{};
    const Transform* syncedParent_ = nullptr;  // compared only, never followed
};

// An element's local space mapped onto the screen. Local (0,0) is the pivot.
struct UiFrame {
    Vec2 origin;         // screen pixels of the pivot
    Vec2 scale{1, 1};    // pixels per local unit on each axis
    float rotation = 0;  // degrees, counter-clockwise, accumulated down the tree
    Vec2 rectMin;        // the rectangle in local units, relative to the pivot
    Vec2 rectSize;
    bool onCanvas = false;  // false: no root canvas above; sizes come from sizeDelta alone

    Vec2 ToScreen(Vec2 local) const;
    // The rectangle on the screen without rotation.
    UiRect ScreenRect() const;
};

// The layout arithmetic, shared by queries, the per-frame sync and the draw list.
class UiLayout {
public:
    // The whole screen, for a root canvas.
    static UiFrame CanvasFrame(const Canvas& canvas);
    // `child`'s frame inside `parent`'s. `localPivot`, if given, receives the pivot's offset
    // from the parent's pivot in the parent's units (the Transform's local x, y).
    static UiFrame ChildFrame(const UiFrame& parent, const GameObject& child, Vec2* localPivot);
    // Walks up to the root canvas (or the root) and back down.
    static UiFrame FrameOf(const GameObject& object);
    // The topmost Canvas among the object and its ancestors, enabled or not.
    static Canvas* RootCanvasOf(const GameObject& object);
    // Puts a root canvas's Transform at the screen centre with its scale factor as scale, so
    // that world positions below it are screen pixels. Leaves a canvas with a parent alone.
    static void SyncCanvasTransform(Canvas& canvas);
    // Records that the layout put `rt`'s pivot at `localPivot` (from ChildFrame) and writes
    // it to the Transform.
    static void CommitLocalPosition(RectTransform& rt, Vec2 localPivot) { rt.Commit(localPivot); }
};

}  // namespace crowdrun
