// Rewarded-video answers that come late, on the Android path against the simulated channel
// SDK: an answer that arrives after the screen that asked for it has closed, or after its
// level is gone, pays nothing and loads nothing.
#include <gtest/gtest.h>

#include "meta/reward_chest.h"
#include "sdk/simulated_channel_sdk.h"
#include "tests/app/game_scenario.h"

namespace crowdrun {
namespace {

class LateRewardScenario : public GameScenario {
protected:
    LateRewardScenario() : GameScenario(ScenarioSdk::Simulated) {}

    // Won level 3 and its next button taken: the reward chest is open.
    void OpenTheChestOfLevelThree() {
        Prefs::SetInt(KaleoTool::kLvlCount, 2);
        Launch();
        EnterLevel(3);
        ASSERT_TRUE(PlayToEnd()) << "the bot's steering wins level 3";
        engine.Advance(3.1f, kFrame);
        Click("/Canvas/WinPanel/Next");
        engine.RunFrame(kFrame);
        chest = engine.FindObjectOfType<UiCanvas_RewardChest>(true);
        ASSERT_TRUE(chest && chest->gameObject().activeSelf());
    }

    UiCanvas_RewardChest* chest = nullptr;
};

TEST_F(LateRewardScenario, AChestClosedWhileItsVideoPlaysNeitherPaysNorLoadsAgain) {
    OpenTheChestOfLevelThree();
    engine.RunFrame(kFrame);
    for (int i = 0; i < 3; ++i)
        Click("UiCanvas_RewardChest/Panel/Chest" + std::to_string(i) + "/Box");
    engine.Advance(3.2f, kFrame);
    ASSERT_GT(chest->TotalCoins, 0);
    const int coins = KaleoTool::GetCoin();

    Click("UiCanvas_RewardChest/Panel/Claim");  // the video "plays" for 2 s
    engine.Advance(0.5f, kFrame);
    Click("UiCanvas_RewardChest/Panel/Close");  // given up before it ends
    engine.RunFrames(2, kFrame);
    ASSERT_EQ(ActiveIndex(), 4);
    const uint64_t level = SceneManager::GetActiveScene().id();

    engine.Advance(2.5f, kFrame);  // the answer "1" arrives now
    EXPECT_EQ(KaleoTool::GetCoin(), coins) << "a closed chest pays nothing";
    EXPECT_EQ(SceneManager::GetActiveScene().id(), level) << "the level is not loaded again";
    EXPECT_FALSE(chest->gameObject().activeSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "came after the screen that asked for it"));
}

TEST_F(LateRewardScenario, AnUpgradeVideoAnsweredAfterTheRunStartedUpgradesNothing) {
    Launch();
    ASSERT_EQ(KaleoTool::GetCharacterLv(), 1);
    Click("UiCanvas_GameUI/Upgrades/Character");  // on its video face after a fresh install
    engine.Advance(0.5f, kFrame);
    Click("StartGame_Bt");  // the menu closes before the answer
    const int crowd = FindCrowd()->crowdCount();

    engine.Advance(2.0f, kFrame);
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 1);
    EXPECT_EQ(FindCrowd()->crowdCount(), crowd) << "no runner joins the run from a late answer";
}

}  // namespace
}  // namespace crowdrun
