/*
 * Checks how anchors, pivots, canvas scaling and Transform moves turn into screen rectangles.
 * Sizes and positions are set in canvas units, and the expected rectangles are in screen pixels,
 * with the origin at the bottom left and y going up. Layout and Transform feed each other:
 * SyncLayout writes laid-out places into the Transforms, and moving or reparenting a Transform
 * changes anchoredPosition in return. Several tests therefore check both sides before and after a
 * sync. The last test asks the scaler for its factor directly, without any layout.
 */
#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/ui/ui_test_fixture.h"

namespace crowdrun {
namespace {

using ui_test::ExpectRect;
using ui_test::UiFixture;

class RectTransformTest : public UiFixture {};

// Reference 1080 x 1920. At 540 x 960 both matches scale by 0.5; at 2160 x 1920 the width
// says 2 and the height 1, so match 0 and match 1 lay out differently.
TEST_F(RectTransformTest, StretchedAndPointAnchorsUnderAScaler) {
    struct Case {
        int w, h;
        float match;
        float scale;
        UiRect stretched, topRight, bottomBar;
    };
    // Third row traced: scale 2 makes the canvas 1080 x 960 units. The badge's top right corner
    // sits at (1080 - 20, 960 - 30) = (1060, 930), its lower left at (860, 830), and doubling
    // gives (1720, 1660) with a size of 400 x 200 pixels.
    const Case cases[] = {
        {540, 960, 0, 0.5f, {25, 50, 490, 860}, {430, 895, 100, 50}, {0, 0, 540, 75}},
        {540, 960, 1, 0.5f, {25, 50, 490, 860}, {430, 895, 100, 50}, {0, 0, 540, 75}},
        {2160, 1920, 0, 2.0f, {100, 200, 1960, 1520}, {1720, 1660, 400, 200}, {0, 0, 2160, 300}},
        {2160, 1920, 1, 1.0f, {50, 100, 2060, 1720}, {1940, 1790, 200, 100}, {0, 0, 2160, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " +
                     std::to_string(c.match));
        UiScreen::SetSize(c.w, c.h);
        GameObject* canvas = MakeCanvas("Canvas", 0, {1080, 1920}, c.match);
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), c.scale, 1e-5f);

        // Insets of 50 left and right, 100 top and bottom.
        GameObject* panel = GameObject::Create("Panel", &canvas->transform());
        auto* stretched = panel->AddComponent<RectTransform>();
        // With the anchors apart, sizeDelta is added to the span between them, so -100 and -200
        // leave insets of half that on each side.
        stretched->SetAnchors({0, 0}, {1, 1});
        stretched->SetSizeDelta({-100, -200});

        GameObject* badge = MakeRect("Badge", canvas, {-20, -30}, {200, 100}, {1, 1}, {1, 1});
        GameObject* bar = GameObject::Create("Bar", &canvas->transform());
        auto* barRt = bar->AddComponent<RectTransform>();
        // This one stretches in x only. Both y anchors are 0 and so is the y pivot, so the bar
        // rests on the bottom edge and its 150 is a plain height.
        barRt->SetAnchors({0, 0}, {1, 0});
        barRt->SetPivot({0.5f, 0});
        barRt->SetSizeDelta({0, 150});

        ExpectRect(stretched->screenRect(), c.stretched.x, c.stretched.y, c.stretched.width,
                   c.stretched.height);
        ExpectRect(badge->GetComponent<RectTransform>()->screenRect(), c.topRight.x, c.topRight.y,
                   c.topRight.width, c.topRight.height);
        ExpectRect(barRt->screenRect(), c.bottomBar.x, c.bottomBar.y, c.bottomBar.width,
                   c.bottomBar.height);
        // rect() is in canvas units around the pivot.
        UiRect local = stretched->rect();
        // The pivot is in the middle, so the rectangle starts at minus half its size. Dividing by
        // the scale returns to units: 1960 pixels at scale 2 are 980 units.
        ExpectRect(local, -local.width / 2, -local.height / 2, c.stretched.width / c.scale,
                   c.stretched.height / c.scale);
        // Removed at once rather than at the end of a frame, because the next case builds its own
        // canvas under the same name.
        engine.DestroyImmediate(canvas);
    }
}

TEST_F(RectTransformTest, TheTransformFollowsTheLayoutAndMovesIt) {
    UiScreen::SetSize(540, 960);
    GameObject* canvas = MakeCanvas("Canvas", 0, {1080, 1920});
    GameObject* badge = MakeRect("Badge", canvas, {-20, -30}, {200, 100}, {1, 1}, {1, 1});
    auto* rt = badge->GetComponent<RectTransform>();
    UiSystem::SyncLayout();

    // An overlay canvas's world space is screen pixels: the pivot sits at (1060, 1890) units.
    Vec3 p = badge->transform().position();
    EXPECT_NEAR(p.x, 530, 1e-3f);
    EXPECT_NEAR(p.y, 945, 1e-3f);

    // Moving the Transform (as DOMove does) moves the rectangle, and anchoredPosition says so.
    badge->transform().SetPosition({100, 200, 0});
    // At scale 0.5 the pixel position (100, 200) is (200, 400) in units, and anchoredPosition is
    // measured from the anchor at the canvas's top right corner, (1080, 1920).
    EXPECT_NEAR(rt->anchoredPosition().x, 200 - 1080, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, 400 - 1920, 1e-3f);
    // The sync must take the move in and not put the old layout back. The pivot is the badge's top
    // right corner, so a 100 x 50 pixel rectangle ending at (100, 200) starts at (0, 150).
    UiSystem::SyncLayout();
    ExpectRect(rt->screenRect(), 0, 150, 100, 50);
    EXPECT_NEAR(badge->transform().position().x, 100, 1e-3f);

    // A new screen size re-lays the anchored rectangle out; no Transform move is invented.
    rt->SetAnchoredPosition({-20, -30});
    UiScreen::SetSize(1080, 1920);
    // The frame lays the badge out for the new size. The scale is now 1, so the pivot lands at
    // 1080 - 20 = 1060 pixels while anchoredPosition stays as set.
    engine.RunFrame(0.02f);
    ExpectRect(rt->screenRect(), 860, 1790, 200, 100);
    EXPECT_NEAR(rt->anchoredPosition().x, -20, 1e-3f);
    EXPECT_NEAR(badge->transform().position().x, 1060, 1e-3f);
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldPlace) {
    GameObject* canvas = MakeCanvas();
    GameObject* left = MakeRect("Left", canvas, {-300, 0}, {200, 200});
    GameObject* right = MakeRect("Right", canvas, {300, 0}, {200, 200});
    GameObject* item = MakeRect("Item", left, {0, 50}, {40, 40});
    // Puts the laid-out places into the Transforms before the world position has to be kept across
    // the parent change.
    UiSystem::SyncLayout();
    UiRect before = item->GetComponent<RectTransform>()->screenRect();

    item->transform().SetParent(&right->transform());
    ExpectRect(item->GetComponent<RectTransform>()->screenRect(), before.x, before.y, 40, 40);
    // Checked again after a sync, since a layout still using the old anchoredPosition would shift
    // the item by the 600 units between the two parents.
    UiSystem::SyncLayout();
    ExpectRect(item->GetComponent<RectTransform>()->screenRect(), before.x, before.y, 40, 40);
    // The item's centre is at x 240 and the new parent's at 840, hence -600.
    EXPECT_NEAR(item->GetComponent<RectTransform>()->anchoredPosition().x, -600, 1e-3f);

    // Keeping the local values keeps the layout: a list item lands where it says.
    item->transform().SetParent(&left->transform(), false);
    // Passing false keeps (-600, 50) and gives up the world place. From the left parent's centre
    // at (240, 960) the item's centre goes to (-360, 1010), so its lower left is (-380, 990).
    EXPECT_EQ(item->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{-600, 50}));
    UiSystem::SyncLayout();
    ExpectRect(item->GetComponent<RectTransform>()->screenRect(), -380, 990, 40, 40);
}

TEST_F(RectTransformTest, LocalScalePopsAboutThePivotWithTheChildren) {
    GameObject* canvas = MakeCanvas();
    GameObject* icon = MakeRect("Icon", canvas, {0, 0}, {100, 100});
    GameObject* dot = MakeRect("Dot", icon, {50, 0}, {50, 50});
    icon->transform().SetLocalScale({2, 2, 1});
    ExpectRect(icon->GetComponent<RectTransform>()->screenRect(), 440, 860, 200, 200);
    // The parent's scale stretches the child's offset as well as its size: 50 units become 100
    // pixels, so the dot is centred on x 640 and is 100 wide.
    ExpectRect(dot->GetComponent<RectTransform>()->screenRect(), 590, 910, 100, 100);
    EXPECT_EQ(icon->GetComponent<RectTransform>()->screenScale(), (Vec2{2, 2}));
}

TEST_F(RectTransformTest, ScaleFactorModes) {
    GameObject* go = MakeCanvas();
    auto* s = go->AddComponent<CanvasScaler>();
    s->SetReferenceResolution({1080, 1920});
    struct Case {
        CanvasScaleMode mode;
        ScreenMatchMode match;
        float matchValue;
        Vec2 reference;
        float expected;
    };
    // For 2160 x 1920 the width ratio is 2 and the height ratio 1. A match of 0.5 blends them as
    // powers, 2^0.5 * 1^0.5, where a plain average would give 1.5. Expand takes the smaller ratio
    // and Shrink the larger. A reference width of 0 has no usable ratio and must give 1.
    const Case cases[] = {
        {CanvasScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0.5f,
         {1080, 1920},
         std::sqrt(2.0f)},
        {CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, {1080, 1920}, 1},
        {CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, {1080, 1920}, 2},
        {CanvasScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         {0, 1920},
         1},
        {CanvasScaleMode::ConstantPixelSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         {1080, 1920},
         1.5f},
    };
    // Set for all the cases, though only ConstantPixelSize may use it. A screen-driven mode that
    // multiplied it in would miss its expected value.
    s->SetScaleFactor(1.5f);
    for (const Case& c : cases) {
        s->SetUiScaleMode(c.mode);
        s->SetScreenMatchMode(c.match);
        s->SetMatchWidthOrHeight(c.matchValue);
        s->SetReferenceResolution(c.reference);
        EXPECT_NEAR(s->ComputeScaleFactor(2160, 1920), c.expected, 1e-5f)
            << EnumName(c.mode) << " " << EnumName(c.match) << " " << c.matchValue;
    }
}

}  // namespace
}  // namespace crowdrun
