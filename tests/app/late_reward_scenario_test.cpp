// Rewarded-video answers that come late, on the Android path against a simulated channel SDK
// whose answer arrives three seconds after its video closed: an answer that finds the screen
// that asked for it closed, or its level gone, pays nothing and loads nothing.
#include <gtest/gtest.h>

#include "meta/reward_chest.h"
#include "sdk/simulated_channel_sdk.h"
#include "tests/app/game_scenario.h"
#include "tests/support/event_log.h"

namespace crowdrun {
namespace {

class LateRewardScenario : public GameScenario {
protected:
    LateRewardScenario() : GameScenario(ScenarioSdk::Simulated) {}
    void SetUp() override {
        GameScenario::SetUp();
        SimulatedChannelSdk::Current()->answerLagSeconds = kLag;
    }
    static constexpr double kLag = 3;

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
        engine.Advance(1.0f, kFrame);
        WaitOutAds();  // the chest's interstitial
    }

    UiCanvas_RewardChest* chest = nullptr;
};

TEST_F(LateRewardScenario, AChestClosedBeforeItsVideoIsAnsweredNeitherPaysNorLoadsAgain) {
    OpenTheChestOfLevelThree();
    for (int i = 0; i < 3; ++i)
        Click("UiCanvas_RewardChest/Panel/Chest" + std::to_string(i) + "/Box");
    engine.Advance(2.3f, kFrame);
    ASSERT_GT(chest->TotalCoins, 0);
    const int coins = KaleoTool::GetCoin();

    Click("UiCanvas_RewardChest/Panel/Claim");
    EXPECT_GT(WaitOutAds(), 0) << "the video covers the game while it plays";
    ASSERT_TRUE(Visible("UiCanvas_RewardChest/Panel/Close"));
    Click("UiCanvas_RewardChest/Panel/Close");  // given up: no answer has come
    engine.RunFrames(2, kFrame);
    ASSERT_EQ(ActiveIndex(), 4);
    const uint64_t level = SceneManager::GetActiveScene().id();

    engine.Advance(static_cast<float>(kLag), kFrame);  // the answer "1" arrives now
    EXPECT_EQ(KaleoTool::GetCoin(), coins) << "a closed chest pays nothing";
    EXPECT_EQ(SceneManager::GetActiveScene().id(), level) << "the level is not loaded again";
    EXPECT_FALSE(chest->gameObject().activeSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "came after the screen that asked for it"));
}

TEST_F(LateRewardScenario, AnUpgradeVideoAnsweredAfterTheRunStartedUpgradesNothing) {
    Launch();
    WaitOutAds();
    ASSERT_EQ(KaleoTool::GetCharacterLv(), 1);
    Click("UiCanvas_GameUI/Upgrades/Character");  // on its video face after a fresh install
    WaitOutAds();
    Click("StartGame_Bt");  // the menu closes before the answer
    EventLog events({ClientEventType::AddPeople});

    engine.Advance(static_cast<float>(kLag), kFrame);
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 1);
    EXPECT_EQ(events.Count(ClientEventType::AddPeople), 0)
        << "no runner joins the run from a late answer";
}

}  // namespace
}  // namespace crowdrun
