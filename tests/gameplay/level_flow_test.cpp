/*
 * Follows a level from the run to the next scene: runners turning into coins at the finish, the
 * win payout, losses to obstacles, and the choice and loading of the next level. The stored level
 * count links these steps, since winning raises it and the scene loaders read it to pick an index.
 * Tests that change scenes first install a list of empty scenes, request a load and then run
 * frames until it completes. A load replaces the scene, so crowds and loaders are made again for
 * each round.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "gameplay/loading_screne_on_next.h"
#include "gameplay_fixture.h"
#include "platform/ui/selectable.h"

namespace crowdrun::gameplay_test {
namespace {

class LevelFlowTest : public GameplayTest {
protected:
    // A build list of `count` empty scenes named by their index.
    void MakeBuild(int count) {
        std::vector<SceneEntry> list;
        for (int i = 0; i < count; ++i) {
            SceneEntry e;
            e.name = "Scene" + std::to_string(i);
            // Returning true reports a successful build, so these scenes load with nothing in
            // them.
            e.build = [](Scene&, std::string&) { return true; };
            list.push_back(e);
        }
        SceneManager::SetBuildList(list);
    }
    int LoadedIndex() {
        // A requested load takes effect at the end of a frame, so this frame is what completes it.
        // If no load was accepted, the index is still that of the current scene.
        engine.RunFrame(kFrame);
        return SceneManager::GetActiveScene().buildIndex();
    }

    // A crowd of `runners` standing just before a finish line 5 units ahead, already running.
    finishLine* RunToFinish(int runners) {
        Prefs::SetInt(KaleoTool::kCharacterLv, runners);
        crowd = MakeCrowd();
        AddMovers(crowd, -4, 4);
        camera = MakeCamera(&crowd.root->transform(), Vec3{0, 9, -12}, Vec3{0, 9, -12});
        finishLine* finish = MakeFinish(5);
        // The components get their first frame before the start event, so they are set up by the
        // time they are told to move.
        engine.RunFrame(kFrame);
        EventManager::Instance().DispatchClientEvent(ClientEventType::StartGame, {});
        return finish;
    }

    CrowdParts crowd;
    CsmeraFollow* camera = nullptr;
};

TEST_F(LevelFlowTest, RunnersBecomeFlyingCoinsAndTheWinPanelOpens12SecondsAfterTheFirst) {
    finishLine* finish = RunToFinish(12);
    float firstArrival = -1;
    // The search ends at the first frame in which a runner has arrived, or after 600 frames, in
    // which case firstArrival stays negative and the assertion below stops the test.
    for (int i = 0; i < 600 && firstArrival < 0; ++i) {
        engine.RunFrame(kFrame);
        if (finish->winScheduled()) firstArrival = Time::time();
    }
    ASSERT_GT(firstArrival, 0);
    EXPECT_FALSE(engine.FindObjectOfType<CsmeraFollow>());  // the camera stops following

    // The wait is measured from the first arrival, not from the last runner. The checks at 1.19 s
    // and 1.21 s bracket the 1.2 s delay.
    engine.Advance(firstArrival + 1.19f - Time::time());
    EXPECT_FALSE(crowd.winPanel->activeSelf());
    EXPECT_EQ(finish->coinCount(), 12);
    EXPECT_EQ(LiveRunners(*crowd.ctl), 0);
    EXPECT_EQ(crowd.ctl->crowdCount(), 12);  // finished runners stay counted
    std::vector<GameObject*> coins;
    engine.ForEachObject(
        [&](GameObject& o) {
            if (o.name() == "Coin(Clone)") coins.push_back(&o);
        },
        false);
    ASSERT_EQ(coins.size(), 12u);
    // By now each coin must have finished its flight, which ends at a height of 30.
    for (GameObject* c : coins) EXPECT_NEAR(c->transform().position().y, 30, 1e-3);

    engine.Advance(0.02f);
    EXPECT_TRUE(crowd.winPanel->activeSelf());
    EXPECT_EQ(crowd.winText->text(), "\n12");
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin), 12);
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kLvlCount), 1);
    EXPECT_EQ(KaleoTool::WinCoin, 12);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "call for finish"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "弹出胜利面板"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "胜利获取的金币：12"));
}

TEST_F(LevelFlowTest, WinPaysTheRunnersPlusTheCoinLevelBonusOnce) {
    struct Case {
        int coinLv;  // 0: not stored
        int reward;
    };
    // The bonus is the coin level itself, but level 1 adds nothing: 12 runners earn 12 at level 1,
    // 12 + 3 = 15 at level 3 and 12 + 10 = 22 at level 10.
    for (Case c : {Case{0, 12}, Case{1, 12}, Case{3, 15}, Case{10, 22}}) {
        SCOPED_TRACE(c.coinLv);
        // Everything stored is wiped for each case, because the previous one left coins, a level
        // count and perhaps a coin level behind.
        Prefs::DeleteAll();
        if (c.coinLv) Prefs::SetInt(KaleoTool::kCoinLv, c.coinLv);
        Prefs::SetInt(KaleoTool::kCharacterLv, 12);
        Prefs::SetInt(KaleoTool::kGameCoin, 100);
        Prefs::SetInt(KaleoTool::kLvlCount, 4);
        CrowdParts crowd = MakeCrowd();
        crowd.ctl->openWinPanel();
        EXPECT_EQ(crowd.winText->text(), "\n" + std::to_string(c.reward));
        EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin), 100 + c.reward);
        EXPECT_EQ(Prefs::GetInt(KaleoTool::kLvlCount), 5);
        EXPECT_EQ(KaleoTool::WinCoin, c.reward);

        // The marker text would be overwritten if the second call set the reward again. That call
        // still logs its line, which is why two are counted below although the payout happens
        // once.
        crowd.winText->SetText("after the video");
        crowd.ctl->openWinPanel();  // a second call pays nothing and leaves the text alone
        EXPECT_EQ(crowd.winText->text(), "after the video");
        EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin), 100 + c.reward);
        EXPECT_EQ(Prefs::GetInt(KaleoTool::kLvlCount), 5);
        EXPECT_EQ(CountLines("弹出胜利面板"), 2u);
        log.Clear();
        engine.DestroyImmediate(crowd.root);
    }
}

TEST_F(LevelFlowTest, WinAndDoubledRewardSurviveARestartAtOnce) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 10);
    MakeBuild(5);
    CrowdParts crowd = MakeCrowd();
    crowd.ctl->openWinPanel();
    // Reopening stands for a restart, so the values read next must have been saved by openWinPanel
    // itself and not left for a later save.
    prefs.Reopen();  // the game is killed on the win panel
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin), 10);
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kLvlCount), 1);

    // Doubling pays the last reward a second time, 10 + 10 = 20, and requests the next level in
    // the same call.
    crowd.ctl->rewardDouble();
    prefs.Reopen();
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin), 20);
    EXPECT_EQ(LoadedIndex(), 2);  // and the next level follows, as loadRandScene picks it
}

TEST_F(LevelFlowTest, CoinSumsSaturateInsteadOfWrapping) {
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    Prefs::SetInt(KaleoTool::kCharacterLv, 10);
    // The reward of 10 exceeds the remaining room by 5, so the sum has to stop at the largest
    // value. A plain signed addition would overflow, which C++ leaves undefined.
    Prefs::SetInt(KaleoTool::kGameCoin, kMax - 5);
    Prefs::SetInt(KaleoTool::kLvlCount, kMax);
    MakeBuild(3);
    CrowdParts crowd = MakeCrowd();
    crowd.ctl->openWinPanel();
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin), kMax);
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kLvlCount), kMax);
    // The reward itself stays at the full 10; only the stored total is cut off.
    EXPECT_EQ(KaleoTool::WinCoin, 10);
    crowd.ctl->rewardDouble();
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin), kMax);
}

TEST_F(LevelFlowTest, NextLevelInBuildOrderForTheFirstTwentyThenAtRandom) {
    MakeBuild(25);
    struct Case {
        int lvlCount;  // -1: not stored
        int index;
    };
    // Below 20 the next index is the stored count plus one, so 5 leads to 6 and 19 to 20. A count
    // that was never stored behaves like 0.
    for (Case c : {Case{-1, 1}, Case{0, 1}, Case{5, 6}, Case{19, 20}}) {
        SCOPED_TRACE(c.lvlCount);
        if (c.lvlCount >= 0) Prefs::SetInt(KaleoTool::kLvlCount, c.lvlCount);
        // The load from the round before has replaced the scene, so a new crowd is needed to make
        // the next request.
        crowd = MakeCrowd();
        crowd.ctl->loadRandScene();
        EXPECT_EQ(LoadedIndex(), c.index);
    }

    // Winning with 4 levels won stores 5 and moves on to index 6.
    Prefs::SetInt(KaleoTool::kLvlCount, 4);
    crowd = MakeCrowd();
    crowd.ctl->openWinPanel();
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kLvlCount), 5);
    crowd.ctl->loadRandScene();
    EXPECT_EQ(LoadedIndex(), 6);

    // From a count of 20 the index is drawn from 1 to 24. With 300 draws each of the 24 comes up
    // about 12 times on average, so a missing one points to a wrong range.
    Prefs::SetInt(KaleoTool::kLvlCount, 20);
    std::set<int> seen;
    for (int n = 0; n < 300; ++n) {
        crowd = MakeCrowd();
        crowd.ctl->loadRandScene();
        int index = LoadedIndex();
        ASSERT_GE(index, 1);
        ASSERT_LE(index, 24);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 24u);  // the startup scene never, every level including the last
}

TEST_F(LevelFlowTest, ReloadSameSceneLoadsTheStoredLevelCount) {
    MakeBuild(10);
    CrowdParts crowd = MakeCrowd();
    // Reloading uses the stored count as the index without adding one: nothing stored gives 0, and
    // 7 gives 7, where loadRandScene would go to 8.
    crowd.ctl->ReloadSameScene();
    EXPECT_EQ(LoadedIndex(), 0);
    Prefs::SetInt(KaleoTool::kLvlCount, 7);
    crowd = MakeCrowd();
    crowd.ctl->ReloadSameScene();
    EXPECT_EQ(LoadedIndex(), 7);
}

TEST_F(LevelFlowTest, AMissingNextSceneKeepsTheGameWhereItIs) {
    MakeBuild(3);
    Prefs::SetInt(KaleoTool::kLvlCount, 5);
    CrowdParts crowd = MakeCrowd();
    // A count of 5 asks for index 6, but the list ends at 2. The error is logged during the call,
    // and the frame after it shows that the crowd is still there.
    crowd.ctl->loadRandScene();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot load scene with build index 6"));
    engine.RunFrame(kFrame);
    EXPECT_NE(engine.Find("Crowd"), nullptr);
}

TEST_F(LevelFlowTest, ObstacleKnocksOutOnlyRunners) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 3);
    CrowdParts crowd = MakeCrowd();
    // The obstacle stands 30 units ahead of a crowd without movers, so the direct calls below are
    // the only contacts.
    GameObject* obstacle = MakeObstacle(Vec3{0, 1, 30}, Vec3{1, 2, 1});
    engine.RunFrame(kFrame);
    auto* h = obstacle->GetComponent<hurdel>();
    auto* runnerCollider = crowd.ctl->crowd()[2]->GetComponent<Collider>();
    GameObject* coin = GameObject::Create("Coin");
    auto* coinCollider = coin->AddComponent<SphereCollider>();

    // The handler is given a coin, then the crowd's own volume, then a runner. Only the last may
    // lower the count, update the counter and play a haptic.
    h->OnTriggerEnter(*coinCollider);
    h->OnTriggerEnter(*crowd.volume);  // the crowd's own volume is tagged "Player"
    EXPECT_EQ(crowd.ctl->crowdCount(), 3);
    EXPECT_TRUE(haptics.Calls().empty());

    h->OnTriggerEnter(*runnerCollider);
    EXPECT_EQ(crowd.ctl->crowdCount(), 2);
    EXPECT_EQ(crowd.counter->text(), "2");
    ASSERT_EQ(haptics.Calls().size(), 1u);
    EXPECT_EQ(haptics.Calls()[0].preset, HapticPreset::LightImpact);
    engine.RunFrame(kFrame);
    EXPECT_NE(engine.Find("Splash(Clone)"), nullptr);
}

TEST_F(LevelFlowTest, RunningIntoAnObstacleUnderPhysicsCostsTheRunnersThatTouchIt) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 1);
    crowd = MakeCrowd();
    AddMovers(crowd, -4, 4);
    MakeObstacle(Vec3{0, 1, 8}, Vec3{2, 2, 1});
    engine.RunFrame(kFrame);
    EventManager::Instance().DispatchClientEvent(ClientEventType::StartGame, {});
    // One second at 17 units per second carries the single runner through the obstacle at z = 8.
    // The further 0.45 s outlasts the 0.4 s delay before the loss panel opens.
    engine.Advance(1.0f);
    EXPECT_EQ(crowd.ctl->crowdCount(), 0);
    engine.Advance(0.45f);
    EXPECT_TRUE(crowd.lossPanel->activeSelf());
}

TEST_F(LevelFlowTest, FinishIgnoresAnythingButRunners) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 2);
    CrowdParts crowd = MakeCrowd();
    MakeCamera(&crowd.root->transform(), {}, Vec3{0, 0, -10});
    finishLine* finish = MakeFinish(50);
    engine.RunFrame(kFrame);
    // The crowd's volume reaches the finish handler as a runner would, yet it must bring no coin,
    // schedule no win and leave the camera following.
    finish->OnTriggerEnter(*crowd.volume);
    EXPECT_EQ(finish->coinCount(), 0);
    EXPECT_FALSE(finish->winScheduled());
    EXPECT_NE(engine.FindObjectOfType<CsmeraFollow>(), nullptr);
}

TEST_F(LevelFlowTest, NextSceneSingleSkipsAheadWithTheLoadingScreen) {
    MakeBuild(25);
    // The screen and its bar outlive the scene here, so the test can read them after the switch.
    GameObject* screen = GameObject::Create("LoadingScreen");
    screen->SetActive(false);
    SceneManager::DontDestroyOnLoad(*screen);
    GameObject* barObj = GameObject::Create("Bar");
    SceneManager::DontDestroyOnLoad(*barObj);
    auto* bar = barObj->AddComponent<Slider>();
    auto* loader = GameObject::Create("Loader")->AddComponent<loadingScrene_OnNext>();
    loader->loadingscrene = screen;
    loader->slider = bar;
    struct BannerSpy : IClientEventListener {
        int stops = 0;
        void OnClientEventHandler(ClientEventType, const ParamArray&) override { ++stops; }
    } spy;
    EventManager::Instance().RegisterClientEventListener(ClientEventType::StopShowBanner, &spy);

    // This loader goes one scene further than loadRandScene: a count of 19 leads to index 21 here
    // and to 20 there.
    Prefs::SetInt(KaleoTool::kLvlCount, 19);
    loader->NextSceneSingle();
    // The spy is a local object, so it must be unregistered before the test ends. Doing it right
    // after the call also shows that the banner event was sent during the call and not in a later
    // frame.
    EventManager::Instance().UnRegisterClientEventListener(ClientEventType::StopShowBanner, &spy);
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_EQ(spy.stops, 1);
    // The operation is fetched before the switch, because the loader belongs to the old scene and
    // goes away with it. The handle is what the later checks read.
    auto op = loader->operation();
    ASSERT_TRUE(op);
    engine.RunFrame(kFrame);
    ASSERT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(bar->value(), 0);
    engine.RunFrame(kFrame);  // the bar shows the progress the load reported a frame earlier
    EXPECT_FLOAT_EQ(bar->value(), 0.9f);
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 21);
}

TEST_F(LevelFlowTest, NextSceneSingleFromLevelTwentyDrawsFromIndexTwo) {
    MakeBuild(25);
    Prefs::SetInt(KaleoTool::kLvlCount, 20);
    // Indexes 2 to 24 make 23 possible results. Index 1 is left out here, whereas loadRandScene
    // can draw it.
    std::set<int> seen;
    for (int n = 0; n < 300; ++n) {
        auto* loader = GameObject::Create("Loader")->AddComponent<loadingScrene_OnNext>();
        loader->NextSceneSingle();
        auto op = loader->operation();
        // The load takes more than one frame, so frames are run until it reports completion. The
        // limit of 100 keeps a stuck load from hanging the test.
        for (int i = 0; i < 100 && !op->isDone(); ++i) engine.RunFrame(kFrame);
        int index = SceneManager::GetActiveScene().buildIndex();
        ASSERT_GE(index, 2);
        ASSERT_LE(index, 24);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 23u);
}

TEST_F(LevelFlowTest, NextSceneLoadsByNameAndCountsTheLoad) {
    MakeBuild(4);
    auto* loader = GameObject::Create("Loader")->AddComponent<loadingScrene_OnNext>();
    // The counter is static and also grows with loads started by other tests, so the difference is
    // checked and not the absolute value.
    int before = loadingScrene_OnNext::loadsStarted();
    loader->NextScene("Scene3");
    EXPECT_EQ(loadingScrene_OnNext::loadsStarted(), before + 1);
    auto op = loader->operation();
    for (int i = 0; i < 100 && !op->isDone(); ++i) engine.RunFrame(kFrame);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Scene3");
}

}  // namespace
}  // namespace crowdrun::gameplay_test
