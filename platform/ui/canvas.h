#pragma once
// Canvases and what applies to whole UI subtrees: scaling, group alpha and clipping.
//
// A Canvas roots a UI tree drawn over the 3D view (screen-space overlay, the one render mode).
// Root canvases draw in order of sortingOrder, lowest first; equal orders draw in hierarchy
// order. A Canvas below another canvas is laid out and drawn as part of its root canvas and
// its own sortingOrder is not used.
#include <string>

#include "platform/scene/component.h"
#include "platform/ui/ui_types.h"

namespace crowdrun {

class CanvasScaler;

class Canvas : public Component {
    CROWDRUN_COMPONENT(Canvas)
    void Fields(FieldVisitor& v) override {
        v("sortingOrder", sortingOrder_);
        v("renderMode", renderMode_);
    }

    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    CanvasRenderMode renderMode() const {
        return EnumFromField(renderMode_, CanvasRenderMode::ScreenSpaceOverlay);
    }

    // Screen pixels per canvas unit: the enabled CanvasScaler on this object decides; 1
    // without one.
    float scaleFactor() const;
    // The canvas's size in canvas units: the screen divided by the scale factor.
    Vec2 size() const;
    // No Canvas above this one.
    bool isRootCanvas() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int32_t sortingOrder_ = 0;
    std::string renderMode_ = "ScreenSpaceOverlay";
};

// Scale factor of a canvas from the screen size.
//   ConstantPixelSize    scaleFactor as set
//   ScaleWithScreenSize  from referenceResolution and the screen match mode:
//     MatchWidthOrHeight  exp(lerp(log(w / refW), log(h / refH), matchWidthOrHeight)),
//                         so 0 keeps the width fitting, 1 the height, 0.5 a blend
//     Expand              min(w / refW, h / refH): the reference area fits on screen
//     Shrink              max(w / refW, h / refH): the reference area covers the screen
class CanvasScaler : public Component {
    CROWDRUN_COMPONENT(CanvasScaler)
    void Fields(FieldVisitor& v) override {
        v("uiScaleMode", uiScaleMode_);
        v("referenceResolution", referenceResolution_);
        v("screenMatchMode", screenMatchMode_);
        v("matchWidthOrHeight", matchWidthOrHeight_);
        v("scaleFactor", scaleFactor_);
    }

    CanvasScaleMode uiScaleMode() const {
        return EnumFromField(uiScaleMode_, CanvasScaleMode::ScaleWithScreenSize);
    }
    void SetUiScaleMode(CanvasScaleMode m) { uiScaleMode_ = EnumName(m); }
    Vec2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vec2 r) { referenceResolution_ = r; }
    ScreenMatchMode screenMatchMode() const {
        return EnumFromField(screenMatchMode_, ScreenMatchMode::MatchWidthOrHeight);
    }
    void SetScreenMatchMode(ScreenMatchMode m) { screenMatchMode_ = EnumName(m); }
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float m) { matchWidthOrHeight_ = Clamp01(m); }
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float s) { scaleFactor_ = s; }

    // The factor for a screen of `width` x `height` pixels. A reference resolution or a
    // constant factor that is not positive gives 1 (and the scene check logs it).
    float ComputeScaleFactor(int width, int height) const;

    void OnCreate() override;

private:
    std::string uiScaleMode_ = "ScaleWithScreenSize";
    Vec2 referenceResolution_{1080, 1920};
    std::string screenMatchMode_ = "MatchWidthOrHeight";
    float matchWidthOrHeight_ = 0;
    float scaleFactor_ = 1;
};

// Applies to its object and everything below it: the alphas of nested groups multiply,
// interactable false makes every Selectable below refuse clicks, blocksRaycasts false lets
// pointers pass through to whatever is underneath. ignoreParentGroups starts afresh here.
class CanvasGroup : public Component {
    CROWDRUN_COMPONENT(CanvasGroup)
    void Fields(FieldVisitor& v) override {
        v("alpha", alpha_);
        v("interactable", interactable_);
        v("blocksRaycasts", blocksRaycasts_);
        v("ignoreParentGroups", ignoreParentGroups_);
    }

    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = Clamp01(a); }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// Clips everything below its object to its rectangle, for drawing and for hits (a scroll
// view's viewport). Elements wholly outside are left out of the draw list.
class RectMask2D : public Component {
    CROWDRUN_COMPONENT(RectMask2D)
};

// The same clipping; the object's own graphics are drawn only if showMaskGraphic is set.
class Mask : public Component {
    CROWDRUN_COMPONENT(Mask)
    void Fields(FieldVisitor& v) override { v("showMaskGraphic", showMaskGraphic_); }
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool on) { showMaskGraphic_ = on; }

private:
    bool showMaskGraphic_ = true;
};

}  // namespace crowdrun
