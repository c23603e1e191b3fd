// The meta screens in the shipped content, headless: the start scene with the menu and the
// reward chest, and the real levels with the win and loss panels and the extras, played as
// shipped. Levels are played by steering the crowd through the better gate of each pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/core_components.h"
#include "core/kaleo_tool.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/track_view.h"
#include "meta/level_panels.h"
#include "meta/meta_components.h"
#include "meta/reward_chest.h"
#include "meta/ui_canvas_game_ui.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/asset.h"
#include "platform/scene/scene_file.h"
#include "platform/storage/prefs.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_components.h"
#include "tests/meta/meta_fixture.h"
#include "ui/ui_shell_components.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

std::string AssetsDir() {
    if (const char* env = std::getenv("CROWDRUN_ASSETS"); env && *env) return env;
    return (fs::path(CROWDRUN_TESTS_DIR).parent_path() / "assets").string();
}

// WCAG relative luminance and contrast ratio.
float Luminance(Color c) {
    auto lin = [](float v) {
        return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(Color a, Color b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
Color Over(Color top, Color below) {
    return {top.r * top.a + below.r * (1 - top.a), top.g * top.a + below.g * (1 - top.a),
            top.b * top.a + below.b * (1 - top.a), 1};
}

class GameScenarioTest : public MetaFixture {
protected:
    void SetUp() override {
        AssetRegistry::SetAssetsRoot(AssetsDir());
        RegisterCoreComponents();
        RegisterGameplayComponents();
        RegisterSdkComponents();
        RegisterUiShellComponents();
        RegisterMetaComponents();
        std::string error;
        ASSERT_TRUE(InstallJsonScenes("scenes/build_list.json", error)) << error;
        ASSERT_GE(SceneManager::BuildList().size(), 5u);
    }
    void TearDown() override {
        // Every click reached its handler and every scene object was where the code looks.
        for (const LogLine& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }

    // From the start scene to the first level, as a fresh launch goes.
    void Launch() {
        ASSERT_TRUE(engine.LoadSceneNow(0)) << "the start scene loads";
        engine.RunFrames(3, kFrame);
        if (ActiveIndex() != 1) {
            SceneManager::LoadScene(1);
            engine.RunFrame(kFrame);
        }
        ASSERT_EQ(ActiveIndex(), 1);
        engine.RunFrame(kFrame);
        menu = FindObjectOfType<UiCanvas_GameUI>(true);
        ASSERT_NE(menu, nullptr);
    }

    bool Visible(const char* path) {
        GameObject* o = engine.Find(path);
        return o && o->activeInHierarchy();
    }
    void Click(const std::string& path) { ASSERT_TRUE(UiSystem::ClickByPath(path)) << path; }

    // Presses start and runs the level, taking the better gate of every pair and passing
    // obstacles on their wider side, until the win or the loss panel shows. True for a win.
    bool PlayLevel() {
        Click("StartGame_Bt");
        for (int frame = 0; frame < 60 * 60; ++frame) {
            Steer();
            engine.RunFrame(kFrame);
            if (Visible("/Canvas/WinPanel")) return true;
            if (Visible("/Canvas/LossPanel")) return false;
        }
        ADD_FAILURE() << "the level neither ended in a win nor a loss";
        return false;
    }
    void Steer() {
        std::optional<Vec3> root = CrowdRootPosition();
        auto limits = FindCrowdLimits();
        Player_increas_dec* crowd = FindCrowd();
        if (!root || !limits || !crowd) return;
        std::vector<GateInfo> gates = ListGates();
        for (const GateInfo& g : gates) {
            if (!g.active || g.position.z < root->z - 0.5f) continue;
            const GateInfo* best = &g;
            for (const GateInfo& other : gates)
                if (other.gate == g.pair && other.active &&
                    ApplyGate(other, crowd->crowdCount()) > ApplyGate(g, crowd->crowdCount()))
                    best = &other;
            Vec3 p = *root;
            p.x = std::clamp(best->position.x, limits->minX, limits->maxX);
            // Before the gate, out of the way of an obstacle ahead: to the side it leaves wider.
            for (const ObstacleInfo& o : ListObstacles()) {
                const float ahead = o.position.z - root->z;
                if (!o.active || ahead < -o.size.z / 2 - 1 || ahead > 25 ||
                    o.position.z > g.position.z)
                    continue;
                const float left = o.position.x - o.size.x / 2 - limits->minX;
                const float right = limits->maxX - (o.position.x + o.size.x / 2);
                p.x = left > right ? limits->minX : limits->maxX;
                break;
            }
            crowd->transform().SetPosition(p);
            return;
        }
    }
    void WaitForNextButtonAndClick() {
        engine.Advance(3.1f, kFrame);
        ASSERT_TRUE(Visible("/Canvas/WinPanel/Next"));
        engine.RunFrame(kFrame);  // the button takes its handler before its first frame
        Click("/Canvas/WinPanel/Next");
        engine.RunFrame(kFrame);
    }
    // The next button, and on chest levels the chest closed without claiming: the next level.
    void GoToNextLevel() {
        int won = Prefs::GetInt(KaleoTool::kLvlCount, 0);
        WaitForNextButtonAndClick();
        if (won % 3 == 0) {
            auto* chest = FindObjectOfType<UiCanvas_RewardChest>(true);
            ASSERT_TRUE(chest->gameObject().activeSelf())
                << "every third win goes to the chest first";
            EXPECT_EQ(ActiveIndex(), won);
            engine.Advance(3.1f, kFrame);
            Click("UiCanvas_RewardChest/Panel/Close");
            engine.RunFrame(kFrame);
        }
        ASSERT_EQ(ActiveIndex(), won + 1);
        engine.RunFrame(kFrame);
    }
    static std::string FaceOf(const Ref<GameObject>& normal, const Ref<GameObject>& video) {
        return normal->activeSelf() && !video->activeSelf()
                   ? "normal"
                   : (!normal->activeSelf() && video->activeSelf() ? "video" : "?");
    }

    UiCanvas_GameUI* menu = nullptr;
};

TEST_F(GameScenarioTest, FreshInstallShowsBothUpgradesOnTheirVideoFaces) {
    CapturingLogSink errors;
    Launch();
    EXPECT_EQ(errors.Count(LogLevel::Error), 0u)
        << (errors.Lines().empty() ? "" : errors.Lines().front().text);
    ASSERT_TRUE(menu->gameObject().activeSelf()) << "the level's crowd opens the menu";
    EXPECT_EQ(FaceOf(menu->CoinCharacter_Normal, menu->AD_Character), "video");
    EXPECT_EQ(FaceOf(menu->Coin_Normal, menu->AD_Coin), "video");
    EXPECT_EQ(FaceOf(menu->Color_Normal, menu->AD_Color), "normal");
    EXPECT_EQ(TextOf(menu->TxtCharacterCount), "1");
    EXPECT_EQ(TextOf(menu->TxtCoinCount), "0");
    EXPECT_FALSE(FindObjectOfType<UiCanvas_RewardChest>(true)->gameObject().activeSelf());
    EXPECT_TRUE(engine.Find("/Extras/Scenery/Decor0")) << "the first scenery is shown";
}

TEST_F(GameScenarioTest, WinsEarnCoinsAndABoughtUpgradeAddsARunnerToTheNextRun) {
    Launch();
    int level = 1;
    while (KaleoTool::GetCoin() < 100) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        ASSERT_LT(level, 8) << "a few wins buy the first upgrade";
        int before = KaleoTool::GetCoin();
        int finishers = 0;
        ASSERT_TRUE(PlayLevel());
        finishers = FindCrowd()->crowdCount();
        EXPECT_GT(finishers, 0);
        EXPECT_EQ(KaleoTool::GetCoin(), before + finishers)
            << "one coin per runner at coin level 1";
        EXPECT_EQ(Prefs::GetInt(KaleoTool::kLvlCount, 0), level);
        EXPECT_FALSE(Visible("/Canvas/WinPanel/Next")) << "the next button waits 3 s";
        GoToNextLevel();
        ++level;
    }
    ASSERT_TRUE(menu->gameObject().activeSelf());
    EXPECT_EQ(FaceOf(menu->CoinCharacter_Normal, menu->AD_Character), "normal");
    int coins = KaleoTool::GetCoin();
    int crowdBefore = FindCrowd()->crowdCount();
    Click("UiCanvas_GameUI/Upgrades/Character");
    EXPECT_EQ(KaleoTool::GetCoin(), coins - 100);
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 2);
    EXPECT_EQ(FindCrowd()->crowdCount(), crowdBefore + 1)
        << "the crowd on screen gains a runner at once";
    EXPECT_EQ(TextOf(menu->TxtCharacterCount), "2");

    // The run after: the level starts with two runners.
    ASSERT_TRUE(PlayLevel());
    GoToNextLevel();
    EXPECT_EQ(FindCrowd()->crowdCount(), 2);
}

TEST_F(GameScenarioTest, ThirdWinLeadsThroughTheNextButtonToAChestThatPaysItsClaimedTotal) {
    Prefs::SetInt(KaleoTool::kLvlCount, 2);  // two levels won before
    Launch();
    SceneManager::LoadScene(3);
    engine.RunFrames(2, kFrame);
    ASSERT_TRUE(PlayLevel());
    ASSERT_EQ(Prefs::GetInt(KaleoTool::kLvlCount, 0), 3);
    WaitForNextButtonAndClick();
    auto* chest = FindObjectOfType<UiCanvas_RewardChest>(true);
    ASSERT_TRUE(chest->gameObject().activeSelf()) << "the third win opens the reward chest";
    EXPECT_EQ(ActiveIndex(), 3) << "the next level waits for the chest";
    engine.RunFrame(kFrame);

    int coins = KaleoTool::GetCoin();
    for (int i = 0; i < 3; ++i)
        Click("UiCanvas_RewardChest/Panel/Chest" + std::to_string(i) + "/Box");
    engine.Advance(2.2f, kFrame);
    int total = 0;
    for (ChestItem* item : chest->gameObject().GetComponentsInChildren<ChestItem>(true))
        total += std::stoi(item->TxtCoin->text());
    EXPECT_GE(total, 150);
    EXPECT_LE(total, 450);
    EXPECT_EQ(TextOf(chest->TxtTotalCoin), std::to_string(total));
    EXPECT_FALSE(UiSystem::ClickByPath("UiCanvas_RewardChest/Panel/Chest0/Box"))
        << "an opened chest is gone";

    Click("UiCanvas_RewardChest/Panel/Claim");  // the desktop SDK of a test build grants the video
    EXPECT_EQ(KaleoTool::GetCoin(), coins + total);
    EXPECT_FALSE(chest->gameObject().activeSelf());
    engine.RunFrame(kFrame);
    EXPECT_EQ(ActiveIndex(), 4);
}

TEST_F(GameScenarioTest, ExtrasPanelPaysItsParcelOnceAndSellsItsCoinLock) {
    Launch();
    Click("/Extras/ExtrasCanvas/ExtrasOpen");
    engine.Advance(0.6f, kFrame);
    Click("/Extras/ExtrasCanvas/ExtrasPanel/Parcel");
    EXPECT_EQ(Prefs::GetInt("Coin", 0), 500);
    Click("/Extras/ExtrasCanvas/ExtrasPanel/CoinItem/Lock");
    EXPECT_EQ(Prefs::GetInt("Coin", 0), 200);
    EXPECT_EQ(Prefs::GetString("meta.lock.coin"), "ok");
    EXPECT_EQ(Prefs::GetString("meta.parcel.welcome"), "Collected");
    Click("/Extras/ExtrasCanvas/ExtrasPanel/Scenery2");
    EXPECT_TRUE(engine.Find("/Extras/Scenery/Decor2"));
    EXPECT_FALSE(engine.Find("/Extras/Scenery/Decor0"));

    SceneManager::LoadScene(2);  // the next level: the parcel is gone, the scenery choice kept
    engine.RunFrames(2, kFrame);
    EXPECT_FALSE(engine.Find("/Extras/ExtrasCanvas/ExtrasPanel/Parcel"));
    EXPECT_FALSE(engine.Find("/Extras/ExtrasCanvas/ExtrasPanel/CoinItem/Lock"))
        << "a bought lock stays open";
    EXPECT_TRUE(engine.Find("/Extras/ExtrasCanvas/ExtrasPanel/TimeItem/Lock"));
    EXPECT_TRUE(engine.Find("/Extras/Scenery/Decor2"));
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin, 0), 0) << "the wallet is not the game coins";
}

// The crowd on the real track: however many runners, they stand in one dense blob around the
// leader, each on a place of its own, and none beside the track, even with the crowd steered
// against a rail.
TEST_F(GameScenarioTest, CrowdGathersIntoADenseBlobThatStaysOnTheTrack) {
    const float ground = 5.0f - 0.25f;  // the track's half width, less half a runner
    Launch();
    for (int size : {1, 50, 400}) {
        SCOPED_TRACE(testing::Message() << size << " runners");
        Prefs::SetInt(KaleoTool::kCharacterLv, size);
        SceneManager::LoadScene(1);
        engine.RunFrames(2, kFrame);
        Player_increas_dec* crowd = FindCrowd();
        ASSERT_NE(crowd, nullptr);
        ASSERT_EQ(crowd->crowdCount(), size);
        auto limits = FindCrowdLimits();
        ASSERT_TRUE(limits);
        for (float edge : {limits->maxX, limits->minX}) {
            Vec3 p = crowd->transform().position();
            p.x = edge;
            crowd->transform().SetPosition(p);
            engine.Advance(2.0f, kFrame);
            const Vec3 leader = crowd->crowd()[0]->transform().position();
            std::vector<Vec3> at;
            for (const Ref<GameObject>& r : crowd->crowd()) at.push_back(r->transform().position());
            float farthest = 0;
            for (size_t i = 0; i < at.size(); ++i) {
                EXPECT_LE(std::abs(at[i].x), ground) << "runner " << i << " beside the track";
                farthest = std::max(farthest, (at[i] - leader).Length());
                float nearest = 1e9f;
                for (size_t j = 0; j < at.size(); ++j)
                    if (j != i) nearest = std::min(nearest, (at[i] - at[j]).Length());
                if (size > 1) {
                    EXPECT_GE(nearest, 0.1f) << "runner " << i << " has no place of its own";
                }
            }
            // A dense blob around its leader: its reach grows with the square root of its size.
            const float allowed = size < 400 ? 0.6f * std::sqrt(float(size)) : 8.0f;
            EXPECT_LE(farthest, allowed);
        }
        Prefs::DeleteKey(KaleoTool::kCharacterLv);
    }
}

// The ground picker: each of its three buttons gives the land beside the track a colour of its
// own, one that stays a colour under the sun (the lit top of the ground is about twice as
// bright as its material, so a pale colour washes out to white).
TEST_F(GameScenarioTest, GroundPickerVisiblyChangesTheGround) {
    Launch();
    GameObject* ground = engine.Find("/Extras/Scenery/Backdrop");
    ASSERT_NE(ground, nullptr);
    Renderer* r = ground->GetComponent<Renderer>();
    ASSERT_NE(r, nullptr);
    // The picked ground is the one on top beside the track, not one hidden under another.
    GameObject* under = engine.Find("/Track/Body/Scenery");
    ASSERT_NE(under, nullptr);
    const Transform& g = ground->transform();
    EXPECT_GT(g.position().y + g.lossyScale().y / 2, under->transform().position().y)
        << "the track's scenery plane covers the picked ground";
    // Tapped as a player taps, so nothing lying over the bar may take the taps.
    ASSERT_TRUE(UiSystem::TapByPath("/Extras/ExtrasCanvas/BgTab"));
    engine.Advance(0.6f, kFrame);
    std::vector<Color> seen;
    for (const char* button : {"Ground1", "Ground2", "Ground0"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(UiSystem::TapByPath(std::string("/Extras/ExtrasCanvas/BgBar/") + button));
        engine.RunFrame(kFrame);
        ASSERT_NE(r->sharedMaterial(), nullptr);
        const Color c = r->sharedMaterial()->color();
        auto lit = [](float v) { return std::min(1.0f, v * 2); };
        for (const Color& before : seen) {
            const float apart = std::abs(lit(c.r) - lit(before.r)) +
                                std::abs(lit(c.g) - lit(before.g)) +
                                std::abs(lit(c.b) - lit(before.b));
            EXPECT_GT(apart, 0.4f) << "two grounds look alike once lit";
        }
        EXPECT_LT(std::min({c.r, c.g, c.b}), 0.4f) << "a pale ground shows white in the sun";
        seen.push_back(c);
    }
}

// The extras' side buttons belong to the level in play: once the win or the loss panel covers
// the screen they lie under it, drawn before it, and a tap on one lands on the panel.
TEST_F(GameScenarioTest, WinAndLossPanelsCoverTheExtrasButtons) {
    Launch();
    ASSERT_TRUE(PlayLevel());
    // The ads the win panel asks for come on top of everything; close them first.
    for (const char* ad :
         {"/UiCanvas_Inters/Panel/AD/Close", "/UiCanvas_BigNative/Panel/AD/Close"}) {
        if (Visible(ad)) {
            ASSERT_TRUE(UiSystem::TapByPath(ad)) << ad;
        }
    }
    engine.RunFrame(kFrame);
    for (const char* panel : {"/Canvas/WinPanel", "/Canvas/LossPanel"}) {
        SCOPED_TRACE(panel);
        for (const char* each : {"/Canvas/WinPanel", "/Canvas/LossPanel"})
            UiSystem::FindIncludingInactive(each)->SetActive(std::string(each) == panel);
        engine.RunFrame(kFrame);
        for (const char* ad :
             {"/UiCanvas_Inters/Panel/AD/Close", "/UiCanvas_BigNative/Panel/AD/Close"}) {
            if (Visible(ad)) {
                ASSERT_TRUE(UiSystem::TapByPath(ad)) << ad;
            }
        }
        engine.RunFrame(kFrame);
        const std::vector<UiElementView> drawn = UiSystem::CollectDrawList();
        auto drawnAt = [&](const std::string& path) {
            for (size_t i = 0; i < drawn.size(); ++i)
                if (drawn[i].object->transform().Path() == path) return static_cast<int>(i);
            return -1;
        };
        const int cover = drawnAt(panel);
        ASSERT_GE(cover, 0) << "the panel is drawn";
        for (const char* button :
             {"/Extras/ExtrasCanvas/BgTab", "/Extras/ExtrasCanvas/ExtrasOpen"}) {
            SCOPED_TRACE(button);
            const int at = drawnAt(button);
            ASSERT_GE(at, 0) << "the button is still there, under the panel";
            EXPECT_LT(at, cover) << "the button is drawn over the panel";
            GameObject* go = engine.Find(button);
            const Graphic* top =
                UiSystem::HitTest(go->GetComponent<RectTransform>()->screenRect().center());
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(top->transform().Path().rfind(panel, 0), 0u)
                << "a tap on the button lands on " << top->transform().Path();
        }
    }
}

// The level number and the coin balance read at a glance against any sky: each text lies on
// an image drawn before it whose colour, laid over the sky (or plain white, the worst case),
// gives the text a contrast of at least 4.5:1.
TEST_F(GameScenarioTest, LevelAndCoinTextsStandOnPlatesThatKeepThemReadable) {
    Launch();
    engine.RunFrame(kFrame);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    for (const char* name : {"CoinTxt", "levlCount"}) {
        SCOPED_TRACE(name);
        GameObject* text = engine.Find(name);
        ASSERT_NE(text, nullptr);
        const UiRect r = text->GetComponent<RectTransform>()->screenRect().Normalized();
        const Color ink = text->GetComponent<Text>()->color();
        // The nearest earlier sibling image that covers the whole text is its plate.
        Transform* canvas = text->transform().parent();
        const Image* plate = nullptr;
        for (int i = 0; i < canvas->childCount(); ++i) {
            GameObject& o = canvas->GetChild(i)->gameObject();
            if (&o == text) break;
            const Image* img = o.GetComponent<Image>();
            const RectTransform* rt = o.GetComponent<RectTransform>();
            if (!img || !rt || !o.activeSelf()) continue;
            const UiRect p = rt->screenRect().Normalized();
            if (p.xMin() <= r.xMin() && p.yMin() <= r.yMin() && p.xMax() >= r.xMax() &&
                p.yMax() >= r.yMax())
                plate = img;
        }
        ASSERT_NE(plate, nullptr) << "nothing behind the text but the sky";
        for (Color sky : {cam->backgroundColor, Color(1, 1, 1)})
            EXPECT_GE(Contrast(ink, Over(plate->color(), sky)), 4.5f);
    }
}

// A win pays at once on screen: the balance shows the new total as the win panel opens, coins
// fly from the panel to the counter, and the multiplied reward moves the balance again.
TEST_F(GameScenarioTest, WinPaymentsShowInTheCoinBalanceWithCoinsFlyingToIt) {
    Launch();
    ASSERT_TRUE(PlayLevel());
    const std::string paid = std::to_string(KaleoTool::GetCoin());
    EXPECT_EQ(engine.Find("CoinTxt")->GetComponent<Text>()->text(), paid);
    auto flying = [&] {
        int n = 0;
        for (Image* i : engine.FindObjectsOfType<Image>(true))
            if (i->gameObject().name().rfind("FlyingCoin", 0) == 0) ++n;
        return n;
    };
    EXPECT_GE(flying(), 3) << "coins fly to the counter as the panel pays";
    engine.Advance(1.2f, kFrame);
    EXPECT_EQ(flying(), 0) << "a coin is gone once it lands";

    NimboSDKInterface::Instance().OnRewardVideo = nullptr;
    Click("/Canvas/WinPanel/MultiReward");
    auto& stored = NimboSDKInterface::Instance().OnRewardVideo;
    ASSERT_TRUE(stored) << "the multiplied reward asks for a video";
    stored("1");
    EXPECT_GT(KaleoTool::GetCoin(), std::stoi(paid));
    EXPECT_EQ(engine.Find("CoinTxt")->GetComponent<Text>()->text(),
              std::to_string(KaleoTool::GetCoin()));
}

}  // namespace
}  // namespace crowdrun
