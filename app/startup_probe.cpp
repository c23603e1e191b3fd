/*
 * Polls the live UI for a start button that a tap would reach, and times start-up on a monotonic
 * clock that wall-clock changes don't disturb.
 */
#include "app/startup_probe.h"

#include <chrono>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

namespace crowdrun {
namespace {

const auto g_processStart = std::chrono::steady_clock::now();
constexpr const char* kStartButton = "StartGame_Bt";

}  // namespace

bool MainMenuInteractive() {
    Engine* engine = Engine::TryCurrent();
    GameObject* go = engine ? engine->Find(kStartButton) : nullptr;
    if (!go) return false;
    const Button* button = go->GetComponent<Button>();
    if (!button || !button->IsInteractable()) return false;
    const Graphic* top = UiSystem::HitTest(UiLayout::FrameOf(*go).ScreenRect().center());
    // A hit on a child of the button, such as its label, counts as the button; an overlay outside
    // its hierarchy does not.
    return top && (&top->gameObject() == go || top->transform().IsChildOf(go->transform()));
}

double SecondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_processStart).count();
}

}  // namespace crowdrun
