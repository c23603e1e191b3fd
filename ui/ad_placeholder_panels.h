#pragma once
// Placeholder panels that stand in for the channel's ads where no channel SDK is present: the
// SDK implementation for builds without the Android side raises their open and hide events
// instead of showing real ads, so every ad flow can be played to its end. Each needs a child at
// "Panel/AD/Close" carrying a Button, and a CanvasGroup on its root. All are kept across
// scene loads, so they belong in the start scene.
//
//   panel                  opens on          hidden by
//   UiCanvas_BigNative     OpenBigNative     HidenBigNative or its close button
//   UiCanvas_Banner        OpenBanner        HiddenBanner or its close button
//   UiCanvas_Inters        OpenInters        its close button
//   UiCanvas_RewardVideo   OpenRewardVideo   its close button, which reports the video watched
//
// The interstitial and the video cover the whole screen: while one shows, the game stands
// still behind it (full_screen_ad.h).
#include <optional>
#include <string>

#include "platform/scene/component.h"
#include "platform/ui/graphic.h"
#include "ui/ui_canvas_panel.h"

namespace crowdrun {

// The part the four placeholders share: the close button found below the panel.
class AdPlaceholderPanel : public UiCanvasPanel {
public:
    static constexpr const char* kTypeName = "AdPlaceholderPanel";
    static constexpr const char* kClosePath = "Panel/AD/Close";

    // Attaches the close handler.
    void show() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;

    Button* closeButton() const { return BtnClose.Get(); }

protected:
    // Without a hide event only the close button hides the panel.
    AdPlaceholderPanel(ClientEventType openEvent, std::optional<ClientEventType> hideEvent,
                       bool fullScreen = false);
    void FindControls() override;

private:
    Ref<Button> BtnClose;
    ClientEventType openEvent_;
    std::optional<ClientEventType> hideEvent_;
    bool fullScreen_;
};

class UiCanvas_BigNative : public AdPlaceholderPanel {
    CROWDRUN_COMPONENT(UiCanvas_BigNative)
    UiCanvas_BigNative()
        : AdPlaceholderPanel(ClientEventType::OpenBigNative, ClientEventType::HidenBigNative) {}
};

class UiCanvas_Banner : public AdPlaceholderPanel {
    CROWDRUN_COMPONENT(UiCanvas_Banner)
    UiCanvas_Banner()
        : AdPlaceholderPanel(ClientEventType::OpenBanner, ClientEventType::HiddenBanner) {}
};

class UiCanvas_Inters : public AdPlaceholderPanel {
    CROWDRUN_COMPONENT(UiCanvas_Inters)
    UiCanvas_Inters() : AdPlaceholderPanel(ClientEventType::OpenInters, std::nullopt, true) {}
};

class UiCanvas_RewardVideo : public AdPlaceholderPanel {
    CROWDRUN_COMPONENT(UiCanvas_RewardVideo)
    UiCanvas_RewardVideo()
        : AdPlaceholderPanel(ClientEventType::OpenRewardVideo, std::nullopt, true) {}

    // Reports the video as watched to the end ("1") to whatever reward callback is stored now;
    // there is no skipped or failed outcome on this path.
    void OnClickClose() override;
};

// The countdown a video placeholder shows, as a real rewarded video does: on every showing it
// counts `seconds` down on the unscaled clock, writing `runningFormat` with {0} replaced by the
// whole seconds left, then `doneText`. It only informs: the close button works throughout.
class PlaceholderCountdown : public Behaviour {
    CROWDRUN_COMPONENT(PlaceholderCountdown)
    void Fields(FieldVisitor& v) override {
        v("text", text);
        v("seconds", seconds);
        v("runningFormat", runningFormat);
        v("doneText", doneText);
    }

    Ref<Text> text;
    float seconds = 15;
    std::string runningFormat = "{0} 秒后可获得奖励";
    std::string doneText = "奖励已获得";

    void OnEnable() override;
    void OnUpdate() override;

    // Whole seconds still to count, rounded up; 0 once done.
    int remaining() const;

private:
    void Write();
    double startedAt_ = 0;
    int shown_ = -1;
};

}  // namespace crowdrun
