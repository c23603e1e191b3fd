/*
 * Turns ad events into placeholder panels: the open event shows the panel, show() attaches the
 * handler to the close button, and a hide event takes the same path as a click. Full-screen panels
 * register with FullScreenAd for as long as they are enabled. The countdown runs separately and
 * only writes text.
 */
#include "ui/ad_placeholder_panels.h"

#include <cmath>
#include <string>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"
#include "sdk/full_screen_ad.h"
#include "sdk/sdk_manager.h"

namespace crowdrun {
namespace {

// The base constructor needs this list before the panel's own members are initialised, so it is
// built from the constructor arguments.
std::vector<ClientEventType> EventsOf(ClientEventType open, std::optional<ClientEventType> hide) {
    std::vector<ClientEventType> events{open};
    if (hide) events.push_back(*hide);
    return events;
}

}  // namespace

AdPlaceholderPanel::AdPlaceholderPanel(ClientEventType openEvent,
                                       std::optional<ClientEventType> hideEvent, bool fullScreen)
    : UiCanvasPanel(EventsOf(openEvent, hideEvent), /*keptAcrossScenes=*/true),
      openEvent_(openEvent),
      hideEvent_(hideEvent),
      fullScreen_(fullScreen) {}

void AdPlaceholderPanel::OnEnable() {
    if (fullScreen_) FullScreenAd::Cover(this);
    UiCanvasPanel::OnEnable();
}

void AdPlaceholderPanel::OnDisable() {
    // Tied to disabling and not to the close click, so the cover also ends when the panel is
    // deactivated some other way.
    if (fullScreen_) FullScreenAd::Uncover(this);
}

void AdPlaceholderPanel::FindControls() {
    Transform* close = transform().Find(kClosePath);
    BtnClose = close ? close->gameObject().GetComponent<Button>() : nullptr;
    if (!BtnClose)
        Log::Error(gameObject().name() + ": no Button at \"" + kClosePath +
                   "\"; the placeholder cannot be closed by a click");
}

void AdPlaceholderPanel::show() {
    Attach(BtnClose.Get(), "the close control", [this] { OnClickClose(); });
}

void AdPlaceholderPanel::OnClientEventHandler(ClientEventType type, const ParamArray&) {
    if (type == openEvent_) {
        Open();
    } else if (hideEvent_ && type == *hideEvent_) {
        OnClickClose();
    }
}

void UiCanvas_RewardVideo::OnClickClose() {
    // Handlers go first, so another click cannot report the same video twice.
    DetachHandlers();
    SDKManager::Instance().RewardVideoCallBack();
    Hide();
}

void PlaceholderCountdown::OnEnable() {
    startedAt_ = Time::realtimeSinceStartup();
    // remaining() never returns -1, so each showing writes its text at once.
    shown_ = -1;
    Write();
}

void PlaceholderCountdown::OnUpdate() {
    Write();
}

int PlaceholderCountdown::remaining() const {
    const double left = seconds - (Time::realtimeSinceStartup() - startedAt_);
    // Rounding up keeps 1 on display until the end: with 15 s set, 14.2 s elapsed leaves 0.8,
    // shown as 1.
    return left <= 0 ? 0 : static_cast<int>(std::ceil(left));
}

void PlaceholderCountdown::Write() {
    const int left = remaining();
    if (left == shown_ || !text) return;
    shown_ = left;
    if (left == 0) {
        text->SetText(doneText);
        return;
    }
    std::string line = runningFormat;
    // Only the first {0} is replaced, and a format without one is shown unchanged.
    if (size_t at = line.find("{0}"); at != std::string::npos)
        line.replace(at, 3, std::to_string(left));
    text->SetText(line);
}

}  // namespace crowdrun
