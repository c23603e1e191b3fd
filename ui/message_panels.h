#pragma once
// Two panels any screen can open by event; nothing in the game raises their events yet.
//   UiCanvas_Tip            ShowTip with the text as element 0: a short message that hides
//                           itself two seconds after it became visible
//   UiCanvas_CodeNotEnough  ShowNotEnoughMoneyPanel: not enough coins, with a close button
//                           and a button that asks for a rewarded video (which grants nothing)
// Both are kept across scene loads and belong in the start scene.
#include <string>

#include "platform/time/routine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "ui/ui_canvas_panel.h"

namespace crowdrun {

class UiCanvas_Tip : public UiCanvasPanel {
    CROWDRUN_COMPONENT(UiCanvas_Tip)
    static constexpr float kShowSeconds = 2.0f;

    UiCanvas_Tip() : UiCanvasPanel({ClientEventType::ShowTip}, /*keptAcrossScenes=*/true) {}
    void Fields(FieldVisitor& v) override {
        v("canvasScaler", canvasScaler);
        v("txtTip", txtTip);
    }

    Ref<CanvasScaler> canvasScaler;
    Ref<Text> txtTip;

    // Sets the reference resolution and starts the timer.
    void show() override;
    // Shows the panel, then writes element 0 of `param`; a missing or non-text element empties
    // the line. A tip already visible keeps its timer: it still hides two seconds after it
    // first showed.
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;
    Routine WaitHiden();
};

class UiCanvas_CodeNotEnough : public UiCanvasPanel {
    CROWDRUN_COMPONENT(UiCanvas_CodeNotEnough)
    UiCanvas_CodeNotEnough()
        : UiCanvasPanel({ClientEventType::ShowNotEnoughMoneyPanel}, /*keptAcrossScenes=*/true) {}
    void Fields(FieldVisitor& v) override {
        v("CloseBtn", CloseBtn);
        v("AdBtn", AdBtn);
        v("canvasScaler", canvasScaler);
    }

    Ref<Button> CloseBtn;
    Ref<Button> AdBtn;
    Ref<CanvasScaler> canvasScaler;

    // Sets the reference resolution, attaches CloseBtn -> OnClickClose and AdBtn -> OnAdBtn.
    void show() override;
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;
    // Stores this panel's reward handler (replacing any other) and asks the facade for a
    // rewarded video. The panel stays open.
    void OnAdBtn();
    void DeclareMethods(MethodTable& t) override;

    // The handler OnAdBtn stores: recognises "1" (watched) and grants nothing either way.
    static void OnRewardResult(const std::string& code);
};

}  // namespace crowdrun
