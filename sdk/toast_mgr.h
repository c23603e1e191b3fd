#pragma once
// The in-game toast: a short message on the toast panel of the scene.
//
//     ToastMgr::Instance()->Show("暂时没有广告!");     // main thread
//     ToastMgr::ShowFromAnyThread("...");              // any thread
//
// Show never touches the panel itself: the main-thread dispatcher shows the message when it
// next runs its queue (this frame's or the next frame's message stage). The manager never
// hides the panel; a ToastPanel on it does, a short while after the last message.
#include <functional>
#include <string>

#include "core/singleton_behaviour.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/ui/graphic.h"

namespace crowdrun {

class ToastMgr : public SingletonBehaviour<ToastMgr> {
    CROWDRUN_COMPONENT(ToastMgr)
public:
    Ref<Text> toastText;
    Ref<GameObject> panel;

    void Fields(FieldVisitor& v) override {
        v("toastText", toastText);
        v("panel", panel);
    }

    void OnCreate() override;
    // Safe from any thread once the manager has been taken on the main thread. `callBack` is
    // accepted for callers that pass one and never called.
    void Show(const std::string& mess, std::function<void()> callBack = nullptr);
    // For threads that have no manager at hand: the instance is looked up on the main thread.
    static void ShowFromAnyThread(std::string mess);

private:
    void Display(const std::string& mess);

    // Taken on the main thread, so Show can hand it to the dispatcher from any thread.
    Ref<ToastMgr> self_;
};

// On the toast panel: hides it `hideAfter` seconds of real time after the last message
// appeared on `text` (or after it was shown, without a text).
class ToastPanel : public Behaviour {
    CROWDRUN_COMPONENT(ToastPanel)
public:
    float hideAfter = 2.0f;
    Ref<Text> text;

    void Fields(FieldVisitor& v) override {
        v("hideAfter", hideAfter);
        v("text", text);
    }

    void OnEnable() override;
    void OnUpdate() override;

private:
    double shownAt_ = 0;
    std::string shownText_;
};

}  // namespace crowdrun
