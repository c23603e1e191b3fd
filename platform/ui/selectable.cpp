/*
 * Turns pointer input and setter calls into control state, visuals and events. A click passes the
 * IsInteractable check, changes state or runs the control's handlers, and then reaches the
 * process-wide click observer. Toggle and Slider store the new value and refresh their visuals
 * before they fire onValueChanged, so handlers see a consistent control. Setters called from code
 * do not check IsInteractable; only the click paths here do.
 */
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"

namespace crowdrun {

// [SECTION] Selectable

namespace {
// A function-local static is built on first use, so an observer can be set even during static
// initialization.
Selectable::ClickObserver& Observer() {
    static Selectable::ClickObserver observer;
    return observer;
}
}  // namespace

void Selectable::SetClickObserver(ClickObserver observer) {
    Observer() = std::move(observer);
}

void Selectable::NotifyClicked(Selectable& control) {
    // A copy: the observer may replace itself while it runs.
    if (ClickObserver observer = Observer()) observer(control);
}

bool Selectable::IsInteractable() const {
    if (!interactable_ || !isActiveAndEnabled() || gameObject().IsBeingDestroyed()) return false;
    // Walks from this object to the root. An enabled group that ignores its parents ends the walk,
    // but only after all groups on its own object were checked, so its own interactable flag still
    // counts.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!g->interactable()) return false;
            if (g->ignoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
    return true;
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = targetGraphic_.Get()) return g;
    if (targetGraphic_.WasSet()) return nullptr;  // the one set is gone; do not guess another
    return GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    targetGraphic_ = g;
}

void Selectable::SetColors(Color normal, Color pressed, Color disabled) {
    normalColor_ = normal;
    pressedColor_ = pressed;
    disabledColor_ = disabled;
}

// [SECTION] Button

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    NotifyClicked(*this);
    return true;
}

void Button::OnCreate() {
    // Only warns: a bad handler does not stop the button from being created.
    for (const PersistentCall& call : onClick.persistentCalls()) {
        std::string why = ui_event_detail::CheckPersistent(call);
        if (!why.empty()) Log::Warning("Button on " + transform().Path() + ": " + why);
    }
}

// [SECTION] Toggle

void Toggle::SetIsOn(bool on) {
    // Returning early on an equal value also ends the recursion when a handler sets the same value
    // again.
    if (on == isOn_) return;
    isOn_ = on;
    ApplyGraphic();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ApplyGraphic();
}

Graphic* Toggle::graphic() const {
    return graphic_.Get();
}
void Toggle::SetGraphic(Graphic* g) {
    graphic_ = g;
    ApplyGraphic();
}

void Toggle::OnPointerClick() {
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
    NotifyClicked(*this);
}

void Toggle::ApplyGraphic() {
    // Switches the graphic component, not its object, so other components there keep running.
    if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

// [SECTION] Slider

float Slider::ClampValue(float v) const {
    // Sorting the ends lets minValue exceed maxValue. With a range of 0 to 10 and whole numbers,
    // 12.4 gives 10 and 2.5 gives 3, as std::round takes halves away from zero.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = Clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    // NaN compares unequal even to itself, so a stored one would look like a change on every call.
    if (std::isnan(v)) {
        Log::Warning("Slider on " + transform().Path() + ": value NaN refused");
        return;
    }
    float c = ClampValue(v);
    bool changed = c != value_;
    value_ = c;
    // Needed even for an unchanged value, because the range may have moved: with value 1, raising
    // the maximum from 1 to 4 shrinks the fill from 1 to 0.25.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(c);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

float Slider::normalizedValue() const {
    float span = maxValue_ - minValue_;
    if (std::fabs(span) < 1e-12f) return 0;
    // Also holds for a reversed range: minimum 10, maximum 0 and value 2 give -8 / -10 = 0.8.
    return Clamp01((value_ - minValue_) / span);
}

void Slider::SetNormalizedValue(float n) {
    if (std::isnan(n)) {
        Log::Warning("Slider on " + transform().Path() + ": value NaN refused");
        return;
    }
    Set(Lerp(minValue_, maxValue_, Clamp01(n)), true);
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    // Applies the current value to the new range, which can change it and fire the event. Moving
    // 0..10 to 20..30 with value 5 fires twice when the minimum goes first: the range is briefly
    // 10..20, giving 10, then 20..30 gives 20.
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Set(value_, true);
}

void Slider::SetDirection(SliderDirection d) {
    // Kept as the enum's name, the form the scene field uses; direction() reads it back.
    direction_ = EnumName(d);
    UpdateVisuals();
}

RectTransform* Slider::fillRect() const {
    return fillRect_.Get();
}
void Slider::SetFillRect(RectTransform* r) {
    fillRect_ = r;
    UpdateVisuals();
}
RectTransform* Slider::handleRect() const {
    return handleRect_.Get();
}
void Slider::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    SliderDirection d = direction();
    if (RectTransform* f = fillRect_.Get()) {
        // The fill spans from the starting edge to the value. At n = 0.25, RightToLeft covers 0.75
        // to 1 of the parent's width.
        switch (d) {
            case SliderDirection::LeftToRight:
                f->SetAnchors({0, 0}, {n, 1});
                break;
            case SliderDirection::RightToLeft:
                f->SetAnchors({1 - n, 0}, {1, 1});
                break;
            case SliderDirection::BottomToTop:
                f->SetAnchors({0, 0}, {1, n});
                break;
            case SliderDirection::TopToBottom:
                f->SetAnchors({0, 1 - n}, {1, 1});
                break;
        }
    }
    if (RectTransform* h = handleRect_.Get()) {
        // Both anchors coincide along the direction of travel, so the handle keeps its own size
        // there and only its position follows the value.
        switch (d) {
            case SliderDirection::LeftToRight:
                h->SetAnchors({n, 0}, {n, 1});
                break;
            case SliderDirection::RightToLeft:
                h->SetAnchors({1 - n, 0}, {1 - n, 1});
                break;
            case SliderDirection::BottomToTop:
                h->SetAnchors({0, n}, {1, n});
                break;
            case SliderDirection::TopToBottom:
                h->SetAnchors({0, 1 - n}, {1, 1 - n});
                break;
        }
    }
}

void Slider::SetFromPointer(Vec2 p) {
    // The area the fill or handle moves in is their parent; the slider itself without them.
    const GameObject* area = &gameObject();
    // The fill's parent wins over the handle's; a rectangle without a parent is passed over.
    if (RectTransform* f = fillRect_.Get(); f && f->transform().parent())
        area = &f->transform().parent()->gameObject();
    else if (RectTransform* h = handleRect_.Get(); h && h->transform().parent())
        area = &h->transform().parent()->gameObject();
    UiRect r = UiLayout::FrameOf(*area).ScreenRect();
    SliderDirection d = direction();
    bool horizontal = d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft;
    float extent = horizontal ? r.width : r.height;
    // An area without size has no position to read, and dividing by it would give infinity or NaN.
    if (extent <= 0) return;
    // For an area starting at x 100 and 200 wide, a pointer at 150 gives 0.25, or 0.75 for
    // RightToLeft. Points outside the area are clamped by SetNormalizedValue.
    float n = horizontal ? (p.x - r.x) / extent : (p.y - r.y) / extent;
    if (d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnCreate() {
    CheckEnumField<SliderDirection>(direction_, "Slider", "direction", gameObject().name());
    // Scene fields bypass the setters, so the loaded value is brought into range here. It is
    // assigned directly rather than through Set, so loading fires no onValueChanged.
    value_ = std::isnan(value_) ? minValue_ : ClampValue(value_);
    UpdateVisuals();
}

}  // namespace crowdrun
