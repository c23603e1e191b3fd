/*
 * Turns the screen's pixel size into a canvas's scale and size, and keeps enabled canvases
 * registered with the UI runtime. Canvas asks the scaler on its own object for the factor and
 * divides the screen by it. These results are computed on every call, not cached, so a changed
 * screen size or scaler field shows up at the next query.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_system.h"

namespace crowdrun {

// [SECTION] Canvas

float Canvas::scaleFactor() const {
    // The first enabled scaler decides; disabled ones are skipped.
    for (CanvasScaler* s : gameObject().GetComponents<CanvasScaler>())
        if (s->enabled()) return s->ComputeScaleFactor(UiScreen::width(), UiScreen::height());
    return 1;
}

Vec2 Canvas::size() const {
    // ComputeScaleFactor returns a positive, finite number, so this divisor is never zero.
    float s = scaleFactor();
    return {UiScreen::width() / s, UiScreen::height() / s};
}

bool Canvas::isRootCanvas() const {
    return UiLayout::RootCanvasOf(gameObject()) == this;
}

void Canvas::OnCreate() {
    CheckEnumField<CanvasRenderMode>(renderMode_, "Canvas", "renderMode", gameObject().name());
}

void Canvas::OnEnable() {
    if (UiRuntime* rt = UiSystem::Runtime()) rt->Add(*this);
    if (isRootCanvas()) UiLayout::SyncCanvasTransform(*this);
}

void Canvas::OnDisable() {
    if (UiRuntime* rt = UiSystem::FindRuntime()) rt->Remove(*this);
}

// [SECTION] CanvasScaler

float CanvasScaler::ComputeScaleFactor(int width, int height) const {
    float s = 1;
    if (uiScaleMode() == CanvasScaleMode::ConstantPixelSize) {
        s = scaleFactor_;
    } else {
        float refW = referenceResolution_.x, refH = referenceResolution_.y;
        // The negated comparisons also catch NaN. Returning here keeps zero out of the divisions
        // and logarithms below.
        if (!(refW > 0) || !(refH > 0) || width <= 0 || height <= 0) return 1;
        float kw = width / refW, kh = height / refH;
        switch (screenMatchMode()) {
            case ScreenMatchMode::MatchWidthOrHeight:
                // Blending logarithms makes opposite ratios cancel: with reference 1080x1920,
                // screen 2160x960 and match 0.5, kw = 2 and kh = 0.5 give 1, where a plain average
                // gives 1.25.
                s = std::exp(Lerp(std::log(kw), std::log(kh), Clamp01(matchWidthOrHeight_)));
                break;
            case ScreenMatchMode::Expand:
                s = std::min(kw, kh);
                break;
            case ScreenMatchMode::Shrink:
                s = std::max(kw, kh);
                break;
        }
    }
    // Catches a constant factor that is zero, negative, NaN or infinite.
    return (s > 0 && std::isfinite(s)) ? s : 1.0f;
}

void CanvasScaler::OnCreate() {
    const std::string& name = gameObject().name();
    CheckEnumField<CanvasScaleMode>(uiScaleMode_, "CanvasScaler", "uiScaleMode", name);
    CheckEnumField<ScreenMatchMode>(screenMatchMode_, "CanvasScaler", "screenMatchMode", name);
    // Only the selected mode's inputs are checked, and the fields stay as set.
    if (uiScaleMode() == CanvasScaleMode::ScaleWithScreenSize &&
        !(referenceResolution_.x > 0 && referenceResolution_.y > 0))
        Log::Error("CanvasScaler on \"" + name +
                   "\": the reference resolution must be positive; "
                   "scaling by 1");
    if (uiScaleMode() == CanvasScaleMode::ConstantPixelSize && !(scaleFactor_ > 0))
        Log::Error("CanvasScaler on \"" + name + "\": scaleFactor must be positive; scaling by 1");
}

}  // namespace crowdrun
