/*
 * Connects the legal text panels with the buttons that open them, purely through client events: a
 * button dispatches its open event and the panel listening for it calls Open(). Showing a panel
 * fills in its text and attaches its close button. The buttons attach their click handler in
 * OnStart and keep the listener handle so that OnDestroy can remove it.
 */
#include "ui/compliance_panels.h"

#include <string>

#include "core/version.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/methods.h"
#include "platform/scene/transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "ui/privacy_policy_tool.h"

namespace crowdrun {

void CompliancePanel::show() {
    // The text is set on showing and not at creation, so the panel displays whatever
    // PrivacyPolicyTool holds at that moment.
    ShowContent();
    GameObject* close = Engine::Current().Find(closeButtonName_);
    Attach(close ? close->GetComponent<Button>() : nullptr, closeButtonName_,
           [this] { OnClickClose(); });
}

void CompliancePanel::OnClientEventHandler(ClientEventType type, const ParamArray&) {
    if (type == openEvent_) Open();
}

// The height comes from the caller and is not measured from the text, so content and height have
// to be kept in step in PrivacyPolicyTool.
void CompliancePanel::ShowText(const char* textObjectName, const std::string& text, int height) {
    GameObject* holder = Engine::Current().Find(textObjectName);
    Text* label = holder ? holder->GetComponent<Text>() : nullptr;
    if (!label) {
        Log::Error(std::string("legal text panel: no Text named \"") + textObjectName + "\"");
        return;
    }
    label->SetText(text);
    const float h = static_cast<float>(height);
    if (auto* rect = holder->GetComponent<RectTransform>())
        rect->SetSizeDelta({UiCanvas_UserAgreement::kTextWidth, h});
    // The parent takes the same height so that it grows with the text it contains. A holder
    // without a parent, or without a RectTransform on it, just skips this step.
    if (Transform* parent = holder->transform().parent())
        if (auto* content = parent->gameObject().GetComponent<RectTransform>())
            content->SetSizeDelta({0, h});
}

void UiCanvas_UserAgreement::ShowContent() {
    ShowText("UserContent_UserAgreement", PrivacyPolicyTool::UserAgreementContent,
             PrivacyPolicyTool::UserAgreementHeight);
}

void UiCanvas_PrivacyPolicy::ShowContent() {
    ShowText("UserContent_PrivacyPolicy", PrivacyPolicyTool::PrivacyPolicyContent,
             PrivacyPolicyTool::PrivacyPolicyHeight);
}

// [SECTION] Buttons.

void UserAgreementButton::OnStart() {
    listener_ = AttachOwnClick(*this, [this] { OnclickButton(); });
}
void UserAgreementButton::OnDestroy() {
    DetachOwnClick(*this, listener_);
}
void UserAgreementButton::DeclareMethods(MethodTable& t) {
    // The spelling has a lowercase c, unlike the OnClickButton of PrivacyPolicyButton, so the two
    // names are not interchangeable.
    t.Add<&UserAgreementButton::OnclickButton>("OnclickButton");
}
void UserAgreementButton::OnclickButton() {
    EventManager::Instance().DispatchClientEvent(ClientEventType::OpenUserAgreementPanel, {});
}

void PrivacyPolicyButton::OnStart() {
    listener_ = AttachOwnClick(*this, [this] { OnClickButton(); });
}
void PrivacyPolicyButton::OnDestroy() {
    DetachOwnClick(*this, listener_);
}
void PrivacyPolicyButton::DeclareMethods(MethodTable& t) {
    t.Add<&PrivacyPolicyButton::OnClickButton>("OnClickButton");
}
void PrivacyPolicyButton::OnClickButton() {
    EventManager::Instance().DispatchClientEvent(ClientEventType::OpenPrivacyPolicyPanel, {});
}

void EmailButton::OnStart() {
    // Visibility is decided once at start from the two channel flags. The handler is attached even
    // when the button is hidden.
    gameObject().SetActive(ShownFor(Version::IsOppo(), Version::IsVivo()));
    listener_ = AttachOwnClick(*this, [this] { OnclickButton(); });
}
void EmailButton::OnDestroy() {
    DetachOwnClick(*this, listener_);
}
void EmailButton::DeclareMethods(MethodTable& t) {
    t.Add<&EmailButton::OnclickButton>("OnclickButton");
}
void EmailButton::OnclickButton() {
    EventManager::Instance().DispatchClientEvent(ClientEventType::OpenEmailPanel, {});
}

void BtnSetting::OnStart() {
    // Registration lasts from OnStart to OnDestroy, not from enable to disable. HidenSetingBtn
    // deactivates this very object, and it must still receive the ShowSettingBtn that brings it
    // back.
    EventManager::Instance().RegisterClientEventListener(ClientEventType::HidenSetingBtn, this);
    EventManager::Instance().RegisterClientEventListener(ClientEventType::ShowSettingBtn, this);
    listener_ = AttachOwnClick(*this, [this] { OnClickBtn(); });
}

void BtnSetting::OnDestroy() {
    // The event manager was given this object's pointer, so both registrations must end before the
    // object is gone.
    EventManager::Instance().UnRegisterClientEventListener(ClientEventType::HidenSetingBtn, this);
    EventManager::Instance().UnRegisterClientEventListener(ClientEventType::ShowSettingBtn, this);
    DetachOwnClick(*this, listener_);
}

void BtnSetting::DeclareMethods(MethodTable& t) {
    t.Add<&BtnSetting::OnClickBtn>("OnClickBtn");
}

void BtnSetting::OnClickBtn() {
    EventManager::Instance().DispatchClientEvent(ClientEventType::OpenSettingPanel, {});
}

void BtnSetting::OnClientEventHandler(ClientEventType type, const ParamArray&) {
    if (type == ClientEventType::ShowSettingBtn) gameObject().SetActive(true);
    if (type == ClientEventType::HidenSetingBtn) gameObject().SetActive(false);
}

}  // namespace crowdrun
