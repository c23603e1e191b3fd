#pragma once
// A main button that fans its item buttons out of itself and folds them back: SettingsMenu on
// the menu's root, whose first child is the main button and every further child an item with
// a SettingsMenuItem. Items move to main + spacing × (i + 1) with a fade in, and back under
// the main button with a fade out; the main button turns half a turn on each tap when
// isRotateButton is set. What an item does comes from the handlers set on its button in the
// scene (UIButtonNavigation's Home, soundOnOff, VibrationOnOff); the menu itself only logs.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/tween/ease.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace crowdrun {

class SettingsMenuItem;
class Transform;

class SettingsMenu : public Behaviour {
    CROWDRUN_COMPONENT(SettingsMenu)
    // Durations, easings (named as the tweening library spells them, "OutBack") and the spacing
    // are scene values.
    void Fields(FieldVisitor& v) override {
        v("spacing", spacing);
        v("rotationDuration", rotationDuration);
        v("rotationEase", rotationEase);
        v("expandDuration", expandDuration);
        v("collapseDuration", collapseDuration);
        v("expandEase", expandEase);
        v("collapseEase", collapseEase);
        v("expandFadeDuration", expandFadeDuration);
        v("collapseFadeDuration", collapseFadeDuration);
        v("camButton", camButton);
        v("isRotateButton", isRotateButton);
    }

    Vec2 spacing;
    float rotationDuration = 0;
    std::string rotationEase = EaseName(kDefaultEase);
    float expandDuration = 0;
    float collapseDuration = 0;
    std::string expandEase = EaseName(kDefaultEase);
    std::string collapseEase = EaseName(kDefaultEase);
    float expandFadeDuration = 0;
    float collapseFadeDuration = 0;
    Ref<Button> mainButton;
    std::vector<Ref<SettingsMenuItem>> menuItems;
    bool isExpanded = false;
    Vec2 mainButtonPosition;
    int32_t itemsCount = 0;
    // Optional: a control hidden while the menu is expanded.
    Ref<GameObject> camButton;
    bool isRotateButton = false;

    void OnStart() override;
    void OnDestroy() override;
    void DeclareMethods(MethodTable& t) override;

    void ToggleMenu();
    // Every item to the main button's position.
    void ResetPositions();
    // Logs "Home Button", "Sounds" or "Vibration" for items 0, 1 and 2.
    void OnItemClick(int index);

private:
    Ease EaseOf(const std::string& name, const char* field) const;
    ListenerId listener_ = 0;
};

class SettingsMenuItem : public Behaviour {
    CROWDRUN_COMPONENT(SettingsMenuItem)
    Ref<Image> img;
    Ref<Transform> trans;
    Ref<SettingsMenu> settingsMenu;
    Ref<Button> button;
    // Position among the items, from 0: the child index after the main button.
    int32_t index = 0;

    // Set when created, before the menu moves its main button to the end.
    void OnCreate() override;
    void OnDestroy() override;
    void DeclareMethods(MethodTable& t) override;
    void OnItemClick();

private:
    ListenerId listener_ = 0;
};

}  // namespace crowdrun
