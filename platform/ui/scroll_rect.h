#pragma once
// A scroll view: `content` moves inside `viewport` (this object's own rectangle when no
// viewport is set). Put a RectMask2D on the viewport to clip the content to it.
//
// Movement is clamped: the content never leaves a gap inside the viewport; content smaller
// than the viewport sits at its top (and left). There is no elastic overshoot or inertia.
// The content is moved through its anchoredPosition, and is kept in bounds every frame after
// the late updates (so content that changes size, like a legal text, stays in place).
//
// normalizedPosition: x 0 shows the left end, 1 the right end; y 0 shows the bottom, 1 the
// top. The desktop feeds wheel notches (Scroll) and pointer drags (through UiSystem).
#include "platform/scene/component.h"
#include "platform/ui/rect_transform.h"

namespace crowdrun {

class ScrollRect : public Behaviour {
    CROWDRUN_COMPONENT(ScrollRect)
    void Fields(FieldVisitor& v) override {
        v("content", content_);
        v("viewport", viewport_);
        v("horizontal", horizontal_);
        v("vertical", vertical_);
        v("scrollSensitivity", scrollSensitivity_);
    }

    RectTransform* content() const { return content_.Get(); }
    void SetContent(RectTransform* r) { content_ = r; }
    RectTransform* viewport() const { return viewport_.Get(); }
    void SetViewport(RectTransform* r) { viewport_ = r; }
    bool horizontal() const { return horizontal_; }
    void SetHorizontal(bool on) { horizontal_ = on; }
    bool vertical() const { return vertical_; }
    void SetVertical(bool on) { vertical_ = on; }
    // Canvas units the content moves per wheel notch.
    float scrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float s) { scrollSensitivity_ = s; }

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);

    // Wheel notches: positive y scrolls up (towards the top of the content).
    void Scroll(Vec2 wheelDelta);
    // Moves the content with the pointer by a screen-pixel delta.
    void Drag(Vec2 screenDelta);
    // Puts the content back inside its bounds.
    void ClampContent();

    void OnLateUpdate() override { ClampContent(); }

private:
    UiRect ViewRect() const;
    // Moves the content by a screen-pixel delta.
    void Shift(Vec2 screenDelta);

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = false;
    bool vertical_ = true;
    float scrollSensitivity_ = 40;
};

}  // namespace crowdrun
