/*
 * Carries messages to the main thread, where Display activates the panel and then sets its text.
 * The panel's own component tracks that text and deactivates the panel once it has stayed
 * unchanged long enough.
 */
#include "sdk/toast_mgr.h"

#include "platform/log/log.h"
#include "platform/time/dispatcher.h"
#include "platform/time/time.h"

namespace crowdrun {

void ToastMgr::OnCreate() {
    SingletonBehaviour<ToastMgr>::OnCreate();
    self_ = this;
}

void ToastMgr::Show(const std::string& mess, std::function<void()>) {
    Ref<ToastMgr> self = self_.WasSet() ? self_ : Ref<ToastMgr>(this);
    PostToMainThread([self, mess] {
        // Looked up when the queue runs, since the manager may be gone by then; the message is
        // then dropped.
        if (ToastMgr* mgr = self.Get()) mgr->Display(mess);
    });
}

void ToastMgr::ShowFromAnyThread(std::string mess) {
    PostToMainThread([mess = std::move(mess)] { Instance()->Display(mess); });
}

void ToastMgr::Display(const std::string& mess) {
    if (!panel) {
        Log::Error("ToastMgr: no toast panel to show \"" + mess + "\" on");
        return;
    }
    panel->SetActive(true);
    if (toastText)
        toastText->SetText(mess);
    else
        Log::Error("ToastMgr: no toast text to show \"" + mess + "\" on");
}

void ToastPanel::OnEnable() {
    shownAt_ = Time::unscaledTimeAsDouble();
    shownText_ = text ? text->text() : std::string();
}

void ToastPanel::OnUpdate() {
    // A changed text restarts the count, so a message replacing another gets its full time.
    if (text && text->text() != shownText_) {
        shownText_ = text->text();
        shownAt_ = Time::unscaledTimeAsDouble();
    }
    if (Time::unscaledTimeAsDouble() - shownAt_ >= hideAfter) gameObject().SetActive(false);
}

}  // namespace crowdrun
