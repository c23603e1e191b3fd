#pragma once
// Tweens of UI values, on top of the tween module's generic DOTo/DOFade. Each tween's target
// is the component, so it ends silently when the component is destroyed.
#include "platform/tween/tween.h"

namespace crowdrun {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

TweenHandle DOAnchorPos(RectTransform& rt, Vec2 end, float duration);
TweenHandle DOSizeDelta(RectTransform& rt, Vec2 end, float duration);
TweenHandle DOFade(CanvasGroup& group, float endAlpha, float duration);
// The graphic's colour alpha.
TweenHandle DOFade(Graphic& graphic, float endAlpha, float duration);
TweenHandle DOFillAmount(Image& image, float end, float duration);

}  // namespace crowdrun
