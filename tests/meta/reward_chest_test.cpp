/*
 * Covers the bonus round between levels: the next button that leads to it, the chests that are
 * tapped open, and the claim or close that ends it. A tap counts at once in
 * KaleoTool::GetChestCount, the chest shakes for two seconds, then its amount is revealed and
 * added to the panel's total. That total reaches the player's coins when a claim is confirmed by a
 * watched video, and is dropped on close. The panel lives in the persistent scene, so each opening
 * has to reset what the last round left behind.
 */
#include "meta/reward_chest.h"

#include <gtest/gtest.h>

#include "core/kaleo_tool.h"
#include "platform/storage/prefs.h"
#include "sdk/toast_mgr.h"
#include "tests/meta/meta_fixture.h"

namespace crowdrun {
namespace {

class RewardChestTest : public MetaFixture {
protected:
    explicit RewardChestTest(bool grant = true) : MetaFixture(grant) {}

    // The chest panel with `count` chests, alive and hidden as the start scene leaves it.
    UiCanvas_RewardChest* Build(int count = 3) {
        {
            // The scope sits in a block of its own, so the panel and its chests are alive before
            // Build returns.
            ConstructionScope scope(engine);
            GameObject* root = MakeCanvas("UiCanvas_RewardChest");
            root->AddComponent<CanvasGroup>()->SetAlpha(0);
            panel = root->AddComponent<UiCanvas_RewardChest>();
            panel->TxtTotalCoin = MakeText("Total", root);
            panel->BtnClose = MakeButton("Close", root);
            panel->BtnClaim = MakeButton("Claim", root);
            for (int i = 0; i < count; ++i) {
                GameObject* slot = UiObject("Chest" + std::to_string(i), root);
                auto* item = slot->AddComponent<ChestItem>();
                Button* button = MakeButton("Box", slot);
                item->BtnChest = button;
                // The chest's picture is the button itself: the shake scales the object that is
                // tapped, and hiding the button after the reveal removes the picture too.
                item->chest = &button->transform();
                GameObject* coin = UiObject("Coin", slot);
                item->ObjCoin = coin;
                // The amount is a child of the coin, so it appears together with the coin at the
                // reveal.
                item->TxtCoin = MakeText("Amount", coin);
                chests.push_back(item);
            }
        }
        return panel;
    }
    void Open() {
        EventManager::Instance().DispatchClientEvent(ClientEventType::OpenRewardChest, {});
        engine.RunFrame(kFrame);  // the chests take their click handlers before their first frame
    }
    int Tap(int i) { return chests[static_cast<size_t>(i)]->BtnChest->Click() ? 1 : 0; }
    // std::stoi throws on text without a number, so this is for chests that have been revealed.
    int Shown(int i) const { return std::stoi(chests[static_cast<size_t>(i)]->TxtCoin->text()); }

    UiCanvas_RewardChest* panel = nullptr;
    std::vector<ChestItem*> chests;
};

TEST_F(RewardChestTest, NextButtonLeadsToTheChestOnEveryThirdLevel) {
    struct Case {
        int lvlCount;
        bool isSuccess;
        bool chest;
    };
    // The chest needs a win and a positive multiple of three. 0 is divisible by 3 as well but
    // leads on to a level, and so does 3 after a loss. Without a chest the scene loaded is
    // lvlCount + 1, so 4 leads to scene 5.
    for (Case c : {Case{3, true, true}, Case{6, true, true}, Case{9, true, true},
                   Case{1, true, false}, Case{4, true, false}, Case{5, true, false},
                   Case{3, false, false}, Case{0, true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "lvlCount " << c.lvlCount << " IsSuccess " << c.isSuccess);
        InstallCodeLevels(12);
        EnterScene(1);
        Prefs::SetInt(KaleoTool::kLvlCount, c.lvlCount);
        // Declared inside the loop, so its count starts at zero for each case.
        EventLog events{{ClientEventType::OpenRewardChest}};
        GameObject* next = UiObject("Next", nullptr);
        next->AddComponent<Image>();
        auto* button = next->AddComponent<Button>();
        next->AddComponent<assignButonFunc>()->IsSuccess = c.isSuccess;
        engine.RunFrame(kFrame);
        ASSERT_TRUE(button->Click());
        // The click merely asks for the scene. The change is visible after this frame.
        engine.RunFrame(kFrame);
        EXPECT_EQ(events.Count(ClientEventType::OpenRewardChest), c.chest ? 1 : 0);
        EXPECT_EQ(ActiveIndex(), c.chest ? 1 : c.lvlCount + 1);
    }
}

TEST_F(RewardChestTest, OpeningResetsTheRoundAndShowsCloseAfterThreeRealSeconds) {
    Build();
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_EQ(panel->gameObject().scene(), &engine.persistentScene());
    EXPECT_FLOAT_EQ(panel->GetComponent<CanvasGroup>()->alpha(), 1);
    // Leftovers of an earlier round: the chest count is shared state and keeps its value between
    // openings, and the clock may still be stopped.
    KaleoTool::GetChestCount = 3;
    Time::SetTimeScale(0);
    Open();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "the panel runs the game clock again";
    EXPECT_EQ(KaleoTool::GetChestCount, 0);
    EXPECT_EQ(TextOf(panel->TxtTotalCoin), "0");
    EXPECT_FALSE(panel->BtnClose->gameObject().activeSelf());
    for (ChestItem* c : chests) EXPECT_FALSE(c->ObjCoin->activeSelf());
    // Open() has already run one frame, so the two checks fall at about 2.82 s and 3.12 s, on
    // either side of three seconds.
    engine.Advance(2.8f, kFrame);
    EXPECT_FALSE(panel->BtnClose->gameObject().activeSelf());
    engine.Advance(0.3f, kFrame);
    EXPECT_TRUE(panel->BtnClose->gameObject().activeSelf());
}

TEST_F(RewardChestTest, ThreeChestsRevealTheirAmountsAndAFourthTapIsRefused) {
    // A round allows three chests, so a fourth is built to have one left that must refuse.
    Build(4);
    Open();
    for (int i = 0; i < 3; ++i) Tap(i);
    EXPECT_EQ(KaleoTool::GetChestCount, 3) << "counted at the tap";
    // 1.9 s and then 2.1 s bracket the two seconds of shaking.
    engine.Advance(1.9f, kFrame);
    EXPECT_EQ(TextOf(panel->TxtTotalCoin), "0") << "shaking for two seconds";
    EXPECT_NE(chests[0]->chest->localScale().x, 1.0f);
    engine.Advance(0.2f, kFrame);
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(chests[static_cast<size_t>(i)]->ObjCoin->activeSelf());
        EXPECT_FALSE(chests[static_cast<size_t>(i)]->BtnChest->gameObject().activeSelf());
        EXPECT_GE(Shown(i), 50);
        EXPECT_LE(Shown(i), 150);
        // Summed from the texts the player sees, so the check below also catches an amount that is
        // shown but not added to the total.
        total += Shown(i);
    }
    EXPECT_EQ(panel->TotalCoins, total);
    EXPECT_EQ(TextOf(panel->TxtTotalCoin), std::to_string(total));

    Tap(3);
    engine.RunFrame(kFrame);  // the toast is shown from the dispatcher
    EXPECT_TRUE(log.Contains("无法开启其他宝箱！"));
    EXPECT_EQ(KaleoTool::GetChestCount, 3);
    // Longer than a full shake, so a fourth chest that had been let through would have opened by
    // now.
    engine.Advance(2.5f, kFrame);
    EXPECT_EQ(panel->TotalCoins, total);
    EXPECT_FALSE(chests[3]->ObjCoin->activeSelf());
}

TEST_F(RewardChestTest, DoubleTapOnAShakingChestOpensItOnce) {
    Build();
    Open();
    Tap(0);
    engine.Advance(0.5f, kFrame);
    // If this tap started a second shake, it would end at 2.5 s. The check at 3 s would then find
    // two amounts in the total.
    Tap(0);
    EXPECT_EQ(KaleoTool::GetChestCount, 1);
    engine.Advance(2.5f, kFrame);
    EXPECT_EQ(panel->TotalCoins, Shown(0));
}

TEST_F(RewardChestTest, HidingWhileShakingLosesThatChestAndTheNextOpeningResets) {
    Build();
    Open();
    Tap(0);
    engine.Advance(1, kFrame);
    panel->gameObject().SetActive(false);
    // The shake would have ended one second into this wait. The total staying 0 shows that hiding
    // stopped it for good and did not just delay it.
    engine.Advance(2, kFrame);
    EXPECT_EQ(panel->TotalCoins, 0);
    Open();
    EXPECT_TRUE(chests[0]->BtnChest->gameObject().activeSelf());
    // The shake was cut off halfway, so scale and rotation were left wherever it had brought them.
    // The opening has to put them back.
    EXPECT_EQ(chests[0]->chest->localScale(), (Vec3{1, 1, 1}));
    EXPECT_FLOAT_EQ(chests[0]->chest->eulerAngles().z, 0);
    // The chest must take a tap again. A mark that it is still shaking, left from the lost round,
    // would swallow this one.
    Tap(0);
    EXPECT_EQ(KaleoTool::GetChestCount, 1);
}

TEST_F(RewardChestTest, ClaimWithAWatchedVideoPaysTheTotalAndLoadsTheNextLevel) {
    InstallCodeLevels(8);
    EnterScene(3);
    Prefs::SetInt(KaleoTool::kLvlCount, 3);
    Prefs::SetInt(KaleoTool::kGameCoin, 25);
    Build();
    Open();
    // The events are sent directly because a real chest draws a random amount. 60 + 140 gives the
    // 200 that is added to the 25 already held, making 225.
    EventManager::Instance().DispatchClientEvent(ClientEventType::AddCoin, {60});
    EventManager::Instance().DispatchClientEvent(ClientEventType::AddCoin, {140});
    EXPECT_EQ(TextOf(panel->TxtTotalCoin), "200");
    EXPECT_EQ(KaleoTool::GetCoin(), 25) << "revealed coins are not paid yet";
    ASSERT_TRUE(panel->BtnClaim->Click());
    EXPECT_EQ(KaleoTool::GetCoin(), 225);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    engine.RunFrame(kFrame);
    EXPECT_EQ(ActiveIndex(), 4);
    EXPECT_TRUE(panel) << "the panel outlives the level";
}

TEST_F(RewardChestTest, CloseForfeitsTheTotalAndLoadsTheNextLevel) {
    InstallCodeLevels(8);
    EnterScene(3);
    Prefs::SetInt(KaleoTool::kLvlCount, 3);
    Build();
    Open();
    EventManager::Instance().DispatchClientEvent(ClientEventType::AddCoin, {90});
    // The close button stays hidden for three seconds, so the wait has to pass before it can be
    // clicked.
    engine.Advance(3.1f, kFrame);
    ASSERT_TRUE(panel->BtnClose->Click());
    engine.RunFrame(kFrame);
    EXPECT_EQ(KaleoTool::GetCoin(), 0);
    EXPECT_EQ(ActiveIndex(), 4);
}

class RewardChestVideoTest : public RewardChestTest {
protected:
    RewardChestVideoTest() : RewardChestTest(false) {}
};

TEST_F(RewardChestVideoTest, UnwatchedVideoKeepsThePanelOpenAndPaysNothing) {
    InstallCodeLevels(8);
    EnterScene(3);
    Build();
    Open();
    ASSERT_TRUE(panel->BtnClaim->Click()) << "claiming before any chest is allowed";
    // A refusal keeps both the panel and the request. The "1" below then closes the panel and pays
    // a total of 0, because no chest was opened.
    Answer("0");
    EXPECT_TRUE(panel->gameObject().activeSelf());
    Answer("1");
    EXPECT_EQ(KaleoTool::GetCoin(), 0);
    EXPECT_FALSE(panel->gameObject().activeSelf());
}

}  // namespace
}  // namespace crowdrun
