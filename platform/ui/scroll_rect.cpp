/*
 * Keeps a content rectangle inside a view by comparing their screen rectangles and moving the
 * content by the difference. Wheel, drag, normalized setters and the per-frame clamp all end in
 * Shift, the one place that turns screen pixels into anchoredPosition units. Screen y grows
 * upwards, so the top edge is yMax. Without a content object the movers do nothing.
 */
#include "platform/ui/scroll_rect.h"

#include <cmath>

#include "platform/scene/game_object.h"

namespace crowdrun {

namespace {
// In screen pixels: overflow up to this size counts as no overflow, which also keeps it out of the
// divisions below.
constexpr float kEpsilon = 1e-3f;
}

UiRect ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport_.Get()) return v->screenRect();
    return UiLayout::FrameOf(gameObject()).ScreenRect();
}

void ScrollRect::Shift(Vec2 px) {
    RectTransform* c = content_.Get();
    if (!c || (px.x == 0 && px.y == 0)) return;
    // anchoredPosition is in the parent's units; the parent's frame says how big they are.
    const Transform* parent = c->transform().parent();
    // A screen pixel is 1/scale parent units: at scale 1.5, a shift of 30 pixels adds 20 to
    // anchoredPosition. A zero scale has no such inverse, so the move is dropped.
    Vec2 scale = parent ? UiLayout::FrameOf(parent->gameObject()).scale : Vec2{1, 1};
    if (scale.x == 0 || scale.y == 0) return;
    c->SetAnchoredPosition(c->anchoredPosition() + Vec2{px.x / scale.x, px.y / scale.y});
}

Vec2 ScrollRect::normalizedPosition() const {
    RectTransform* c = content_.Get();
    if (!c) return {0, 1};
    UiRect view = ViewRect(), content = c->screenRect();
    float hiddenX = content.width - view.width, hiddenY = content.height - view.height;
    // With a view at 0 of height 400 and content of height 1000 at y -600, 600 is hidden and y is
    // 600 / 600 = 1, the top. Content that fits reports left and top.
    float x = hiddenX > kEpsilon ? (view.x - content.x) / hiddenX : 0.0f;
    float y = hiddenY > kEpsilon ? (view.y - content.y) / hiddenY : 1.0f;
    return {x, y};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    SetHorizontalNormalizedPosition(p.x);
    SetVerticalNormalizedPosition(p.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    RectTransform* c = content_.Get();
    if (!c || std::isnan(x)) return;
    UiRect view = ViewRect(), content = c->screenRect();
    float hidden = content.width - view.width;
    if (hidden <= kEpsilon) return;
    // The inverse of normalizedPosition. The horizontal_ flag is not consulted, so code can
    // position an axis the user cannot drag.
    float want = view.x - Clamp01(x) * hidden;
    Shift({want - content.x, 0});
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    RectTransform* c = content_.Get();
    if (!c || std::isnan(y)) return;
    UiRect view = ViewRect(), content = c->screenRect();
    float hidden = content.height - view.height;
    if (hidden <= kEpsilon) return;
    float want = view.y - Clamp01(y) * hidden;
    Shift({0, want - content.y});
}

void ScrollRect::Scroll(Vec2 wheel) {
    RectTransform* c = content_.Get();
    if (!c) return;
    const Transform* parent = c->transform().parent();
    // Shift divides by this same scale, so a notch moves scrollSensitivity_ canvas units at any
    // screen size.
    Vec2 scale = parent ? UiLayout::FrameOf(parent->gameObject()).scale : Vec2{1, 1};
    // A notch up shows more of the top: the content moves down.
    Vec2 px{-wheel.x * scrollSensitivity_ * scale.x, -wheel.y * scrollSensitivity_ * scale.y};
    Drag(px);
}

void ScrollRect::Drag(Vec2 screenDelta) {
    Shift({horizontal_ ? screenDelta.x : 0.0f, vertical_ ? screenDelta.y : 0.0f});
    ClampContent();
}

void ScrollRect::ClampContent() {
    RectTransform* c = content_.Get();
    if (!c) return;
    UiRect view = ViewRect(), content = c->screenRect();
    Vec2 d{};
    if (vertical_) {
        // Content that fits is pinned to the top. For taller content at most one edge can leave a
        // gap, so one correction per axis is enough.
        if (content.height <= view.height + kEpsilon || content.yMax() < view.yMax())
            d.y = view.yMax() - content.yMax();
        else if (content.yMin() > view.yMin())
            d.y = view.yMin() - content.yMin();
    }
    if (horizontal_) {
        if (content.width <= view.width + kEpsilon || content.xMin() > view.xMin())
            d.x = view.xMin() - content.xMin();
        else if (content.xMax() < view.xMax())
            d.x = view.xMax() - content.xMax();
    }
    // Runs every frame, so rounding errors below the tolerance must not keep rewriting the
    // position.
    if (std::fabs(d.x) > kEpsilon || std::fabs(d.y) > kEpsilon) Shift(d);
}

}  // namespace crowdrun
