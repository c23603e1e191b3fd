#pragma once
// The panels that show the legal texts and other fixed content, and the buttons that open
// them. Buttons and panels never call each other: a button raises a client event, the panel
// listens for it. These panels end with their scene (they are not kept), have no hide event,
// and look their controls up by object name each time they show, so those names must be
// unique among the active objects.
//
//   panel                    opens on                close button
//   UiCanvas_EmailPanel      OpenEmailPanel          "Btn_Close_UserPanel"
//   UiCanvas_UserAgreement   OpenUserAgreementPanel  "CloseButton_UserAgreement"
//   UiCanvas_PrivacyPolicy   OpenPrivacyPolicyPanel  "CloseButton_PrivacyPolicy"
//   UiCanvas_SettingPanel    OpenSettingPanel        "CloseButton_SettingPanel"
//
// The two text panels write their text into the object "UserContent_UserAgreement" /
// "UserContent_PrivacyPolicy", size it 524 wide and as tall as the loaded height, and make its
// parent (the scroll view's content) exactly as tall, so the text scrolls to its end.
#include <string>

#include "ui/ui_canvas_panel.h"

namespace crowdrun {

// A compliance panel: one open event, a close button found by name when shown.
class CompliancePanel : public UiCanvasPanel {
public:
    static constexpr const char* kTypeName = "CompliancePanel";

    void show() override;
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;

protected:
    CompliancePanel(ClientEventType openEvent, const char* closeButtonName)
        : UiCanvasPanel({openEvent}, /*keptAcrossScenes=*/false),
          openEvent_(openEvent),
          closeButtonName_(closeButtonName) {}
    // The content step of show(), before the close button is attached.
    virtual void ShowContent() {}
    // Writes `text` into the named text object and sizes it and its scroll content.
    static void ShowText(const char* textObjectName, const std::string& text, int height);

private:
    ClientEventType openEvent_;
    const char* closeButtonName_;
};

class UiCanvas_EmailPanel : public CompliancePanel {
    CROWDRUN_COMPONENT(UiCanvas_EmailPanel)
    UiCanvas_EmailPanel()
        : CompliancePanel(ClientEventType::OpenEmailPanel, "Btn_Close_UserPanel") {}
};

class UiCanvas_UserAgreement : public CompliancePanel {
    CROWDRUN_COMPONENT(UiCanvas_UserAgreement)
    static constexpr float kTextWidth = 524;

    UiCanvas_UserAgreement()
        : CompliancePanel(ClientEventType::OpenUserAgreementPanel, "CloseButton_UserAgreement") {}

protected:
    void ShowContent() override;
};

class UiCanvas_PrivacyPolicy : public CompliancePanel {
    CROWDRUN_COMPONENT(UiCanvas_PrivacyPolicy)
    UiCanvas_PrivacyPolicy()
        : CompliancePanel(ClientEventType::OpenPrivacyPolicyPanel, "CloseButton_PrivacyPolicy") {}

protected:
    void ShowContent() override;
};

class UiCanvas_SettingPanel : public CompliancePanel {
    CROWDRUN_COMPONENT(UiCanvas_SettingPanel)
    UiCanvas_SettingPanel()
        : CompliancePanel(ClientEventType::OpenSettingPanel, "CloseButton_SettingPanel") {}
};

// [SECTION] The buttons. Each sits on an object with a Button and attaches its click handler
// before its first frame; a click raises the panel's event with an empty parameter array.

class UserAgreementButton : public Behaviour {
    CROWDRUN_COMPONENT(UserAgreementButton)
    void OnStart() override;
    void OnDestroy() override;
    void DeclareMethods(MethodTable& t) override;
    void OnclickButton();

private:
    ListenerId listener_ = 0;
};

class PrivacyPolicyButton : public Behaviour {
    CROWDRUN_COMPONENT(PrivacyPolicyButton)
    void OnStart() override;
    void OnDestroy() override;
    void DeclareMethods(MethodTable& t) override;
    void OnClickButton();

private:
    ListenerId listener_ = 0;
};

// Shown only in builds for the Oppo and Vivo channels, decided once before its first frame.
class EmailButton : public Behaviour {
    CROWDRUN_COMPONENT(EmailButton)
    void OnStart() override;
    void OnDestroy() override;
    void DeclareMethods(MethodTable& t) override;
    void OnclickButton();

    // The visibility rule for given channel flags, so every channel can be checked in one build.
    static bool ShownFor(bool isOppo, bool isVivo) { return isOppo || isVivo; }

private:
    ListenerId listener_ = 0;
};

// Opens the settings panel; ShowSettingBtn shows it and HidenSetingBtn hides it, even while it
// is hidden, since it stays registered until it is destroyed.
class BtnSetting : public Behaviour, public IClientEventListener {
    CROWDRUN_COMPONENT(BtnSetting)
    void OnStart() override;
    void OnDestroy() override;
    void DeclareMethods(MethodTable& t) override;
    void OnClickBtn();
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;

private:
    ListenerId listener_ = 0;
};

}  // namespace crowdrun
