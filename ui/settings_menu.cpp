/*
 * Runs a fold-out button menu in which SettingsMenuItem finds its own parts and number on
 * creation, and SettingsMenu collects the items on start. A tap on the main button reaches
 * ToggleMenu, which flips isExpanded and starts the move, fade and turn tweens for the new state.
 * A tap on an item goes through SettingsMenuItem::OnItemClick to the parent menu with the item's
 * index. That index and the menu's collecting loop both count on the main button still being child
 * 0, so they come before it is moved to the end.
 */
#include "ui/settings_menu.h"

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/methods.h"
#include "platform/scene/transform.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"

namespace crowdrun {

// Names are parsed each time a tween starts, not once at start, so a misspelt one in the scene
// warns again on each toggle that uses it.
Ease SettingsMenu::EaseOf(const std::string& name, const char* field) const {
    Ease ease = kDefaultEase;
    if (!ParseEase(name, ease))
        Log::Warning(gameObject().name() + ": SettingsMenu." + field + " \"" + name +
                     "\" is no easing; " + EaseName(kDefaultEase) + " is used");
    return ease;
}

void SettingsMenu::OnStart() {
    Transform& root = transform();
    // The main button is not counted: a root with four children gives 3 items, while an empty root
    // gives -1 and ends the setup here with no listener attached.
    itemsCount = root.childCount() - 1;
    if (itemsCount < 0) {
        Log::Error(gameObject().name() + ": SettingsMenu needs its main button as first child");
        itemsCount = 0;
        return;
    }
    menuItems.clear();
    for (int i = 0; i < itemsCount; ++i) {
        Transform* child = root.GetChild(i + 1);
        auto* item = child->gameObject().GetComponent<SettingsMenuItem>();
        if (!item)
            Log::Warning(child->gameObject().name() + ": menu item without SettingsMenuItem");
        // A child without the component still takes a slot, as an empty reference. The slot number
        // decides the place in the fan, so such a child leaves a gap and the items after it keep
        // their distance.
        menuItems.emplace_back(item);
    }
    Transform* mainChild = root.GetChild(0);
    mainButton = mainChild->gameObject().GetComponent<Button>();
    if (mainButton) {
        // The handler tests this reference before it touches the menu, so a click that arrives
        // after the menu is gone does nothing.
        Ref<Behaviour> self(this);
        listener_ = mainButton->onClick.AddListener([self, this] {
            if (self) ToggleMenu();
        });
    } else {
        Log::Error(mainChild->gameObject().name() +
                   ": the settings menu's main button has no Button");
    }
    // Drawn last, so the folded items stay under it and it takes the taps.
    mainChild->SetAsLastSibling();
    // Taken once, at start: folding, unfolding and ResetPositions all work from this stored point,
    // not from where the button is later.
    const Vec3 p = mainChild->position();
    mainButtonPosition = {p.x, p.y};
    ResetPositions();
}

void SettingsMenu::OnDestroy() {
    if (mainButton && listener_ != 0) mainButton->onClick.RemoveListener(listener_);
    listener_ = 0;
}

void SettingsMenu::DeclareMethods(MethodTable& t) {
    t.Add<&SettingsMenu::ToggleMenu>("ToggleMenu");
    t.Add<&SettingsMenu::ResetPositions>("ResetPositions");
}

void SettingsMenu::ResetPositions() {
    for (auto& item : menuItems)
        if (item && item->trans)
            item->trans->SetPosition({mainButtonPosition.x, mainButtonPosition.y, 0});
}

void SettingsMenu::ToggleMenu() {
    isExpanded = !isExpanded;
    if (isExpanded) {
        if (camButton && camButton->activeSelf()) camButton->SetActive(false);
        const Ease move = EaseOf(expandEase, "expandEase");
        for (size_t i = 0; i < menuItems.size(); ++i) {
            SettingsMenuItem* item = menuItems[i].Get();
            if (!item) continue;
            // With the main button at (50, 800) and spacing (0, -100), item 0 goes to (50, 700)
            // and item 2 to (50, 500). Skipped slots still advance i.
            const Vec2 to = mainButtonPosition + spacing * static_cast<float>(i + 1);
            if (item->trans) DOMove(*item->trans, {to.x, to.y, 0}, expandDuration)->SetEase(move);
            if (item->img) {
                // ResetPositions leaves alpha alone, so before the first unfolding the items may
                // be opaque; starting from 0 makes the fade-in visible then too.
                item->img->SetAlpha(0);
                DOFade(*item->img, 1, expandFadeDuration);
            }
        }
    } else {
        if (camButton && !camButton->activeSelf()) camButton->SetActive(true);
        const Ease move = EaseOf(collapseEase, "collapseEase");
        for (auto& ref : menuItems) {
            SettingsMenuItem* item = ref.Get();
            if (!item) continue;
            if (item->trans)
                DOMove(*item->trans, {mainButtonPosition.x, mainButtonPosition.y, 0},
                       collapseDuration)
                    ->SetEase(move);
            if (item->img) DOFade(*item->img, 0, collapseFadeDuration);
        }
    }
    if (mainButton) {
        // Fast mode takes the shorter way: 180 is half a turn each tap, 360 no turn at all.
        Transform& t = mainButton->transform();
        // A half turn leaves the button at 180 degrees. Going back to 0 first gives each tap the
        // same start and the same end, even when it interrupts a turn.
        t.SetEulerAngles({0, 0, 0});
        DORotate(t, {0, 0, isRotateButton ? 180.0f : 360.0f}, rotationDuration, RotateMode::Fast)
            ->SetEase(EaseOf(rotationEase, "rotationEase"));
    }
}

void SettingsMenu::OnItemClick(int index) {
    switch (index) {
        case 0:
            Log::Info("Home Button");
            break;
        case 1:
            Log::Info("Sounds");
            break;
        case 2:
            Log::Info("Vibration");
            break;
        default:
            break;
    }
}

void SettingsMenuItem::OnCreate() {
    img = GetComponent<Image>();
    trans = &transform();
    Transform* parent = transform().parent();
    settingsMenu = parent ? parent->gameObject().GetComponent<SettingsMenu>() : nullptr;
    // The second item is child 2 and gets index 1. Once the main button has moved to the end, the
    // same child would be at 1 and get 0, hence the reading on creation.
    index = transform().GetSiblingIndex() - 1;
    button = GetComponent<Button>();
    if (button) {
        Ref<Behaviour> self(this);
        listener_ = button->onClick.AddListener([self, this] {
            if (self) OnItemClick();
        });
    }
}

void SettingsMenuItem::OnDestroy() {
    // 0 stands for no listener, which is the case when the object had no Button on creation.
    if (button && listener_ != 0) button->onClick.RemoveListener(listener_);
    listener_ = 0;
}

void SettingsMenuItem::DeclareMethods(MethodTable& t) {
    t.Add<&SettingsMenuItem::OnItemClick>("OnItemClick");
}

void SettingsMenuItem::OnItemClick() {
    if (settingsMenu) settingsMenu->OnItemClick(index);
}

}  // namespace crowdrun
