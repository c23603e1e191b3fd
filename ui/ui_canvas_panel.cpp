/*
 * Runs the life cycle the canvas panels share: creation registers for client events and leaves the
 * panel hidden, enabling runs show(), and closing or destroying takes its click handlers off.
 * Attach() records each button and listener id in attached_, which DetachHandlers() empties. The
 * free functions below serve a behaviour with one button of its own, whose caller holds the id,
 * and pick a canvas layout from the screen's shape.
 */
#include "ui/ui_canvas_panel.h"

#include <string>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/methods.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_screen.h"

namespace crowdrun {

bool UiCanvasPanel::AlreadyKept() const {
    Engine& engine = Engine::Current();
    // The search is by base class, so it also returns panels of other types; the type name picks
    // out the same kind. A copy outside the persistent scene or already being destroyed does not
    // count, or two copies could each give way to the other.
    for (UiCanvasPanel* other : engine.FindObjectsOfType<UiCanvasPanel>(true))
        if (other != this && other->kept_ && std::string_view(other->TypeName()) == TypeName() &&
            !other->IsBeingDestroyed() && other->gameObject().scene() == &engine.persistentScene())
            return true;
    return false;
}

void UiCanvasPanel::OnCreate() {
    if (kept_ && AlreadyKept()) {
        // The start scene loaded again (the home button): the panel kept from the first load
        // goes on serving; a second copy would answer every event twice.
        Log::Info(gameObject().name() + ": " + TypeName() +
                  " is already kept; this copy is removed");
        Hide();
        Destroy(&gameObject());
        return;
    }
    for (ClientEventType type : events_)
        EventManager::Instance().RegisterClientEventListener(type, this);
    FindControls();
    if (auto* group = GetComponent<CanvasGroup>()) group->SetAlpha(1);
    if (kept_) Engine::Current().MarkPersistent(gameObject());
    Hide();
}

void UiCanvasPanel::OnDestroy() {
    DetachHandlers();
    for (ClientEventType type : events_)
        EventManager::Instance().UnRegisterClientEventListener(type, this);
}

void UiCanvasPanel::OnClickClose() {
    DetachHandlers();
    Hide();
}

void UiCanvasPanel::DeclareMethods(MethodTable& t) {
    t.Add<&UiCanvasPanel::OnClickClose>("OnClickClose");
}

void UiCanvasPanel::Attach(Button* button, const char* what, std::function<void()> action) {
    if (!button) {
        Log::Warning(gameObject().name() + ": " + what + " has no button; its click does nothing");
        return;
    }
    // The guard keeps a click that comes after the panel is gone from reaching it.
    Ref<Behaviour> self(this);
    ListenerId id = button->onClick.AddListener([self, action = std::move(action)] {
        if (self) action();
    });
    // Id 0 stands for no listener, so there is nothing to remember for removal.
    if (id != 0) attached_.push_back({Ref<Button>(button), id});
}

void UiCanvasPanel::DetachHandlers() {
    // A button destroyed before the panel is skipped. Clearing the list makes a second call do
    // nothing, as when a closed panel is later destroyed.
    for (Attached& a : attached_)
        if (a.button) a.button->onClick.RemoveListener(a.id);
    attached_.clear();
}

ListenerId AttachOwnClick(Behaviour& self, std::function<void()> action) {
    auto* button = self.GetComponent<Button>();
    if (!button) {
        Log::Warning(self.gameObject().name() + ": " + self.TypeName() +
                     " needs a Button on its object; its click does nothing");
        return 0;
    }
    Ref<Behaviour> guard(&self);
    return button->onClick.AddListener([guard, action = std::move(action)] {
        if (guard) action();
    });
}

void DetachOwnClick(Behaviour& self, ListenerId& id) {
    if (id == 0) return;
    if (auto* button = self.GetComponent<Button>()) button->onClick.RemoveListener(id);
    // Zeroed even when the button is gone, so a repeated call returns at once.
    id = 0;
}

void ApplyReferenceResolution(CanvasScaler* scaler) {
    if (!scaler) {
        Log::Warning("panel has no canvas scaler; its reference resolution stays as authored");
        return;
    }
    // A 1080 by 1920 screen gives 720 by 1280; 1920 by 1080 gives 1280 by 720.
    const bool portrait = UiScreen::height() > UiScreen::width();
    scaler->SetReferenceResolution(portrait ? Vec2{720, 1280} : Vec2{1280, 720});
}

}  // namespace crowdrun
