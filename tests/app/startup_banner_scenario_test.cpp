// The start-up banner of a fresh launch, on the Android path against the simulated channel
// SDK: it comes five seconds after the start unless the player has started a level from the
// main menu by then.
#include <gtest/gtest.h>

#include <algorithm>

#include "sdk/nimbo_sdk_interface.h"
#include "sdk/simulated_channel_sdk.h"
#include "tests/app/game_scenario.h"
#include "tests/support/event_log.h"

namespace crowdrun {
namespace {

class StartupBannerScenario : public GameScenario {
protected:
    StartupBannerScenario() : GameScenario(ScenarioSdk::Simulated) {}

    static int BannerRequests() {
        std::vector<int32_t> types = SimulatedChannelSdk::Current()->RequestTypes();
        return static_cast<int>(std::count(types.begin(), types.end(), SendAndroid::BannerAD));
    }
};

TEST_F(StartupBannerScenario, WithoutAStartTheBannerComesFiveSecondsAfterLaunch) {
    EventLog events({ClientEventType::StopShowBanner});
    Launch();
    ASSERT_GE(BannerRequests(), 1) << "the level asks for its own banner when it starts";
    SimulatedChannelSdk::Current()->ClearRecord();
    // Five seconds of the game's clock: the splash and the level's interstitial stop it.
    RunUntilGameTime(4.8f);
    EXPECT_EQ(BannerRequests(), 0);
    RunUntilGameTime(5.3f);
    EXPECT_EQ(BannerRequests(), 1);
    EXPECT_EQ(events.Count(ClientEventType::StopShowBanner), 0);
}

TEST_F(StartupBannerScenario, StartingALevelFromTheMenuEarlyStopsTheStartUpBanner) {
    EventLog events({ClientEventType::StopShowBanner});
    Launch();
    SimulatedChannelSdk::Current()->ClearRecord();
    WaitOutAds();
    ASSERT_LT(Time::time(), 4.0f);
    Click("StartGame_Bt");
    EXPECT_EQ(events.Count(ClientEventType::StopShowBanner), 1);
    RunUntilGameTime(6.0f);
    EXPECT_EQ(BannerRequests(), 0) << "no start-up banner once a level is under way";
}

}  // namespace
}  // namespace crowdrun
