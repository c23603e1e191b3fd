#pragma once
// Small UI behaviours of one or two steps each, wired in the scene.
//   ToogleHelper      a check box that shows a claim button (checked) or a close button
//                     (cleared); its state on each showing comes from the progress store's
//                     try-buff counter
//   ButtonManager     a close button that raises ShowHelperPanel
//   HidePanel         DeActive() hides its own object
//   TextHideOnClick   hides its own object at the first pointer press
//   PellTextLineFeed  turns the two characters "\n" written in its text into line breaks
//   OpenTarget        Open() shows the object `target`: a button that opens a sub-screen
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace crowdrun {

class ToogleHelper : public Behaviour {
    CROWDRUN_COMPONENT(ToogleHelper)
    void Fields(FieldVisitor& v) override {
        v("BtnClaim", BtnClaim);
        v("BtnClose", BtnClose);
        v("BtnToggle", BtnToggle);
        v("ObjSign", ObjSign);
    }

    Ref<GameObject> BtnClaim;
    Ref<GameObject> BtnClose;
    Ref<Button> BtnToggle;
    // The check mark.
    Ref<GameObject> ObjSign;

    void OnStart() override;
    // Advances the stored counter by two and takes the second answer as the state, so on the
    // XiaoMi channel the first three showings come up cleared and later ones checked.
    void OnEnable() override;
    void OnDestroy() override;
    void DeclareMethods(MethodTable& t) override;

    void OnClickBtnToggle();
    void ShowToggle();
    bool GetIsSelected() const { return IsSelected; }

private:
    bool IsSelected = false;
    ListenerId listener_ = 0;
};

class ButtonManager : public Behaviour {
    CROWDRUN_COMPONENT(ButtonManager)
    void DeclareMethods(MethodTable& t) override;
    void OnClickCloseBtn();
};

class HidePanel : public Behaviour {
    CROWDRUN_COMPONENT(HidePanel)
    void DeclareMethods(MethodTable& t) override;
    void DeActive();
};

class TextHideOnClick : public Behaviour {
    CROWDRUN_COMPONENT(TextHideOnClick)
    void OnUpdate() override;
};

class PellTextLineFeed : public Behaviour {
    CROWDRUN_COMPONENT(PellTextLineFeed)
    void OnStart() override;

    // `text` with every backslash followed by the letter n replaced by a line feed.
    static std::string Unescape(std::string text);

private:
    Ref<Text> myText;
};

class OpenTarget : public Behaviour {
    CROWDRUN_COMPONENT(OpenTarget)
    void Fields(FieldVisitor& v) override { v("target", target); }

    Ref<GameObject> target;

    void DeclareMethods(MethodTable& t) override;
    void Open();
};

}  // namespace crowdrun
