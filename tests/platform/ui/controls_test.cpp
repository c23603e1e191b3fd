// Sliders, toggles, scroll views and world-space texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/ui/scroll_rect.h"
#include "platform/ui/text_mesh.h"
#include "tests/platform/ui/ui_test_fixture.h"

namespace crowdrun {
namespace {

using ui_test::ExpectRect;
using ui_test::UiFixture;

// Gives every test an empty canvas to build its controls on.
class ControlsTest : public UiFixture {
protected:
    void SetUp() override { canvas = MakeCanvas(); }
    GameObject* canvas = nullptr;
};

TEST_F(ControlsTest, SliderValueClampsAndDrivesItsFill) {
    GameObject* go = MakeRect("Loading", canvas, {0, 0}, {800, 40});
    GameObject* area = GameObject::Create("Fill Area", &go->transform());
    area->AddComponent<RectTransform>()->StretchToParent();
    GameObject* fill = MakeImage("Fill", area, {0, 0}, {0, 0});
    auto* slider = go->AddComponent<Slider>();
    slider->SetFillRect(fill->GetComponent<RectTransform>());
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    slider->SetValue(0.25f);
    // The slider moves the right anchor of the fill to its normalized value. With zero size and a
    // stretched parent, the fill then covers that share of the area.
    EXPECT_EQ(fill->GetComponent<RectTransform>()->anchorMax(), (Vec2{0.25f, 1}));
    // The 800 wide bar starts at x = 140, so a quarter of it is 200 wide.
    ExpectRect(fill->GetComponent<RectTransform>()->screenRect(), 140, 940, 200, 40);

    // The maximum goes up first; the other order would for a moment put the minimum of 10 above
    // the old maximum. The value 0.25 still fits 0 to 20, so this line raises no event.
    slider->SetMaxValue(20);
    slider->SetMinValue(10);  // the value follows into the new range
    // Raising the minimum pushed 0.25 up to 10, which counts as a change and is reported to the
    // listener.
    EXPECT_EQ(slider->value(), 10);
    slider->SetValue(15);
    EXPECT_NEAR(slider->normalizedValue(), 0.5f, 1e-6f);
    slider->SetValue(30);
    slider->SetValue(30);  // no change, no event
    EXPECT_EQ(slider->value(), 20);
    // NaN passes through comparisons in a clamp, so it has to be refused explicitly. The old value
    // stays and no event is raised.
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->value(), 20);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "NaN"));
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 10, 15, 20}));

    // A press and drag follow the pointer across the fill area.
    UiSystem::PointerDown({140 + 600, 960});
    // 600 of 800 is 0.75 of the range from 10 to 20, so 17.5.
    EXPECT_NEAR(slider->value(), 17.5f, 1e-4f);
    UiSystem::PointerMove({140 + 80, 960});
    UiSystem::PointerUp({140 + 80, 960});
    // The drag went on to 80 of 800, a tenth of the range, so 11.
    EXPECT_NEAR(slider->value(), 11, 1e-4f);
    slider->SetInteractable(false);  // the loading bar is only shown
    UiSystem::PointerDown({140 + 600, 960});
    UiSystem::PointerUp({140 + 600, 960});
    EXPECT_NEAR(slider->value(), 11, 1e-4f);
}

TEST_F(ControlsTest, ToggleFlipsItsCheckMark) {
    GameObject* box = MakeImage("Box", canvas, {0, 0}, {80, 80});
    GameObject* mark = MakeImage("Check", box, {0, 0}, {60, 60});
    auto* toggle = box->AddComponent<Toggle>();
    toggle->SetGraphic(mark->GetComponent<Image>());
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    ASSERT_TRUE(toggle->isOn());
    // The check mark lies on top of the box at its centre, so this tap lands on the child and must
    // still reach the toggle on its parent.
    Tap(Center(box));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(mark->GetComponent<Image>()->enabled());
    Tap(Center(box));  // the box is hit now: the mark is hidden
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(mark->GetComponent<Image>()->enabled());
    // Changes the state without calling the listener, so the list below holds the two taps and
    // nothing more.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(ControlsTest, ScrollViewStaysInsideItsBounds) {
    GameObject* view = MakeImage("View", canvas, {0, 0}, {400, 300});
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* contentGo = MakeRect("Content", view, {0, 0}, {0, 1000}, {0.5f, 1}, {0.5f, 1});
    auto* content = contentGo->GetComponent<RectTransform>();
    // Attached along the top edge and stretched across the view's width, so an anchored y of 0
    // means the top of the content is in view.
    content->SetAnchors({0, 1}, {1, 1});
    scroll->SetContent(content);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5f);

    EXPECT_TRUE(UiSystem::Scroll(Center(view), {0, -1}));  // one notch down
    // One notch moves the content by 40 units. It goes up as the view scrolls down, so y grows.
    EXPECT_NEAR(content->anchoredPosition().y, 40, 1e-3f);
    // The content is 1000 high in a view of 300, which leaves 700 to scroll. The position counts
    // from 1 at the top down to 0 at the bottom.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 40.0f / 700, 1e-5f);
    scroll->Scroll({0, 5});  // past the top: held there
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->anchoredPosition().y, 700, 1e-3f);
    // Already at the bottom, so dragging the content further up changes nothing.
    scroll->Drag({0, 500});
    EXPECT_NEAR(content->anchoredPosition().y, 700, 1e-3f);
    // This point lies outside the view, so nothing takes the scroll and the caller is told so.
    EXPECT_FALSE(UiSystem::Scroll({10, 10}, {0, 1}));

    // Content that shrinks below the viewport is put back at the top after the frame.
    content->SetSizeDelta({0, 100});
    engine.RunFrame(0.02f);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
    // 100 high content in a view of 300 leaves no distance to scroll. The position is then
    // reported as 1, with no division by an empty range.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5f);
}

TEST_F(ControlsTest, TextMeshesAreListedWhileActive) {
    GameObject* gate = GameObject::Create("Gate");
    gate->transform().SetPosition({1, 2, 3});
    GameObject* label = GameObject::Create("Label", &gate->transform());
    // The parent keeps its own scale and the label its zero offset, so the listed view takes its
    // position from the gate and its scale from the label.
    label->transform().SetLocalScale({2, 2, 2});
    auto* tm = label->AddComponent<TextMesh>();
    tm->SetText("×3");
    tm->SetCharacterSize(0.5f);
    tm->SetAnchor(TextAnchor::MiddleCenter);
    tm->SetColor({1, 1, 0, 1});

    auto views = UiSystem::CollectTextMeshes();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].text, "×3");
    EXPECT_EQ(views[0].position, (Vec3{1, 2, 3}));
    EXPECT_EQ(views[0].scale, (Vec3{2, 2, 2}));
    EXPECT_NEAR(views[0].lineHeight, 0.8f, 1e-6f);  // 0.5 × 16 / 10
    EXPECT_EQ(views[0].anchor, TextAnchor::MiddleCenter);
    EXPECT_EQ(views[0].color, (Color{1, 1, 0, 1}));
    EXPECT_TRUE(UiSystem::CollectDrawList().empty());  // not part of any canvas

    // The text sits on a child, so this also checks that an inactive parent takes it off the list.
    gate->SetActive(false);
    EXPECT_TRUE(UiSystem::CollectTextMeshes().empty());
    // Switched on again before the destroy, so that the empty list below is due to the destruction
    // and not to the gate being inactive.
    gate->SetActive(true);
    Destroy(gate);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(UiSystem::CollectTextMeshes().empty());
}

}  // namespace
}  // namespace crowdrun
