#pragma once
// What UI role a component plays, found once per component type: the per-frame tree walks
// test every component of every UI object, and a dynamic_cast per test costs more than the
// rest of the walk together.
#include <cstdint>

#include "platform/scene/game_object.h"

namespace crowdrun {

enum UiKind : uint16_t {
    kUiRectTransform = 1 << 0,
    kUiCanvas = 1 << 1,
    kUiCanvasGroup = 1 << 2,
    kUiGraphic = 1 << 3,
    kUiImage = 1 << 4,
    kUiText = 1 << 5,
    kUiSelectable = 1 << 6,
    kUiMask = 1 << 7,
    kUiRectMask = 1 << 8,
    kUiScrollRect = 1 << 9,
};

uint16_t UiKindsOf(const Component& c);

// The first component of `go` with the kind; T must be the class the kind stands for.
template <class T>
T* FirstOfKind(const GameObject& go, uint16_t kind) {
    for (const auto& c : go.components())
        if (UiKindsOf(*c) & kind) return static_cast<T*>(c.get());
    return nullptr;
}

}  // namespace crowdrun
