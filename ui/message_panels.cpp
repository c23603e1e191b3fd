/*
 * Opens two panels on client events: each handler filters its event and calls Open, while show
 * sets the panel up, with a closing timer for the tip and click handlers for the other.
 */
#include "ui/message_panels.h"

#include <variant>

#include "platform/log/log.h"
#include "platform/scene/methods.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_manager.h"

namespace crowdrun {

void UiCanvas_Tip::show() {
    ApplyReferenceResolution(canvasScaler.Get());
    StartCoroutine(std::make_unique<Routine>(WaitHiden()));
}

void UiCanvas_Tip::OnClientEventHandler(ClientEventType type, const ParamArray& param) {
    if (type != ClientEventType::ShowTip) return;
    Open();
    std::string line;
    // The emptiness check must come first, as it guards param[0]; get_if then gives null for
    // another type, where std::get would throw.
    if (!param.empty())
        if (const auto* text = std::get_if<std::string>(&param[0])) line = *text;
    if (txtTip) txtTip->SetText(line);
}

Routine UiCanvas_Tip::WaitHiden() {
    co_yield WaitForSeconds(kShowSeconds);
    OnClickClose();
}

void UiCanvas_CodeNotEnough::show() {
    ApplyReferenceResolution(canvasScaler.Get());
    Attach(CloseBtn.Get(), "CloseBtn", [this] { OnClickClose(); });
    Attach(AdBtn.Get(), "AdBtn", [this] { OnAdBtn(); });
}

void UiCanvas_CodeNotEnough::OnClientEventHandler(ClientEventType type, const ParamArray&) {
    if (type == ClientEventType::ShowNotEnoughMoneyPanel) Open();
}

void UiCanvas_CodeNotEnough::OnAdBtn() {
    // Stored before the request, so a result that arrives during ShowReward already finds it. The
    // handler is static and needs no live panel.
    NimboSDKInterface::Instance().OnRewardVideo = &UiCanvas_CodeNotEnough::OnRewardResult;
    SDKManager::Instance().ShowReward();
}

void UiCanvas_CodeNotEnough::OnRewardResult(const std::string& code) {
    // This panel grants nothing for a video; the result is only noted.
    Log::Info(code == "1" ? "not-enough-coins video: watched"
                          : "not-enough-coins video: not watched");
}

void UiCanvas_CodeNotEnough::DeclareMethods(MethodTable& t) {
    // Keeps the base panel's methods in the table, since this override replaces its version.
    UiCanvasPanel::DeclareMethods(t);
    t.Add<&UiCanvas_CodeNotEnough::OnAdBtn>("OnAdBtn");
}

}  // namespace crowdrun
