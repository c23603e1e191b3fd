/*
 * Runs a first start through scene loads on the test engine and checks which requests reach the
 * simulated channel SDK, in what order and when. The fixture lists two scenes and installs the
 * simulated SDK; its tests load the start scene, let time pass in fixed steps and compare the
 * record. A request is a type and a text: 1 is login, 11 the splash, 14 hides the banner, 16 hides
 * the big native ad and 4 shows a banner. The last test leaves out the start scene and runs the
 * main menu component alone.
 */
#include "sdk/first_in.h"

#include <gtest/gtest.h>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "sdk/main_menu_start.h"
#include "sdk/nimbo_sdk_callback.h"
#include "sdk/sdk_manager.h"
#include "tests/sdk/sdk_fixture.h"

namespace crowdrun {
namespace {

// A first start under the simulated channel SDK: a start scene holding FirstIn and a bare
// main menu scene.
class FirstStartTest : public SdkFixture {
protected:
    FirstStartTest() {
        // The start scene has to stay at index 0, where Start() loads it. The menu scene holds no
        // MainMenuStart, which sends 14, 16 and 4 itself, so here those requests can only be put
        // down to FirstIn.
        SceneManager::SetBuildList({
            {"Start", "",
             [](Scene&, std::string&) {
                 GameObject::Create("StartUp")->AddComponent<FirstIn>();
                 return true;
             }},
            {"1MainMenu", "",
             [](Scene&, std::string&) {
                 GameObject::Create("MenuRoot");
                 return true;
             }},
        });
        UseSimulatedSdk();
    }

    // A failed ASSERT returns from this helper only; the test body goes on.
    void Start() { ASSERT_TRUE(engine.LoadSceneNow(0)); }
};

TEST_F(FirstStartTest, LoginSplashMainMenuThenBanner) {
    Start();
    // Both go out during the load, before a frame has run.
    EXPECT_EQ(Requests(), (std::vector<Request>{{1, ""}, {11, ""}}));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Start");
    EXPECT_TRUE(NimboSDKCallback::InitCallback()->IsShowLogin);

    engine.RunFrames(10, 0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "1MainMenu");
    GameObject* startUp = engine.Find("StartUp");
    ASSERT_NE(startUp, nullptr) << "kept across the load for its banner wait";
    EXPECT_EQ(startUp->scene(), &engine.persistentScene());

    engine.Advance(4.7f, 0.05f);  // about 4.9 s after the start
    EXPECT_EQ(Requests().size(), 2u);
    // 0.2 s of frames and 4.7 s more make 4.9 s with still two requests; this step ends at about
    // 5.2 s, so the banner wait runs out in between.
    engine.Advance(0.3f, 0.05f);
    EXPECT_EQ(Requests(), (std::vector<Request>{{1, ""}, {11, ""}, {14, ""}, {16, ""}, {4, "0"}}));
    engine.Advance(10.0f, 0.05f);
    EXPECT_EQ(Requests().size(), 5u);
    EXPECT_TRUE(sim->FlagQueries().empty());

    EXPECT_TRUE(log.Contains(LogLevel::Info, "初始化成功，登录游戏"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "登录成功,进入游戏..."));
    EXPECT_TRUE(NimboSDKCallback::InitCallback()->IsLogin);
    // Logged in now: a later login request only says so.
    SDKManager::Instance().Login();
    EXPECT_EQ(Requests().size(), 5u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "玩家已经登录"));
}

TEST_F(FirstStartTest, StartingALevelCancelsTheStartUpBanner) {
    Start();
    engine.Advance(2.0f, 0.05f);
    // Raised at 2 s, while the banner wait is still running. The 8 s that follow would be enough
    // for it to end.
    EventManager::Instance().DispatchClientEvent(ClientEventType::StopShowBanner, {});
    engine.Advance(8.0f, 0.05f);
    EXPECT_EQ(sim->RequestTypes(), (std::vector<int32_t>{1, 11}));
}

TEST_F(FirstStartTest, SkipIsIgnored) {
    Start();
    EventManager::Instance().DispatchClientEvent(ClientEventType::Skip, {});
    engine.Advance(6.0f, 0.05f);
    EXPECT_EQ(sim->RequestTypes(), (std::vector<int32_t>{1, 11, 14, 16, 4}));
}

TEST_F(FirstStartTest, FailuresAndSilenceOnlyLog) {
    sim->loginSucceeds = false;
    Start();
    engine.Advance(1.0f, 0.05f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "登录失败！"));
    EXPECT_FALSE(NimboSDKCallback::InitCallback()->IsLogin);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "1MainMenu");

    // Sent as raw text over the bridge, so it takes a frame to arrive.
    sim->bridge().SendToGame(R"({"type":"1","msg":""})");
    engine.RunFrame(0.02f);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "SDK初始化失败！"));
}

TEST_F(FirstStartTest, NoAnswerFromTheSdkStillReachesTheMenu) {
    // Far longer than the 6 s run below, so no login answer comes during the test.
    sim->loginDelaySeconds = 1e6;
    Start();
    engine.Advance(6.0f, 0.05f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "1MainMenu");
    EXPECT_FALSE(NimboSDKCallback::InitCallback()->IsLogin);
    EXPECT_EQ(sim->RequestTypes(), (std::vector<int32_t>{1, 11, 14, 16, 4}));
}

TEST_F(FirstStartTest, StartSceneAgainAsksForNothing) {
    Start();
    engine.Advance(6.0f, 0.05f);
    // Drops the requests of the first start, so the empty record at the end speaks for the second
    // one alone.
    sim->ClearRecord();
    SceneManager::LoadScene(0);
    engine.RunFrame(0.02f);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Start");
    EXPECT_EQ(engine.FindObjectsOfType<FirstIn>().size(), 2u) << "the first one stays, idle";
    // The new one goes with its scene when the menu loads, its banner wait with it.
    engine.Advance(8.0f, 0.05f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "1MainMenu");
    EXPECT_EQ(engine.FindObjectsOfType<FirstIn>().size(), 1u);
    EXPECT_TRUE(sim->Requests().empty());
}

TEST_F(SdkFixture, MainMenuAsksForABannerBeforeItsFirstFrame) {
    UseSimulatedSdk();
    GameObject::Create("Menu")->AddComponent<MainMenuStart>();
    // Cleared after the component is added, so what is found below was sent within the one frame.
    sim->ClearRecord();
    engine.RunFrame(0.02f);
    EXPECT_EQ(sim->Requests(), (std::vector<Request>{{14, ""}, {16, ""}, {4, "0"}}));
}

}  // namespace
}  // namespace crowdrun
