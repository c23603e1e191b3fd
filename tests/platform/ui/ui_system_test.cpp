/*
 * Drives UiSystem from both ends: the draw list it collects for a backend, and the pointer and
 * path calls that reach buttons. Drawing and hit testing share one order, so what is drawn last is
 * hit first, and groups and masks affect both. A press remembers its button, and the release
 * decides whether that press becomes a click. ClickByPath skips the pointer and asks the button
 * directly, while TapByPath goes through hit testing and can be blocked by whatever lies on top.
 */
#include "platform/ui/ui_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/scroll_rect.h"
#include "tests/platform/ui/ui_test_fixture.h"

namespace crowdrun {
namespace {

using ui_test::ExpectRect;
using ui_test::UiFixture;

// Keeps the list's order, so comparing names checks the drawing order as well as what is present.
std::vector<std::string> Names(const std::vector<UiElementView>& list) {
    std::vector<std::string> out;
    for (const auto& v : list) out.push_back(v.object->name());
    return out;
}

// The result points into the list and lives no longer than it does. Called on a fresh
// CollectDrawList() result, it may be used only within that same expression. The first match wins,
// so names have to be unique within a test.
const UiElementView* ViewOf(const std::vector<UiElementView>& list, const std::string& name) {
    for (const auto& v : list)
        if (v.object->name() == name) return &v;
    return nullptr;
}

// [SECTION] Draw list

class DrawListTest : public UiFixture {};

TEST_F(DrawListTest, CanvasOrderThenHierarchyWithChildrenAfterParents) {
    GameObject* a = MakeCanvas("A", 0);
    // Created second but drawn first because of its lower order. A and C tie at 0 and keep the
    // order they were created in.
    GameObject* b = MakeCanvas("B", -1);
    GameObject* c = MakeCanvas("C", 0);
    GameObject* panel = MakeImage("Panel", a, {0, 0}, {500, 500});
    MakeImage("PanelChild", panel, {0, 0}, {100, 100});
    MakeImage("Sibling", a, {0, 0}, {100, 100});
    MakeImage("Back", b, {0, 0}, {100, 100});
    MakeImage("Front", c, {0, 0}, {100, 100});
    GameObject* hidden = MakeImage("Hidden", a, {0, 0}, {100, 100});
    MakeImage("UnderHidden", hidden, {0, 0}, {100, 100});
    // An inactive object takes its children out of the list too, which is why UnderHidden is
    // missing from the expected names.
    hidden->SetActive(false);
    MakeImage("Disabled", a, {0, 0}, {10, 10})->GetComponent<Image>()->SetEnabled(false);

    EXPECT_EQ(Names(UiSystem::CollectDrawList()),
              (std::vector<std::string>{"Back", "Panel", "PanelChild", "Sibling", "Front"}));

    // Raising a canvas's order moves its whole tree.
    a->GetComponent<Canvas>()->SetSortingOrder(5);
    EXPECT_EQ(Names(UiSystem::CollectDrawList()),
              (std::vector<std::string>{"Back", "Front", "Panel", "PanelChild", "Sibling"}));
    // Switching off the Canvas component is enough to drop its graphics, though the objects stay
    // active.
    c->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(ViewOf(UiSystem::CollectDrawList(), "Front"), nullptr);
}

TEST_F(DrawListTest, CanvasGroupAlphasMultiplyDownTheTree) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {800, 800});
    panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    GameObject* card = MakeImage("Card", panel, {0, 0}, {400, 400});
    card->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    card->GetComponent<Image>()->SetColor({1, 0, 0, 0.8f});
    GameObject* own = MakeImage("Own", card, {0, 0}, {100, 100});
    auto* fresh = own->AddComponent<CanvasGroup>();
    fresh->SetAlpha(0.9f);
    // Cuts Own off from the groups on Card and Panel, so its alpha is its own 0.9 and not 0.9 *
    // 0.5 * 0.5.
    fresh->SetIgnoreParentGroups(true);
    GameObject* faded = MakeImage("Faded", panel, {0, 0}, {100, 100});
    faded->AddComponent<CanvasGroup>()->SetAlpha(0);

    auto list = UiSystem::CollectDrawList();
    ASSERT_NE(ViewOf(list, "Card"), nullptr);
    // Panel's 0.5 times Card's 0.5 times the image colour's 0.8 is 0.2.
    EXPECT_NEAR(ViewOf(list, "Card")->alpha, 0.2f, 1e-6f);
    EXPECT_NEAR(ViewOf(list, "Card")->color.a, 0.2f, 1e-6f);
    // Red stays at 1, so the colour is not multiplied by the alpha and a backend has to do its own
    // blending.
    EXPECT_EQ(ViewOf(list, "Card")->color.r, 1);
    ASSERT_NE(ViewOf(list, "Own"), nullptr);
    EXPECT_NEAR(ViewOf(list, "Own")->alpha, 0.9f, 1e-6f);
    EXPECT_EQ(ViewOf(list, "Faded"), nullptr);  // invisible: not drawn

    panel->GetComponent<CanvasGroup>()->SetAlpha(1);
    // The list is collected anew and sees the changed group at once: 1 * 0.5 * 0.8 is 0.4.
    EXPECT_NEAR(ViewOf(UiSystem::CollectDrawList(), "Card")->alpha, 0.4f, 1e-6f);
}

TEST_F(DrawListTest, ViewsCarryWhatTheBackendDraws) {
    UiScreen::SetSize(540, 960);
    GameObject* canvas = MakeCanvas("Canvas", 3, {1080, 1920});
    GameObject* bar = MakeImage("Bar", canvas, {0, 0}, {400, 40});
    auto* img = bar->GetComponent<Image>();
    ASSERT_TRUE(img->SetSprite("bar_fill"));
    img->SetType(ImageType::Filled);
    img->SetFillMethod(FillMethod::Horizontal);
    // Beyond the full range on purpose; the view must carry it clamped to 1.
    img->SetFillAmount(1.7f);
    GameObject* label = MakeRect("Label", canvas, {0, 100}, {400, 80});
    auto* text = label->AddComponent<Text>();
    text->SetText("金币：120\n第二行");
    text->SetFontSize(40);
    text->SetAlignment(TextAnchor::MiddleCenter);
    // The view reports this turn as -90, the same angle taken the short way round.
    label->transform().SetLocalEulerAngles({0, 0, 270});

    auto list = UiSystem::CollectDrawList();
    const UiElementView* b = ViewOf(list, "Bar");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, UiElementKind::Image);
    EXPECT_EQ(b->sortingOrder, 3);
    EXPECT_EQ(b->depth, 1);
    EXPECT_EQ(b->sprite, "bar_fill");
    EXPECT_EQ(b->imageType, ImageType::Filled);
    EXPECT_EQ(b->fillMethod, FillMethod::Horizontal);
    EXPECT_EQ(b->fillAmount, 1.0f);
    // The 400 x 40 bar becomes 200 x 20 pixels around the screen centre (270, 480). Being centred,
    // it has the same rectangle after the flip below: 960 - 470 - 20 is 470 again.
    ExpectRect(b->rect, 170, 470, 200, 20);
    const UiElementView* t = ViewOf(list, "Label");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, UiElementKind::Text);
    EXPECT_EQ(t->text, "金币：120\n第二行");
    EXPECT_NEAR(t->fontSize, 20, 1e-4f);
    EXPECT_EQ(t->alignment, TextAnchor::MiddleCenter);
    EXPECT_NEAR(t->rotation, -90, 1e-3f);
    // The pivot is given in screen pixels: 100 units above the centre is (960 + 100) / 2 = 530.
    EXPECT_NEAR(t->pivot.x, 270, 1e-3f);
    EXPECT_NEAR(t->pivot.y, 530, 1e-3f);
    // Top-left drawing side.
    ExpectRect(b->rect.FlippedY(960), 170, 470, 200, 20);
}

TEST_F(DrawListTest, MasksClipAndCull) {
    GameObject* canvas = MakeCanvas();
    GameObject* view = MakeRect("View", canvas, {0, 0}, {400, 300});
    view->AddComponent<RectMask2D>();
    MakeImage("Inside", view, {0, 0}, {100, 100});
    // Its centre lies on the mask's right edge, so half of it is visible. It stays in the list
    // with its full rectangle, and the cutting is left to the clip rectangle.
    MakeImage("Straddling", view, {200, 0}, {100, 100});
    MakeImage("Outside", view, {0, 1000}, {100, 100});

    auto list = UiSystem::CollectDrawList();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Inside", "Straddling"}));
    for (const auto& v : list) {
        // Inside is marked as clipped as well, although the mask cuts nothing off it. Both carry
        // the mask's rectangle, 400 x 300 around (540, 960).
        EXPECT_TRUE(v.clipped);
        ExpectRect(v.clipRect, 340, 810, 400, 300);
    }
    // Hits outside the mask miss what it clips.
    EXPECT_EQ(UiSystem::HitTest({780, 960}), nullptr);
    EXPECT_NE(UiSystem::HitTest({720, 960}), nullptr);
}

TEST_F(DrawListTest, ButtonTintShowsPressedAndDisabled) {
    GameObject* canvas = MakeCanvas();
    Button* b = MakeButton("Play", canvas, {0, 0}, {200, 100});
    GameObject* go = &b->gameObject();
    // The tint is read with no frame run in between, so the colour follows the button's state at
    // once and does not fade.
    EXPECT_EQ(ViewOf(UiSystem::CollectDrawList(), "Play")->color, Color::White());
    UiSystem::PointerDown(Center(go));
    EXPECT_EQ(ViewOf(UiSystem::CollectDrawList(), "Play")->color, b->pressedColor());
    UiSystem::PointerUp(Center(go));
    b->SetInteractable(false);
    EXPECT_EQ(ViewOf(UiSystem::CollectDrawList(), "Play")->color, b->disabledColor());
}

// [SECTION] Hit testing

class HitTestTest : public UiFixture {};

TEST_F(HitTestTest, TopmostFirstThroughGroupsThatDoNotBlock) {
    GameObject* canvas = MakeCanvas();
    Button* a = MakeButton("A", canvas, {-200, 0}, {300, 200});
    Button* b = MakeButton("B", canvas, {200, 0}, {300, 200});
    // A label on A that does not take hits, and one that does.
    GameObject* caption = MakeRect("Caption", &a->gameObject(), {0, 0}, {300, 200});
    caption->AddComponent<Text>()->SetRaycastTarget(false);
    Vec2 onA = Center(&a->gameObject()), onB = Center(&b->gameObject());
    // Caption covers A completely and is drawn after it, so only its switched-off raycast target
    // lets the hit fall through to A.
    EXPECT_EQ(UiSystem::HitTest(onA), a->GetComponent<Graphic>());
    EXPECT_EQ(UiSystem::HitTest(onB), b->GetComponent<Graphic>());
    EXPECT_EQ(UiSystem::HitTest({540, 1800}), nullptr);
    EXPECT_FALSE(UiSystem::PointerOverUi({540, 1800}));

    // A panel over both: drawn later, hit first.
    GameObject* panel = MakeImage("Panel", canvas, {0, 0}, {1080, 1920});
    EXPECT_EQ(UiSystem::HitTest(onA), panel->GetComponent<Graphic>());
    // A group that does not block lets the pointer through to what is underneath.
    auto* group = panel->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    // The panel is still active here, so it is the group and not the panel's visibility that lets
    // the hit through.
    EXPECT_EQ(UiSystem::HitTest(onA), a->GetComponent<Graphic>());
    group->SetBlocksRaycasts(true);
    panel->SetActive(false);
    EXPECT_EQ(UiSystem::HitTest(onB), b->GetComponent<Graphic>());

    // A higher canvas covers a lower one wherever it has a graphic.
    GameObject* top = MakeCanvas("Top", 10);
    // Sits on B's centre and is just 50 wide. The higher canvas therefore takes the hit there,
    // while A stays reachable because an empty part of a canvas covers nothing.
    GameObject* toast = MakeImage("Toast", top, {200, 0}, {50, 50});
    EXPECT_EQ(UiSystem::HitTest(onB), toast->GetComponent<Graphic>());
    EXPECT_EQ(UiSystem::HitTest(onA), a->GetComponent<Graphic>());
}

// [SECTION] Pointer routing

class PointerTest : public UiFixture {
protected:
    // The buttons stand side by side with a gap: A covers x 190 to 490 and B 590 to 890, so a
    // point on one cannot hit the other. Each has its own counter, which shows which of them was
    // clicked.
    void SetUp() override {
        canvas = MakeCanvas();
        a = MakeButton("A", canvas, {-200, 0}, {300, 200}, &clicksA);
        b = MakeButton("B", canvas, {200, 0}, {300, 200}, &clicksB);
        onA = Center(&a->gameObject());
        onB = Center(&b->gameObject());
    }
    GameObject* canvas = nullptr;
    Button* a = nullptr;
    Button* b = nullptr;
    int clicksA = 0, clicksB = 0;
    Vec2 onA, onB;
};

TEST_F(PointerTest, ClickOnlyOnReleaseInsideTheButtonThatWasPressed) {
    UiSystem::PointerDown(onA);
    EXPECT_EQ(clicksA, 0);  // nothing on press
    EXPECT_EQ(UiSystem::Runtime()->pressed(), a);
    UiSystem::PointerUp(onA);
    EXPECT_EQ(clicksA, 1);

    UiSystem::PointerDown(onA);
    // Sliding from one button to another clicks neither: A was pressed but not released on, and B
    // was released on but not pressed.
    UiSystem::PointerMove(onB);
    UiSystem::PointerUp(onB);
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);

    // Wandering off and back before the release still clicks.
    UiSystem::PointerDown(onB);
    UiSystem::PointerMove({540, 1800});
    UiSystem::PointerMove(onB);
    UiSystem::PointerUp(onB);
    EXPECT_EQ(clicksB, 1);

    // A release without a press does nothing.
    UiSystem::PointerUp(onA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(PointerTest, NotInteractableBlocksBothByFlagAndByGroup) {
    a->SetInteractable(false);
    Tap(onA);
    // Click() obeys the flag as well, so calling it directly does not get round a locked button.
    EXPECT_FALSE(a->Click());
    EXPECT_EQ(clicksA, 0);
    a->SetInteractable(true);

    // The group sits on the canvas, above the button, whose own flag is true again by now. Both
    // have to allow the click.
    canvas->AddComponent<CanvasGroup>()->SetInteractable(false);
    Tap(onA);
    EXPECT_EQ(clicksA, 0);
    canvas->GetComponent<CanvasGroup>()->SetInteractable(true);
    Tap(onA);
    EXPECT_EQ(clicksA, 1);

    // Turned off between press and release.
    UiSystem::PointerDown(onA);
    // The state is checked again at the release; having been interactable at the press is not
    // enough.
    a->SetInteractable(false);
    UiSystem::PointerUp(onA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(PointerTest, AButtonDestroyedOrHiddenBetweenPressAndRelease) {
    // Destroyed during the frame: still there, but not clickable.
    UiSystem::PointerDown(onA);
    // Destroy takes effect at the end of the frame, so the object still exists when the release
    // arrives. The release has to notice that it is marked for destruction.
    Destroy(&a->gameObject());
    UiSystem::PointerUp(onA);
    EXPECT_EQ(clicksA, 0);

    // Gone for good before the release.
    UiSystem::PointerDown(onB);
    Destroy(&b->gameObject());
    // Runs the frame that really removes B while it is still the pressed button. The release below
    // must cope with a button that no longer exists.
    engine.RunFrame(0.02f);
    ASSERT_EQ(engine.Find("B"), nullptr);
    UiSystem::PointerUp(onB);
    EXPECT_EQ(clicksB, 0);

    // Shares A's counter, which is still 0 here since the release on the destroyed A did not
    // count. The first release below makes it 1 and the second must leave it there.
    Button* c = MakeButton("C", canvas, {0, 500}, {300, 200}, &clicksA);
    Vec2 onC = Center(&c->gameObject());
    UiSystem::PointerDown(onC);
    c->gameObject().SetActive(false);
    c->gameObject().SetActive(true);  // back, but the release must still land on it
    UiSystem::PointerUp(onC);
    EXPECT_EQ(clicksA, 1);
    UiSystem::PointerDown(onC);
    c->gameObject().SetActive(false);
    UiSystem::PointerUp(onC);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(PointerTest, APressOnAChildReachesTheButtonAbove) {
    GameObject* label = MakeRect("Label", &a->gameObject(), {0, 0}, {100, 50});
    label->AddComponent<Text>()->SetText("开始");
    // Confirms that the label, not the button, is what the pointer hits. Otherwise the click below
    // would prove nothing about passing a press up to the parent.
    ASSERT_EQ(UiSystem::HitTest(onA), label->GetComponent<Graphic>());
    Tap(onA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(PointerTest, DraggingAScrollViewIsNotAClick) {
    GameObject* view = MakeImage("View", canvas, {0, -500}, {400, 300});
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    // Anchor and pivot are at the top, so the content starts level with the view's top edge at y
    // 610 and hangs 700 units past its bottom, which leaves room to scroll.
    GameObject* content = MakeRect("Content", view, {0, 0}, {400, 1000}, {0.5f, 1}, {0.5f, 1});
    scroll->SetContent(content->GetComponent<RectTransform>());
    int clicks = 0;
    Button* item = MakeButton("Item", content, {0, 400}, {300, 80}, &clicks);  // near the top
    Vec2 at = Center(&item->gameObject());

    Tap(at);
    EXPECT_EQ(clicks, 1);
    UiSystem::PointerDown(at);
    UiSystem::PointerMove(at + Vec2{0, 4});  // below the threshold: still a press
    // The content follows the pointer, so the item is still under it at the release. There is no
    // click because the drag has taken over the press, not because the pointer left the button.
    // The final offset of 60 includes the first 4.
    UiSystem::PointerMove(at + Vec2{0, 60});
    UiSystem::PointerUp(at + Vec2{0, 60});
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(content->GetComponent<RectTransform>()->anchoredPosition().y, 60, 1e-3f);
}

// [SECTION] Headless clicks

class ClickByPathTest : public UiFixture {};

// The buttons share one counter, so a click that slips through a refused path shows up as a wrong
// total. Most objects lie on the same spot, which does not matter because ClickByPath does no hit
// testing. A refusal has to log exactly one line that names the call and the reason.
TEST_F(ClickByPathTest, RefusesWithOneLineForEachReason) {
    GameObject* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton("Ok", canvas, {0, 0}, {100, 100}, &clicks);
    MakeButton("Hidden", canvas, {0, 0}, {100, 100}, &clicks)->gameObject().SetActive(false);
    GameObject* parent = MakeRect("Parent", canvas, {0, 0}, {100, 100});
    MakeButton("Child", parent, {0, 0}, {100, 100}, &clicks);
    parent->SetActive(false);
    MakeImage("Plain", canvas, {0, 0}, {100, 100});
    MakeButton("Disabled", canvas, {0, 0}, {100, 100}, &clicks)->SetEnabled(false);
    MakeButton("Locked", canvas, {0, 0}, {100, 100}, &clicks)->SetInteractable(false);
    GameObject* group = MakeRect("Group", canvas, {0, 0}, {100, 100});
    group->AddComponent<CanvasGroup>()->SetInteractable(false);
    MakeButton("Inner", group, {0, 0}, {100, 100}, &clicks);
    // Marked for destruction but not yet removed, as no frame runs in this test. The path lookup
    // must treat it as gone already.
    Destroy(&MakeButton("Doomed", canvas, {0, 0}, {100, 100}, &clicks)->gameObject());

    struct Case {
        const char* path;
        bool ok;
        const char* says;
    };
    // A leading slash starts the path at a root object, so "/Ok" finds nothing although "Ok" does.
    // Child is active itself and is refused because of its inactive parent.
    const Case cases[] = {
        {"/Canvas/Ok", true, ""},
        {"Ok", true, ""},
        {"/Canvas/Missing", false, "no such object"},
        {"/Ok", false, "no such object"},  // not a root
        {"", false, "no such object"},
        {"Hidden", false, "is inactive"},
        {"/Canvas/Parent/Child", false, "is inactive"},
        {"Plain", false, "has no Button"},
        {"Disabled", false, "is disabled"},
        {"Locked", false, "is not interactable"},
        {"Group/Inner", false, "CanvasGroup above"},
        {"Doomed", false, "no such object"},
    };
    int expectedClicks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each case so that the line count belongs to that case alone.
        log.Clear();
        EXPECT_EQ(UiSystem::ClickByPath(c.path), c.ok);
        if (c.ok) ++expectedClicks;
        EXPECT_EQ(clicks, expectedClicks);
        auto lines = log.Lines();
        if (c.ok) {
            EXPECT_TRUE(lines.empty());
        } else {
            // Stops here when nothing was logged, because the checks below read the first line.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].text.find(c.says), std::string::npos) << lines[0].text;
            EXPECT_NE(lines[0].text.find("ClickByPath"), std::string::npos);
        }
    }
}

TEST_F(ClickByPathTest, TapByPathGoesThroughThePointerAndSeesWhatCoversIt) {
    GameObject* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton("Next", canvas, {0, 0}, {200, 100}, &clicks);
    EXPECT_TRUE(UiSystem::TapByPath("/Canvas/Next"));
    EXPECT_EQ(clicks, 1);

    MakeImage("Blocker", canvas, {0, 0}, {1080, 1920});
    log.Clear();
    // The tap lands on the image covering the button. TapByPath reports that as a failure and
    // names the object that took the tap, where a bare false would not say why.
    EXPECT_FALSE(UiSystem::TapByPath("/Canvas/Next"));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.Contains("landed on \"/Canvas/Blocker\""));
    // The headless click does not care what covers the button.
    EXPECT_TRUE(UiSystem::ClickByPath("/Canvas/Next"));
    EXPECT_EQ(clicks, 2);
}

TEST_F(ClickByPathTest, TextByPathReachesHiddenTexts) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeRect("WinPanel", canvas, {0, 0}, {100, 100});
    MakeRect("Coins", panel, {0, 0}, {100, 100})->AddComponent<Text>();
    panel->SetActive(false);
    // Text can be set and read while its panel is inactive, unlike a click, which is refused on an
    // inactive object.
    EXPECT_TRUE(UiSystem::SetTextByPath("/Canvas/WinPanel/Coins", "200"));
    EXPECT_EQ(UiSystem::GetTextByPath("WinPanel/Coins"), "200");
    // The object is found but holds no text component, so the result is nullopt and not an empty
    // string, which could be a real text.
    EXPECT_EQ(UiSystem::GetTextByPath("WinPanel"), std::nullopt);
    EXPECT_TRUE(log.Contains("no InputField, Text or TextMesh"));
    EXPECT_FALSE(UiSystem::SetTextByPath("Nowhere", "x"));
}

}  // namespace
}  // namespace crowdrun
