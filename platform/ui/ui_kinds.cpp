#include "platform/ui/ui_kinds.h"

#include <utility>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"

namespace crowdrun {

uint16_t UiKindsOf(const Component& c) {
    // Keyed by the address of the type's name literal, one per type (as MethodTable does).
    // Main thread only, like the whole UI.
    static std::vector<std::pair<const char*, uint16_t>> known;
    const char* type = c.TypeName();
    for (const auto& [name, kinds] : known)
        if (name == type) return kinds;
    uint16_t k = 0;
    if (dynamic_cast<const RectTransform*>(&c)) k |= kUiRectTransform;
    if (dynamic_cast<const Canvas*>(&c)) k |= kUiCanvas;
    if (dynamic_cast<const CanvasGroup*>(&c)) k |= kUiCanvasGroup;
    if (dynamic_cast<const Graphic*>(&c)) k |= kUiGraphic;
    if (dynamic_cast<const Image*>(&c)) k |= kUiImage;
    if (dynamic_cast<const Text*>(&c)) k |= kUiText;
    if (dynamic_cast<const Selectable*>(&c)) k |= kUiSelectable;
    if (dynamic_cast<const Mask*>(&c)) k |= kUiMask;
    if (dynamic_cast<const RectMask2D*>(&c)) k |= kUiRectMask;
    if (dynamic_cast<const ScrollRect*>(&c)) k |= kUiScrollRect;
    known.emplace_back(type, k);
    return k;
}

}  // namespace crowdrun
