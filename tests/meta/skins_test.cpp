/*
 * Drives the skin and backdrop components through engine frames and checks the materials,
 * positions and active flags they leave behind. The fixture fills a SkinManager with seven named
 * materials, and runners pick theirs by the index stored through KaleoTool or sent in a ChangeSkin
 * event. Components are wired inside a ConstructionScope before the results are read. A renderer
 * can wear a shared material or its own copy, and several checks depend on telling the two apart.
 */
#include "meta/skins.h"

#include <gtest/gtest.h>

#include "core/kaleo_tool.h"
#include "gameplay/skin_manager.h"
#include "platform/render/renderer.h"
#include "tests/meta/meta_fixture.h"

namespace crowdrun {
namespace {

class SkinsTest : public MetaFixture {
protected:
    SkinsTest() {
        ConstructionScope scope(engine);
        auto* manager = GameObject::Create("SkinManager")->AddComponent<SkinManager>();
        // Valid indices are 0 to 6, which makes 9 an invalid one in the tests. The names carry the
        // index because SkinOf reports a material by its name.
        for (int i = 0; i < 7; ++i) {
            auto m = std::make_shared<Material>(Color{i / 7.0f, 0, 0, 1});
            m->SetName("skin" + std::to_string(i));
            manager->skiens.emplace_back(m);
        }
        skins = manager;
    }
    // Assigns the renderer while the scope is open, so it is in place before the item puts its
    // skin on. The item is dressed by the time this returns: one test checks the material without
    // running a frame.
    SkinItem* Runner() {
        ConstructionScope scope(engine);
        GameObject* runner = GameObject::Create("Runner");
        auto* r = runner->AddComponent<SkinnedMeshRenderer>();
        auto* item = runner->AddComponent<SkinItem>();
        item->render = r;
        return item;
    }
    static std::string SkinOf(SkinItem* item) {
        return item->render->sharedMaterial() ? item->render->sharedMaterial()->Name() : "<none>";
    }
    SkinManager* skins = nullptr;
};

TEST_F(SkinsTest, RunnersWearTheStoredSkinAndFollowColourChanges) {
    SkinItem* first = Runner();
    engine.RunFrame(kFrame);
    EXPECT_EQ(SkinOf(first), "skin0") << "a fresh install wears skin 0";

    // The event moves runners that already exist, while one created later has missed it and takes
    // the stored index.
    KaleoTool::SetCurrentSkinIndex(4);
    EventManager::Instance().DispatchClientEvent(ClientEventType::ChangeSkin, {4});
    EXPECT_EQ(SkinOf(first), "skin4");
    SkinItem* later = Runner();  // a runner of the next level
    EXPECT_EQ(SkinOf(later), "skin4");

    EventManager::Instance().DispatchClientEvent(ClientEventType::ChangeSkin, {9});
    EXPECT_EQ(SkinOf(first), "skin4") << "an index outside the list changes nothing";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "outside the skin list"));
}

TEST_F(SkinsTest, CopiedRunnersWearTheSharedSkinAndAnOwnCopyIsReplaced) {
    KaleoTool::SetCurrentSkinIndex(2);
    SkinItem* tmplItem = Runner();
    GameObject& tmpl = tmplItem->gameObject();
    ASSERT_EQ(tmplItem->render->sharedMaterial(), skins->skiens[2].Get());

    GameObject* copy = Instantiate(tmpl);
    auto* copied = copy->GetComponent<SkinItem>();
    // The copy's item must point at the copy's own renderer; a reference left on the template
    // would dress the wrong object.
    ASSERT_NE(copied->render.Get(), tmplItem->render.Get());
    EXPECT_EQ(copied->render->sharedMaterial(), skins->skiens[2].Get());
    EXPECT_EQ(copied->material.Get(), skins->skiens[2].Get());

    // A renderer tinted through its own copy of the material goes back to the shared skin.
    Material* own = copied->render->material();
    ASSERT_NE(own, skins->skiens[2].Get());
    engine.RunFrame(kFrame);  // the copy starts listening for skin changes
    // Sends the index already in force: the skin must be applied again even when the number is
    // unchanged, or the renderer would keep its own copy.
    EventManager::Instance().DispatchClientEvent(ClientEventType::ChangeSkin, {2});
    EXPECT_EQ(copied->render->sharedMaterial(), skins->skiens[2].Get());
}

TEST_F(SkinsTest, BackgroundBarSlidesOutThenInAndMaterialsSwap) {
    BgSelection* bg;
    GameObject* backdrop = GameObject::Create("Backdrop");
    backdrop->AddComponent<MeshRenderer>();
    GameObject* second = GameObject::Create("Backdrop2");
    second->AddComponent<MeshRenderer>();
    {
        ConstructionScope scope(engine);
        GameObject* canvas = MakeCanvas();
        GameObject* bar = UiObject("Bar", canvas);
        bg = canvas->AddComponent<BgSelection>();
        bg->Bar = bar;
        bg->Bg = {backdrop, second};
        bg->bgMaterials = {skins->skiens[1], skins->skiens[2]};
        bg->isBgScrol = true;
    }
    auto barX = [&] { return bg->Bar->GetComponent<RectTransform>()->anchoredPosition().x; };
    // The bar leaves the screen without any call, and a slide has to finish within the 0.6 seconds
    // advanced here.
    engine.Advance(0.6f, kFrame);
    EXPECT_NEAR(barX(), 200, 0.01f);
    EXPECT_FALSE(bg->isBgOnScreen);
    bg->BgCall();
    engine.Advance(0.6f, kFrame);
    EXPECT_NEAR(barX(), -15, 0.01f);
    EXPECT_TRUE(bg->isBgOnScreen);

    // The text "1" becomes an index into bgMaterials, not into the manager's list: entry 1 there
    // is skiens[2], hence the name skin2 on both backdrops.
    ASSERT_TRUE(bg->gameObject().SendMessage("BgChange", std::string("1")));
    EXPECT_EQ(backdrop->GetComponent<MeshRenderer>()->sharedMaterial()->Name(), "skin2");
    EXPECT_EQ(second->GetComponent<MeshRenderer>()->sharedMaterial()->Name(), "skin2");
    bg->BgChange(5);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no background material 5"));

    engine.RunFrame(kFrame);
    Material* scrolled = backdrop->GetComponent<MeshRenderer>()->material();
    // The offset follows total game time, not time since the swap: at 2 seconds it would be 0.06.
    EXPECT_FLOAT_EQ(scrolled->mainTextureOffset().x, Time::time() * 0.03f);
    EXPECT_FLOAT_EQ(skins->skiens[2]->mainTextureOffset().x, 0)
        << "the shared material never scrolls";
}

TEST_F(SkinsTest, ScrollingFollowsTheScaledClock) {
    GameObject* plane = GameObject::Create("Plane");
    plane->AddComponent<MeshRenderer>()->SetMaterial(skins->skiens[0]);
    auto* scroll = plane->AddComponent<BGScrolling>();
    scroll->start = 0.25f;
    engine.Advance(1, kFrame);
    Time::SetTimeScale(0);
    // This second adds nothing because scaled time stands still: the result stays 0.25 + 0.5 =
    // 0.75, where a real-time clock would have given 1.25.
    engine.Advance(1, kFrame);
    EXPECT_NEAR(plane->GetComponent<MeshRenderer>()->material()->mainTextureOffset().x,
                0.25f + 1 * 0.5f, 1e-4f);
}

TEST_F(SkinsTest, ChosenObjectStaysChosenAcrossSceneLoadsAndThePanelSlides) {
    auto build = [&](std::vector<GameObject*>& objects) {
        ConstructionScope scope(engine);
        GameObject* canvas = MakeCanvas();
        GameObject* panel = UiObject("Panel", canvas);
        auto* choice = panel->AddComponent<changeObj_color>();
        choice->openButton = MakeButton("Open", canvas);
        choice->closeButton = MakeButton("Close", canvas);
        choice->closeButton->gameObject().SetActive(false);
        for (int i = 0; i < 3; ++i) {
            objects.push_back(GameObject::Create("Decor" + std::to_string(i)));
            objects.back()->SetActive(false);
            choice->allobj.emplace_back(objects.back());
        }
        return choice;
    };
    std::vector<GameObject*> first;
    changeObj_color* choice = build(first);
    engine.RunFrame(kFrame);
    EXPECT_TRUE(first[0]->activeSelf());
    // The build step never sets panelMain, so the component has fallen back to its own object.
    EXPECT_EQ(choice->panelMain.Get(), &choice->gameObject());

    ASSERT_TRUE(choice->gameObject().SendMessage("Changeobj", std::string("2")));
    EXPECT_FALSE(first[0]->activeSelf());
    EXPECT_FALSE(first[1]->activeSelf());
    EXPECT_TRUE(first[2]->activeSelf());
    // Only 0 to 2 exist, so 7 leaves the earlier choice of 2 in popnum.
    choice->Changeobj(7);
    EXPECT_EQ(changeObj_color::popnum, 2);

    choice->PanelOpenClose();
    engine.Advance(0.6f, kFrame);
    EXPECT_NEAR(choice->transform().localPosition().x, 0, 0.01f);
    EXPECT_TRUE(choice->closeButton->gameObject().activeSelf());
    EXPECT_FALSE(choice->openButton->gameObject().activeSelf());
    choice->PanelOpenClose();
    engine.Advance(0.6f, kFrame);
    EXPECT_NEAR(choice->transform().localPosition().x, -1083, 0.01f);
    EXPECT_TRUE(choice->openButton->gameObject().activeSelf());

    std::vector<GameObject*> second;  // the next scene's copy of the panel
    build(second);
    // popnum is static and still holds 2, so the new panel activates its third object though
    // nothing was chosen on it.
    engine.RunFrame(kFrame);
    EXPECT_FALSE(second[0]->activeSelf());
    EXPECT_TRUE(second[2]->activeSelf());
}

}  // namespace
}  // namespace crowdrun
