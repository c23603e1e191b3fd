#pragma once
// Builds small canvases in code for the UI tests.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_system.h"
#include "tests/support/engine_test.h"

namespace crowdrun::ui_test {

inline void ExpectRect(const UiRect& r, float x, float y, float w, float h, float tol = 1e-3f) {
    EXPECT_NEAR(r.x, x, tol);
    EXPECT_NEAR(r.y, y, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

class UiFixture : public EngineTest {
protected:
    // Registers the sprite loader too, so a test run alone finds its sprites.
    UiFixture() {
        RegisterUiComponents();
        UiScreen::SetSize(1080, 1920);
    }

    // A root canvas; with a reference resolution, a CanvasScaler matching width-or-height.
    GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0,
                           Vec2 reference = {0, 0}, float match = 0) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->SetSortingOrder(sortingOrder);
        if (reference.x > 0) {
            auto* s = go->AddComponent<CanvasScaler>();
            s->SetReferenceResolution(reference);
            s->SetMatchWidthOrHeight(match);
        }
        return go;
    }

    // A point-anchored rectangle: centre anchors and pivot unless given.
    GameObject* MakeRect(const std::string& name, GameObject* parent, Vec2 position, Vec2 size,
                         Vec2 anchor = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
        GameObject* go = GameObject::Create(name, &parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors(anchor, anchor);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        return go;
    }

    GameObject* MakeImage(const std::string& name, GameObject* parent, Vec2 position, Vec2 size) {
        GameObject* go = MakeRect(name, parent, position, size);
        go->AddComponent<Image>();
        return go;
    }

    // An image with a button that counts its clicks in `clicks`.
    Button* MakeButton(const std::string& name, GameObject* parent, Vec2 position, Vec2 size,
                       int* clicks = nullptr) {
        GameObject* go = MakeImage(name, parent, position, size);
        auto* b = go->AddComponent<Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    // Screen centre of an object's rectangle.
    static Vec2 Center(GameObject* go) { return UiLayout::FrameOf(*go).ScreenRect().center(); }
    static void Tap(Vec2 at) {
        UiSystem::PointerDown(at);
        UiSystem::PointerUp(at);
    }
};

}  // namespace crowdrun::ui_test
