/*
 * Exercises the win, loss and game panels on UI objects built in code. The win panel tests put the
 * needle at a known angle, click the video button, then compare the stored coins,
 * KaleoTool::WinCoin and the UpdateCoin event. Two fixtures split the video path: in one the SDK
 * answers inside the click, in the other the request stays pending until Answer() supplies a code.
 * The loss and game panel tests look at the log and the active scene instead.
 */
#include "meta/level_panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/kaleo_tool.h"
#include "meta/routines/coroutine_helper.h"
#include "platform/storage/prefs.h"
#include "tests/meta/meta_fixture.h"

namespace crowdrun {
namespace {

class WinPanelTest : public MetaFixture {
protected:
    explicit WinPanelTest(bool grant = true) : MetaFixture(grant) {}

    // The panel as the crowd controller opens it, through its first frame.
    WinPanel* Build(float pointerZ = 0) {
        BuildDormant(pointerZ);
        engine.RunFrame(kFrame);
        return win;
    }
    void BuildDormant(float pointerZ) {
        // The scope spans the whole build, so pointer, BtnMulityReward and ObjNextBtn are set
        // before the panel comes to life.
        ConstructionScope scope(engine);
        GameObject* canvas = MakeCanvas();
        GameObject* root = UiObject("WinPanel", canvas);
        MakeText("CoinText", root);
        GameObject* dial = UiObject("Dial", root);
        GameObject* needle = UiObject("Pointer", dial);
        needle->transform().SetLocalEulerAngles({0, 0, pointerZ});
        auto* panel = root->AddComponent<WinPanel>();
        panel->pointer = &needle->transform();
        panel->BtnMulityReward = MakeButton("MultiReward", root);
        panel->ObjNextBtn = &MakeButton("Next", root)->gameObject();
        win = panel;
    }
    // Freezes the pointer at `z` degrees and watches the video.
    void PayAt(float z) {
        // Fits the fixture with pending videos. Where the SDK grants at once, the reward is
        // already paid inside Click, before the angle below is written.
        ASSERT_TRUE(win->BtnMulityReward->Click());
        win->pointer->SetLocalEulerAngles({0, 0, z});
    }

    WinPanel* win = nullptr;
    EventLog events{{ClientEventType::UpdateCoin, ClientEventType::RefeshCoin}};
};

TEST_F(WinPanelTest, DialZonesByAngle) {
    struct Case {
        float z;
        int multiplier;
    };
    // The cases sit on both sides of each boundary: 95 still gives 2 and 95.5 gives 3, 304 gives 3
    // and 305 gives 5. 360 counts as the end of the dial and is not folded to 0, which would give
    // 2.
    for (Case c : {Case{0, 2}, Case{95, 2}, Case{95.5f, 3}, Case{96, 3}, Case{200, 3}, Case{304, 3},
                   Case{305, 5}, Case{359.9f, 5}, Case{360, 5}}) {
        EXPECT_EQ(WinPanel::MultiplierForAngle(c.z), c.multiplier) << c.z;
    }
    Build(-40);  // 320 as an angle in [0, 360)
    win->GetMultiPlyReward();
    EXPECT_EQ(win->bonusMultiplier, 5);
}

TEST_F(WinPanelTest, OpeningAsksForAdsAndShowsTheNextButtonAfterThreeRealSeconds) {
    BuildDormant(0);
    ASSERT_FALSE(win->ObjNextBtn->activeSelf());
    EXPECT_TRUE(win->BtnMulityReward->gameObject().activeSelf());
    EXPECT_TRUE(log.Contains("showBigNative")) << "the large native ad is asked for on opening";
    Time::SetTimeScale(0);  // a rewarded video pauses the game
    // 2.9 s and then 3.1 s in total bracket the wait. With the time scale at 0, a wait on scaled
    // time would not end.
    engine.Advance(2.9f, kFrame);
    EXPECT_FALSE(win->ObjNextBtn->activeSelf());
    engine.Advance(0.2f, kFrame);
    EXPECT_TRUE(win->ObjNextBtn->activeSelf());
}

TEST_F(WinPanelTest, PointerSweepsTheFullArcAndAClickFreezesIt) {
    Build(95);
    ASSERT_TRUE(win->pointerTween) << "the swing starts before the first frame";
    float minZ = 1000, maxZ = -1000;
    for (int i = 0; i < 150; ++i) {
        engine.RunFrame(kFrame);
        float z = win->pointer->localEulerAngles().z;
        // Angles read back in [0, 360), so the far end of the swing shows as 265. Folding makes it
        // -95, and the minimum and maximum then work across zero.
        float signedZ = z > 180 ? z - 360 : z;
        minZ = std::min(minZ, signedZ);
        maxZ = std::max(maxZ, signedZ);
    }
    EXPECT_NEAR(maxZ, 95, 1);
    EXPECT_NEAR(minZ, -95, 1) << "190 degrees in the negative direction from 95";
    win->OnClickMuiltyRewardBtn();
    float frozen = win->pointer->localEulerAngles().z;
    engine.RunFrames(30, kFrame);
    EXPECT_FLOAT_EQ(win->pointer->localEulerAngles().z, frozen);
}

TEST_F(WinPanelTest, WatchedVideoPaysTheExtraPartOnceAndAnnouncesTheTotal) {
    struct Case {
        float z;
        int base, extra, total;
    };
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    // The extra part is base * (multiplier - 1), since the base is already in the balance: 320
    // degrees gives 5, so 40 earns 160 more and 200 is announced. In the last case 4 * 1073741823
    // does not fit an int and is held at 2147483647.
    for (Case c : {Case{320, 40, 160, 200}, Case{30, 40, 40, 80}, Case{200, 12, 24, 36},
                   Case{320, kMax / 2, kMax, kMax}}) {  // saturates, never wraps
        SCOPED_TRACE(c.z);
        Prefs::SetInt(KaleoTool::kGameCoin, c.base);  // the crowd controller paid the base already
        KaleoTool::WinCoin = c.base;
        if (!win) Build();
        win->pointerTween = nullptr;
        // No frame runs between this line and the click, so the swing cannot move the needle off
        // the tested angle.
        win->pointer->SetLocalEulerAngles({0, 0, c.z});
        win->BtnMulityReward->gameObject().SetActive(true);
        ASSERT_TRUE(win->BtnMulityReward->Click());
        EXPECT_EQ(KaleoTool::GetCoin(), std::min<int64_t>(int64_t{c.base} + c.extra, kMax));
        EXPECT_EQ(KaleoTool::WinCoin, c.extra);
        EXPECT_EQ(events.LastInt(ClientEventType::UpdateCoin), c.total);
        EXPECT_FALSE(win->BtnMulityReward->gameObject().activeSelf());
    }
    EXPECT_TRUE(log.Contains(LogLevel::Info, "获取金币：160    倍数：5"));
}

class WinPanelVideoTest : public WinPanelTest {
protected:
    WinPanelVideoTest() : WinPanelTest(false) {}
};

TEST_F(WinPanelVideoTest, OnlyCodeOnePays) {
    Build(320);
    KaleoTool::WinCoin = 40;
    PayAt(320);
    // "11" and "true" would slip through a prefix or truthiness check. Answer() fails when no
    // callback is set, so four refusals in a row also show that a refusal keeps the callback.
    for (const char* code : {"0", "", "11", "true"}) Answer(code);
    EXPECT_EQ(KaleoTool::GetCoin(), 0);
    EXPECT_TRUE(win->BtnMulityReward->gameObject().activeSelf());
    EXPECT_EQ(events.Count(ClientEventType::UpdateCoin), 0);
    ASSERT_TRUE(win->BtnMulityReward->Click()) << "another click asks again";
    Answer("1");
    EXPECT_EQ(KaleoTool::GetCoin(), 160);
}

TEST_F(WinPanelVideoTest, VideoAnsweredAfterTheLevelEndedPaysNothing) {
    Build();
    KaleoTool::WinCoin = 40;
    PayAt(320);
    // The SDK still holds the callback after the panel is gone, so the callback itself has to
    // notice that before it pays.
    engine.Destroy(&win->gameObject());
    engine.RunFrame(kFrame);
    Answer("1");
    EXPECT_EQ(KaleoTool::GetCoin(), 0);
}

class LevelPanelsTest : public MetaFixture {};

TEST_F(LevelPanelsTest, LossPanelAsksForAdsAndItsReplayReloadsTheLevel) {
    InstallCodeLevels(4);
    EnterScene(2);
    GameObject* loss = GameObject::Create("LossPanel");
    loss->SetActive(false);
    auto* panel = loss->AddComponent<LossPanel>();
    // The panel was added while inactive and the log is emptied here, so the request found below
    // comes from the activation.
    log.Clear();
    loss->SetActive(true);
    EXPECT_TRUE(log.Contains("showBigNative"));
    panel->Replay();
    engine.RunFrame(kFrame);
    EXPECT_EQ(ActiveIndex(), 2);
    EXPECT_NE(engine.Find("LossPanel"), loss) << "a fresh copy of the level";
}

TEST_F(LevelPanelsTest, GamePanelAsksForABannerOnlyOnDouYin) {
    GameObject::Create("GamePanel")->AddComponent<GamePanel>();
    EXPECT_EQ(log.Contains("显示Banner"), Version::IsDouYin());
}

}  // namespace
}  // namespace crowdrun
