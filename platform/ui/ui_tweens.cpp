/*
 * Each function gives the tween module a getter and a setter that capture the component by
 * reference, and then names that component as the tween's target. The captures don't keep the
 * component alive, so SetTarget must stay: without it a tween could outlive its component and use
 * a dangling reference.
 */
#include "platform/ui/ui_tweens.h"

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace crowdrun {

TweenHandle DOAnchorPos(RectTransform& rt, Vec2 end, float duration) {
    return DOTo([&rt] { return rt.anchoredPosition(); },
                [&rt](Vec2 v) { rt.SetAnchoredPosition(v); }, end, duration)
        ->SetTarget(&rt);
}

TweenHandle DOSizeDelta(RectTransform& rt, Vec2 end, float duration) {
    return DOTo([&rt] { return rt.sizeDelta(); }, [&rt](Vec2 v) { rt.SetSizeDelta(v); }, end,
                duration)
        ->SetTarget(&rt);
}

TweenHandle DOFade(CanvasGroup& group, float endAlpha, float duration) {
    return DOFade([&group] { return group.alpha(); }, [&group](float a) { group.SetAlpha(a); },
                  endAlpha, duration)
        ->SetTarget(&group);
}

TweenHandle DOFade(Graphic& graphic, float endAlpha, float duration) {
    return DOFade([&graphic] { return graphic.alpha(); },
                  [&graphic](float a) { graphic.SetAlpha(a); }, endAlpha, duration)
        ->SetTarget(&graphic);
}

TweenHandle DOFillAmount(Image& image, float end, float duration) {
    // Only the end value is clamped here, so a request for 1.5 runs to 1 over the whole duration.
    return DOTo([&image] { return image.fillAmount(); },
                [&image](float v) { image.SetFillAmount(v); }, Clamp01(end), duration)
        ->SetTarget(&image);
}

}  // namespace crowdrun
