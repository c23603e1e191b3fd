#pragma once
// The pattern every UiCanvas_ panel shares. A panel is a behaviour on the root object of its
// own panel; it opens and closes on client events, never by being called:
//
//   created     registers for its events, finds its controls, sets its canvas group's alpha
//               to 1, keeps its object across scene loads (if it is a kept panel) and hides
//               itself, whatever it was authored with; the object must be active in the scene
//               so that this runs. A kept panel whose type is already kept (its scene was
//               loaded again) removes itself instead.
//   enabled     show(): prepares the panel and attaches its click handlers
//   OnClickClose()  detaches those handlers (handlers set in the scene stay) and hides it
//   destroyed   unregisters
//
// Because handlers are attached on every showing and removed on every closing, one click runs
// each handler once however often the panel was opened. An open event for a visible panel
// changes nothing, since show() only runs when the object becomes active.
#include <functional>
#include <utility>
#include <vector>

#include "core/event_manager.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_types.h"

namespace crowdrun {

class CanvasScaler;

class UiCanvasPanel : public Behaviour, public IClientEventListener {
public:
    static constexpr const char* kTypeName = "UiCanvasPanel";

    // Prepares the panel and attaches its click handlers; runs each time the panel shows.
    virtual void show() {}
    // Detaches the handlers that show() attached and hides the panel.
    virtual void OnClickClose();

    void OnCreate() override;
    void OnEnable() override { show(); }
    void OnDestroy() override;
    void DeclareMethods(MethodTable& t) override;

    // Handlers this panel has attached and not yet removed (tests and diagnostics).
    size_t attachedHandlerCount() const { return attached_.size(); }

protected:
    // `events` are registered when the panel is created and unregistered when it is destroyed.
    UiCanvasPanel(std::vector<ClientEventType> events, bool keptAcrossScenes)
        : events_(std::move(events)), kept_(keptAcrossScenes) {}

    // Kept panels: another of the same type already lives in the persistent scene.
    bool AlreadyKept() const;
    // Finds the controls that are looked up once, when the panel is created.
    virtual void FindControls() {}

    // Adds a click handler to `button` that runs `action` while this panel exists; remembered
    // so that DetachHandlers() can take it off again. A missing button logs one line.
    void Attach(Button* button, const char* what, std::function<void()> action);
    void DetachHandlers();
    // Activates the panel's object (which runs show() if it was hidden).
    void Open() { gameObject().SetActive(true); }
    void Hide() { gameObject().SetActive(false); }

private:
    struct Attached {
        Ref<Button> button;
        ListenerId id;
    };
    std::vector<ClientEventType> events_;
    bool kept_;
    std::vector<Attached> attached_;
};

// Adds `action` as a click handler of the Button on `self`'s own object, guarded so that a
// click after `self` is gone does nothing. Returns the listener id (0, logged, without a
// Button).
ListenerId AttachOwnClick(Behaviour& self, std::function<void()> action);
// Removes a handler added by AttachOwnClick, if the Button is still there.
void DetachOwnClick(Behaviour& self, ListenerId& id);

// The tip and the not-enough-coins panel lay their canvas out upright on a portrait screen:
// 720 by 1280 when the screen is taller than wide, 1280 by 720 otherwise (a square included).
// The scaler's width-or-height match is left as it is.
void ApplyReferenceResolution(CanvasScaler* scaler);

}  // namespace crowdrun
