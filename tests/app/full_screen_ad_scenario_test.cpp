// A full-screen ad stops the game, as on a phone: while an interstitial or a rewarded video
// covers the screen (a placeholder panel, or the simulated channel SDK's own ad) the level
// does not move on, the audio is silent and taps reach only the ad; closing it resumes.
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/ui/ui_screen.h"
#include "sdk/full_screen_ad.h"
#include "sdk/simulated_channel_sdk.h"
#include "tests/app/game_scenario.h"

namespace crowdrun {
namespace {

class FullScreenAdScenario : public GameScenario {
protected:
    explicit FullScreenAdScenario(ScenarioSdk sdk = ScenarioSdk::Placeholders)
        : GameScenario(sdk) {}

    bool AudioSilent() { return engine.System<AudioSystem>().outputPaused(); }
    float CrowdZ() { return FindCrowd()->transform().position().z; }
    float CrowdX() { return FindCrowd()->transform().position().x; }
    // A finger drags across the lower half of the screen, as when steering.
    void Drag() {
        const float y = UiScreen::height() * 0.3f;
        const float w = static_cast<float>(UiScreen::width());
        Input::State().OnPointerDown(w * 0.5f, y);
        engine.RunFrame(kFrame);
        for (int i = 1; i <= 10; ++i) {
            Input::State().OnPointerMove(w * (0.5f + 0.04f * i), y);
            engine.RunFrame(kFrame);
        }
        Input::State().OnPointerUp(w * 0.9f, y);
        engine.RunFrame(kFrame);
    }
};

TEST_F(FullScreenAdScenario, TheLevelsInterstitialStopsTheRunUntilItIsClosed) {
    Launch();
    ASSERT_TRUE(UiSystem::TapByPath("StartGame_Bt"));
    // The level asked for an interstitial when it loaded; it comes 0.8 s later.
    for (int i = 0; i < 120 && !Visible("UiCanvas_Inters"); ++i) engine.RunFrame(kFrame);
    ASSERT_TRUE(Visible("UiCanvas_Inters"));
    EXPECT_TRUE(FullScreenAd::Covered());

    const float z = CrowdZ(), x = CrowdX();
    const double gameTime = Time::timeAsDouble();
    engine.Advance(2.0f, kFrame);
    EXPECT_EQ(CrowdZ(), z) << "the run does not move on behind the ad";
    EXPECT_EQ(Time::timeAsDouble(), gameTime);
    EXPECT_TRUE(AudioSilent());
    EXPECT_FALSE(AudioListener::pause) << "the player's sound switch is left alone";

    Drag();
    EXPECT_EQ(CrowdX(), x) << "a drag over the ad does not steer";
    EXPECT_FALSE(UiSystem::TapByPath("MainButton")) << "the ad takes the tap";

    ASSERT_TRUE(UiSystem::TapByPath("UiCanvas_Inters/Panel/AD/Close"));
    engine.RunFrames(10, kFrame);
    EXPECT_FALSE(FullScreenAd::Covered());
    EXPECT_GT(CrowdZ(), z) << "closing it resumes the run";
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(AudioSilent());
    const float before = CrowdX();
    Drag();
    EXPECT_NE(CrowdX(), before) << "steering works again";
}

TEST_F(FullScreenAdScenario, TheVideoPlaceholderHoldsTheWinPanelAndPaysWhenClosed) {
    Launch();
    WaitOutAds();
    ASSERT_TRUE(PlayToEnd());
    engine.Advance(1.0f, kFrame);
    WaitOutAds();  // the win panel's interstitial, and its large native ad with it
    const int coins = KaleoTool::GetCoin();
    ASSERT_TRUE(UiSystem::TapByPath("/Canvas/WinPanel/MultiReward")) << Warnings();
    engine.RunFrame(kFrame);
    ASSERT_TRUE(Visible("UiCanvas_RewardVideo"));
    EXPECT_TRUE(FullScreenAd::Covered());
    EXPECT_TRUE(AudioSilent());
    engine.Advance(4.0f, kFrame);
    EXPECT_FALSE(UiSystem::TapByPath("/Canvas/WinPanel/Next"))
        << "the next button shows on real time, but the video takes the tap";
    ASSERT_TRUE(UiSystem::TapByPath("UiCanvas_RewardVideo/Panel/AD/Close"));
    engine.RunFrame(kFrame);
    EXPECT_FALSE(FullScreenAd::Covered());
    EXPECT_GT(KaleoTool::GetCoin(), coins) << "the watched video pays its multiplied reward";
    EXPECT_FALSE(AudioSilent());
    EXPECT_TRUE(UiSystem::TapByPath("/Canvas/WinPanel/Next"));
}

class SimulatedChannelAdScenario : public FullScreenAdScenario {
protected:
    SimulatedChannelAdScenario() : FullScreenAdScenario(ScenarioSdk::Simulated) {}
};

TEST_F(SimulatedChannelAdScenario, TheSplashAndTheVideoCoverTheGameUntilTheyEnd) {
    // The splash of a first start holds the start-up flow: the menu comes after it.
    ASSERT_TRUE(engine.LoadSceneNow(0));
    engine.RunFrames(30, kFrame);
    EXPECT_TRUE(FullScreenAd::Covered());
    EXPECT_TRUE(Visible("SimulatedChannelAd"));
    EXPECT_EQ(ActiveIndex(), 0);
    EXPECT_TRUE(AudioSilent());
    for (int i = 0; i < 10 * 60 && ActiveIndex() != 1; ++i) engine.RunFrame(kFrame);
    ASSERT_EQ(ActiveIndex(), 1);
    engine.Advance(1.0f, kFrame);
    EXPECT_GT(WaitOutAds(), 0) << "the level's interstitial, 0.8 s after it loaded";
    EXPECT_FALSE(Visible("SimulatedChannelAd"));

    // A video for the character upgrade: the game stands still until the answer arrives.
    ASSERT_TRUE(UiSystem::TapByPath("UiCanvas_GameUI/Upgrades/Character")) << Warnings();
    EXPECT_TRUE(FullScreenAd::Covered());
    const double gameTime = Time::timeAsDouble();
    EXPECT_FALSE(UiSystem::TapByPath("StartGame_Bt")) << "the channel's ad takes the tap";
    const double seconds = SimulatedChannelSdk::Current()->videoSeconds;
    engine.Advance(static_cast<float>(seconds) - 0.1f, kFrame);
    EXPECT_TRUE(FullScreenAd::Covered());
    EXPECT_EQ(Time::timeAsDouble(), gameTime);
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 1);
    engine.Advance(0.2f, kFrame);
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 2) << "the answer arrived";
    EXPECT_FALSE(FullScreenAd::Covered()) << "and with it the game came back";
    EXPECT_FALSE(AudioSilent());
    EXPECT_TRUE(UiSystem::TapByPath("StartGame_Bt"));
}

}  // namespace
}  // namespace crowdrun
