#pragma once
// Controls that take pointer presses: buttons, toggles, sliders (input fields in
// input_field.h). Pointers reach them through UiSystem: a press on any raycast-target graphic
// goes to the nearest enabled Selectable on that object or above it.
#include <functional>
#include <string>

#include "platform/scene/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_types.h"

namespace crowdrun {

class Selectable : public Component {
public:
    static constexpr const char* kTypeName = "Selectable";

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // Clickable now: its own flag, enabled on an active object that is not being destroyed,
    // and no CanvasGroup above it with interactable off.
    bool IsInteractable() const;

    // The graphic that shows the control's state: the one set, else the first Graphic on
    // this object; null if neither.
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g);
    // Tints the draw list multiplies into the target graphic's colour.
    Color normalColor() const { return normalColor_; }
    Color pressedColor() const { return pressedColor_; }
    Color disabledColor() const { return disabledColor_; }
    void SetColors(Color normal, Color pressed, Color disabled);

    // Pointer hooks, called by UiSystem while the control is interactable.
    virtual void OnPointerDown(Vec2 /*screenPoint*/) {}
    // Only for controls that follow the pointer (sliders); others keep their press while the
    // pointer moves and are clicked if it is released over them.
    virtual bool followsDrag() const { return false; }
    virtual void OnDrag(Vec2 /*screenPoint*/) {}
    virtual void OnPointerClick() {}

    // Hears every click a button or toggle takes, after its handlers ran (the game's tap
    // sound). One observer for the process; an empty function removes it.
    using ClickObserver = std::function<void(Selectable&)>;
    static void SetClickObserver(ClickObserver observer);

protected:
    static void NotifyClicked(Selectable& control);

    void SelectableFields(FieldVisitor& v) {
        v("interactable", interactable_);
        v("targetGraphic", targetGraphic_);
        v("normalColor", normalColor_);
        v("pressedColor", pressedColor_);
        v("disabledColor", disabledColor_);
    }
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    Color normalColor_ = Color::White();
    Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
};

class Button : public Selectable {
    CROWDRUN_COMPONENT(Button)
    void Fields(FieldVisitor& v) override {
        SelectableFields(v);
        v("onClick", onClick.persistentCalls());
    }

    UiEvent<> onClick{this};

    // Runs the click handlers if the button is interactable now (IsInteractable); false,
    // with nothing run, otherwise.
    bool Click();

    void OnPointerClick() override { Click(); }
    // Reports scene handlers that cannot be called (a wrong method name) when the button
    // comes to life, instead of at the first click.
    void OnCreate() override;
};

// A check box: a click flips isOn; `graphic` (the check mark) is enabled while isOn.
class Toggle : public Selectable {
    CROWDRUN_COMPONENT(Toggle)
    void Fields(FieldVisitor& v) override {
        SelectableFields(v);
        v("isOn", isOn_);
        v("graphic", graphic_);
        v("onValueChanged", onValueChanged.persistentCalls());
    }

    UiEvent<bool> onValueChanged{this};

    bool isOn() const { return isOn_; }
    // Fires onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    Graphic* graphic() const;
    void SetGraphic(Graphic* g);

    void OnPointerClick() override;
    void OnCreate() override { ApplyGraphic(); }
    void OnEnable() override { ApplyGraphic(); }

private:
    void ApplyGraphic();
    bool isOn_ = true;
    Ref<Graphic> graphic_;
};

// A value between minValue and maxValue shown by `fillRect` (its anchors are set to cover the
// filled part of its parent) and `handleRect` (anchored at the value). The loading bar uses it
// as a display; while interactable, a press or drag on it sets the value from the pointer.
class Slider : public Selectable {
    CROWDRUN_COMPONENT(Slider)
    void Fields(FieldVisitor& v) override {
        SelectableFields(v);
        v("minValue", minValue_);
        v("maxValue", maxValue_);
        v("value", value_);
        v("wholeNumbers", wholeNumbers_);
        v("direction", direction_);
        v("fillRect", fillRect_);
        v("handleRect", handleRect_);
        v("onValueChanged", onValueChanged.persistentCalls());
    }

    UiEvent<float> onValueChanged{this};

    float value() const { return value_; }
    // Clamped into [minValue, maxValue] (rounded with wholeNumbers); fires onValueChanged
    // when the value changes. Not-a-number is refused with a warning.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue; 0 when the two are equal.
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);
    SliderDirection direction() const {
        return EnumFromField(direction_, SliderDirection::LeftToRight);
    }
    void SetDirection(SliderDirection d);
    RectTransform* fillRect() const;
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const;
    void SetHandleRect(RectTransform* r);

    void OnPointerDown(Vec2 screenPoint) override { SetFromPointer(screenPoint); }
    bool followsDrag() const override { return true; }
    void OnDrag(Vec2 screenPoint) override { SetFromPointer(screenPoint); }

    void OnCreate() override;
    void OnEnable() override { UpdateVisuals(); }

private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vec2 screenPoint);

    float minValue_ = 0;
    float maxValue_ = 1;
    float value_ = 0;
    bool wholeNumbers_ = false;
    std::string direction_ = "LeftToRight";
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
};

}  // namespace crowdrun
