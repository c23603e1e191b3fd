/*
 * Computes where UI rectangles lie and keeps each Transform in step with its layout. A frame maps
 * an element's local units to screen pixels; FrameOf finds the topmost canvas, starts from the
 * whole screen and applies ChildFrame once per level on the way down. Queries build these frames
 * afresh, so nothing can go stale but their cost grows with depth. In the other direction,
 * SyncTransform writes the computed pivot to the Transform, and Commit remembers it so that a
 * later difference can be read as a move made from outside.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_kinds.h"
#include "platform/ui/ui_screen.h"

namespace crowdrun {

// [SECTION] UiFrame

Vec2 UiFrame::ToScreen(Vec2 local) const {
    // Scale first, then rotation, then the offset: with scale 2, a turn of 90 degrees and origin
    // (100, 100), local (10, 0) lands on (100, 120).
    Vec2 v{local.x * scale.x, local.y * scale.y};
    if (rotation != 0) {
        float r = rotation * kDeg2Rad;
        float c = std::cos(r), s = std::sin(r);
        v = {v.x * c - v.y * s, v.x * s + v.y * c};
    }
    return origin + v;
}

UiRect UiFrame::ScreenRect() const {
    // A negative scale gives a negative width or height here, hence the normalising.
    return UiRect(origin.x + scale.x * rectMin.x, origin.y + scale.y * rectMin.y,
                  scale.x * rectSize.x, scale.y * rectSize.y)
        .Normalized();
}

// [SECTION] UiLayout

namespace {

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Z rotation of a local rotation, in degrees. Exact for rotations about Z alone, which is
// all a UI element uses.
float RotationZ(const Transform& t) {
    Quat q = t.localRotation();
    // The quaternion holds the sine and cosine of half the angle, hence the doubling: z = w =
    // 0.7071 gives 90 degrees.
    if (q.x == 0 && q.y == 0) return 2.0f * std::atan2(q.z, q.w) * kRad2Deg;
    return t.localEulerAngles().z;
}

}  // namespace

UiFrame UiLayout::CanvasFrame(const Canvas& canvas) {
    float s = canvas.scaleFactor();
    Vec2 screen{static_cast<float>(UiScreen::width()), static_cast<float>(UiScreen::height())};
    UiFrame f;
    f.origin = screen * 0.5f;
    f.scale = {s, s};
    // The scale factor must not be zero. A 1920 x 1080 screen at factor 2 is 960 x 540 canvas
    // units, with its lower-left corner at (-480, -270) from the centre.
    f.rectSize = screen * (1.0f / s);
    f.rectMin = f.rectSize * -0.5f;
    f.onCanvas = true;
    return f;
}

UiFrame UiLayout::ChildFrame(const UiFrame& parent, const GameObject& child, Vec2* localPivot) {
    const Transform& t = child.transform();
    UiFrame f;
    Vec2 lp;
    if (const RectTransform* rt = FirstOfKind<RectTransform>(child, kUiRectTransform)) {
        // Example: in an 800 x 600 parent with its pivot centred, anchors (0, 0) to (1, 0),
        // sizeDelta (-20, 50), a centred pivot and anchoredPosition (0, 30) give a size of 780 x
        // 50, a pivot at (0, -270) and a rectMin of (-390, -25).
        Vec2 span = rt->anchorMax_ - rt->anchorMin_;
        Vec2 size = Mul(parent.rectSize, span) + rt->sizeDelta_;
        lp = rt->AnchorReference(parent.rectMin, parent.rectSize) + rt->anchoredPosition();
        f.rectSize = size;
        f.rectMin = {-rt->pivot_.x * size.x, -rt->pivot_.y * size.y};
    } else {
        // A plain object passes its parent's rectangle on, moved by its Transform.
        Vec3 p = t.localPosition();
        lp = {p.x, p.y};
        f.rectMin = parent.rectMin;
        f.rectSize = parent.rectSize;
    }
    if (localPivot) *localPivot = lp;
    Vec3 ls = t.localScale();
    // The pivot is placed by the parent's scale and rotation alone; the child's own scale acts
    // about that pivot and so does not move it.
    f.origin = parent.ToScreen(lp);
    f.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    f.rotation = parent.rotation + RotationZ(t);
    f.onCanvas = parent.onCanvas;
    return f;
}

namespace {

UiFrame FrameBelow(const GameObject& object, const GameObject* rootCanvasObject) {
    // The recursion stops at the root canvas, so Transforms above it have no effect. Without a
    // canvas it starts from an empty frame, where stretched anchors add no size.
    if (&object == rootCanvasObject)
        return UiLayout::CanvasFrame(*FirstOfKind<Canvas>(object, kUiCanvas));
    const Transform* parent = object.transform().parent();
    UiFrame pf = parent ? FrameBelow(parent->gameObject(), rootCanvasObject) : UiFrame{};
    return UiLayout::ChildFrame(pf, object, nullptr);
}

}  // namespace

UiFrame UiLayout::FrameOf(const GameObject& object) {
    Canvas* root = RootCanvasOf(object);
    return FrameBelow(object, root ? &root->gameObject() : nullptr);
}

Canvas* UiLayout::RootCanvasOf(const GameObject& object) {
    Canvas* found = nullptr;
    // The walk goes on after a hit, so a later, higher canvas replaces a nested one.
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (Canvas* c = FirstOfKind<Canvas>(t->gameObject(), kUiCanvas)) found = c;
    return found;
}

void UiLayout::SyncCanvasTransform(Canvas& canvas) {
    Transform& t = canvas.transform();
    if (t.parent()) return;
    float s = canvas.scaleFactor();
    Vec3 p = t.localPosition();
    t.SetLocalPosition({UiScreen::width() * 0.5f, UiScreen::height() * 0.5f, p.z});
    t.SetLocalScale({s, s, s});
}

// [SECTION] RectTransform

Vec2 RectTransform::AnchorReference(Vec2 parentRectMin, Vec2 parentRectSize) const {
    // With anchors 0 to 1 and pivot 0.25, the reference lies a quarter of the way along the
    // parent: -200 in a parent 800 wide that starts at -400.
    Vec2 at = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
    return parentRectMin + Mul(parentRectSize, at);
}

Vec2 RectTransform::anchoredPosition() const {
    // Before the first sync there is no written position to compare with, so the Transform's local
    // position says nothing about moves.
    if (!synced_) return anchoredPosition_;
    const Transform& t = transform();
    Vec3 lp = t.localPosition();
    // If the last sync wrote x = 10 and the Transform now has 15, the rectangle was moved by 5.
    Vec2 moved{lp.x - written_.x, lp.y - written_.y};
    // Under another parent with the local position kept (SetParent(p, false)), the layout is
    // kept too, as a prefab's layout must survive being put into a list.
    if (t.parent() == syncedParent_ || (moved.x == 0 && moved.y == 0))
        return anchoredPosition_ + moved;
    // Reparented keeping the world position: the rectangle stays where it is on screen.
    UiFrame pf = t.parent() ? UiLayout::FrameOf(t.parent()->gameObject()) : UiFrame{};
    // The inverse of ChildFrame, which adds the anchor reference to anchoredPosition to get the
    // local position.
    return Vec2{lp.x, lp.y} - AnchorReference(pf.rectMin, pf.rectSize);
}

void RectTransform::Commit(Vec2 localPivot) {
    // Must come first: it reads the written position and parent of the last sync, which the next
    // lines overwrite.
    anchoredPosition_ = anchoredPosition();
    Transform& t = transform();
    written_ = localPivot;
    syncedParent_ = t.parent();
    synced_ = true;
    Vec3 p = t.localPosition();
    // An unchanged layout leaves the Transform unwritten; when it is written, its depth is kept.
    if (p.x != localPivot.x || p.y != localPivot.y)
        t.SetLocalPosition({localPivot.x, localPivot.y, p.z});
}

void RectTransform::SyncTransform() {
    GameObject& go = gameObject();
    // Only the topmost canvas is fitted to the screen; a nested one falls through and is laid out
    // like any other rectangle.
    if (Canvas* own = go.GetComponent<Canvas>(); own && UiLayout::RootCanvasOf(go) == own) {
        UiLayout::SyncCanvasTransform(*own);
        return;
    }
    Transform* parent = transform().parent();
    UiFrame pf = parent ? UiLayout::FrameOf(parent->gameObject()) : UiFrame{};
    Vec2 lp;
    UiLayout::ChildFrame(pf, go, &lp);
    Commit(lp);
}

void RectTransform::SetAnchorMin(Vec2 v) {
    Absorb();
    anchorMin_ = v;
    SyncTransform();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    Absorb();
    anchorMax_ = v;
    SyncTransform();
}

// Sets both corners before the one sync, so no position is computed from a half-changed pair.
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Absorb();
    anchorMin_ = min;
    anchorMax_ = max;
    SyncTransform();
}

// The anchored position is kept, so the rectangle shifts around it: with point anchors and width
// 100, going from pivot x 0.5 to 0 moves the left edge from -50 to 0 relative to the pivot.
void RectTransform::SetPivot(Vec2 v) {
    Absorb();
    pivot_ = v;
    SyncTransform();
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    Absorb();
    anchoredPosition_ = v;
    SyncTransform();
}

// With point anchors the rectangle grows about its pivot: from width 100 to 200 it gains 50 on
// each side at pivot 0.5, and 100 on the right at pivot 0.
void RectTransform::SetSizeDelta(Vec2 v) {
    Absorb();
    sizeDelta_ = v;
    SyncTransform();
}

void RectTransform::StretchToParent() {
    Absorb();
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    pivot_ = {0.5f, 0.5f};
    sizeDelta_ = {0, 0};
    anchoredPosition_ = {0, 0};
    SyncTransform();
}

UiRect RectTransform::rect() const {
    UiFrame f = UiLayout::FrameOf(gameObject());
    return {f.rectMin.x, f.rectMin.y, f.rectSize.x, f.rectSize.y};
}

UiRect RectTransform::screenRect() const {
    return UiLayout::FrameOf(gameObject()).ScreenRect();
}

Vec2 RectTransform::screenScale() const {
    return UiLayout::FrameOf(gameObject()).scale;
}

Canvas* RectTransform::canvas() const {
    return UiLayout::RootCanvasOf(gameObject());
}

}  // namespace crowdrun
