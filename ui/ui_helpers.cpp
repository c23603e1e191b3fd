/*
 * Implements small behaviours that switch scene objects on and off, raise a client event or
 * rewrite a label. ToogleHelper is the one with lasting state: OnStart adds its click listener,
 * OnEnable reloads IsSelected from KaleoTool, and both OnEnable and a click end in ShowToggle(),
 * which brings the objects in line with that flag. The others act in a single step and keep no
 * state between calls that later steps depend on.
 */
#include "ui/ui_helpers.h"

#include "core/event_manager.h"
#include "core/kaleo_tool.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/methods.h"

namespace crowdrun {

void ToogleHelper::OnStart() {
    if (!BtnToggle) {
        Log::Warning(gameObject().name() +
                     ": ToogleHelper has no BtnToggle; it cannot be switched");
        return;
    }
    Ref<Behaviour> self(this);
    listener_ = BtnToggle->onClick.AddListener([self, this] {
        if (self) OnClickBtnToggle();
    });
}

void ToogleHelper::OnEnable() {
    KaleoTool::SetTryBuffSelected();
    IsSelected = KaleoTool::SetTryBuffSelected();
    ShowToggle();
}

void ToogleHelper::OnDestroy() {
    if (BtnToggle && listener_ != 0) BtnToggle->onClick.RemoveListener(listener_);
    listener_ = 0;
}

void ToogleHelper::DeclareMethods(MethodTable& t) {
    t.Add<&ToogleHelper::OnClickBtnToggle>("OnClickBtnToggle");
    t.Add<&ToogleHelper::ShowToggle>("ShowToggle");
}

void ToogleHelper::OnClickBtnToggle() {
    // Only the field changes; nothing is written back to KaleoTool, so the next OnEnable replaces
    // the player's choice.
    IsSelected = !IsSelected;
    ShowToggle();
}

void ToogleHelper::ShowToggle() {
    if (BtnClaim) BtnClaim->SetActive(IsSelected);
    if (BtnClose) BtnClose->SetActive(!IsSelected);
    if (ObjSign) ObjSign->SetActive(IsSelected);
}

void ButtonManager::DeclareMethods(MethodTable& t) {
    t.Add<&ButtonManager::OnClickCloseBtn>("OnClickCloseBtn");
}

void ButtonManager::OnClickCloseBtn() {
    EventManager::Instance().DispatchClientEvent(ClientEventType::ShowHelperPanel, {});
    Log::Info("OnClickCloseBtn");
}

void HidePanel::DeclareMethods(MethodTable& t) {
    t.Add<&HidePanel::DeActive>("DeActive");
}

void HidePanel::DeActive() {
    gameObject().SetActive(false);
}

void TextHideOnClick::OnUpdate() {
    // The pointer's position is not tested, so a press anywhere hides the object.
    if (Input::GetMouseButtonDown(0)) gameObject().SetActive(false);
}

std::string PellTextLineFeed::Unescape(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The length test keeps a backslash at the very end as it is. Typed as a, backslash, n, b,
        // four characters become three; with two backslashes before the n, the first is copied and
        // the second joins the n as a line feed.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void PellTextLineFeed::OnStart() {
    myText = GetComponent<Text>();
    if (!myText) {
        Log::Warning(gameObject().name() + ": PellTextLineFeed needs a Text on its object");
        return;
    }
    // Converted once, at start; text set on the label later keeps its typed backslashes.
    myText->SetText(Unescape(myText->text()));
}

void OpenTarget::DeclareMethods(MethodTable& t) {
    t.Add<&OpenTarget::Open>("Open");
}

void OpenTarget::Open() {
    if (!target) {
        Log::Warning(gameObject().name() + ": OpenTarget has no target");
        return;
    }
    target->SetActive(true);
}

}  // namespace crowdrun
