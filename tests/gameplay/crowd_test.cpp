/*
 * Exercises the crowd controller on a crowd built by MakeCrowd. The starting size and skin come
 * from the preference store; events sent through EventManager add runners, change the skin and
 * rewrite texts, while RemoveElements takes runners out. Such changes also schedule lossScreneOn,
 * which shows the loss panel if the crowd is empty when it fires. Effects of an event can be read
 * at once, but destroyed objects and the delayed check need RunFrame or Advance first.
 */
#include <gtest/gtest.h>

#include "core/event_manager.h"
#include "gameplay_fixture.h"

namespace crowdrun::gameplay_test {
namespace {

using CrowdTest = GameplayTest;

TEST_F(CrowdTest, StartingCrowdFollowsTheCharacterLevel) {
    struct Case {
        int characterLv;  // 0: not stored
        int runners;
    };
    // A tampered store cannot make the start spawn a million runners: the crowd is capped.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{4, 4}, Case{-3, 1},
                   Case{1'000'000, KaleoTool::kMaxCharacterLv},
                   Case{2147483647, KaleoTool::kMaxCharacterLv}}) {
        SCOPED_TRACE(c.characterLv);
        // With 0 the key stays unset and the crowd starts with one runner, the same as for a
        // stored 1 or -3.
        if (c.characterLv != 0) Prefs::SetInt(KaleoTool::kCharacterLv, c.characterLv);
        CrowdParts crowd = MakeCrowd();
        EXPECT_EQ(crowd.ctl->crowdCount(), c.runners);
        EXPECT_EQ(crowd.counter->text(), std::to_string(c.runners));
        EXPECT_FLOAT_EQ(crowd.counter->fontSize(), 7.1f);
        ASSERT_FALSE(crowd.ctl->crowd().empty());
        // Slot 0 is the leader itself, so the loop over the copies starts at 1; a level of 4 means
        // the leader and three copies.
        EXPECT_EQ(crowd.ctl->crowd()[0].Get(), crowd.leader);
        for (size_t i = 1; i < crowd.ctl->crowd().size(); ++i) {
            GameObject* runner = crowd.ctl->crowd()[i].Get();
            ASSERT_NE(runner, nullptr);
            EXPECT_EQ(runner->tag(), "man");
            EXPECT_EQ(runner->transform().parent(), &crowd.root->transform());
            // Copies are scattered around the leader by at most 3 units along x and z, and stand
            // at exactly its height.
            Vec3 off = runner->transform().position() - crowd.leader->transform().position();
            EXPECT_LE(std::abs(off.x), 3.0f);
            EXPECT_LE(std::abs(off.z), 3.0f);
            EXPECT_EQ(off.y, 0.0f);
        }
        // Both the crowd and the stored level go, so the next row starts without runners or a
        // level from this one.
        engine.DestroyImmediate(crowd.root);
        Prefs::DeleteKey(KaleoTool::kCharacterLv);
    }
}

TEST_F(CrowdTest, CreationOpensTheMenuAndDressesTheLeaderInTheStoredSkin) {
    struct MenuSpy : IClientEventListener {
        int opened = 0;
        void OnClientEventHandler(ClientEventType, const ParamArray&) override { ++opened; }
    } spy;
    // Registered before MakeCrowd because the menu event is raised during creation, and a later
    // listener would miss it.
    EventManager::Instance().RegisterClientEventListener(ClientEventType::OpenGameUI, &spy);
    Prefs::SetInt(KaleoTool::kSkinIndex, 3);
    CrowdParts crowd = MakeCrowd();
    // The bus was given the address of a local, so the spy must be taken out before it goes out of
    // scope.
    EventManager::Instance().UnRegisterClientEventListener(ClientEventType::OpenGameUI, &spy);

    EXPECT_EQ(spy.opened, 1);
    ASSERT_EQ(crowd.leaderRenderer->sharedMaterials().size(), 1u);
    EXPECT_EQ(crowd.leaderRenderer->sharedMaterials()[0], skins[3]);
    EXPECT_EQ(crowd.ctl->mater, skins[3]);
}

TEST_F(CrowdTest, EventsGrowTheCrowdChangeTheSkinAndWriteTheWinCoins) {
    CrowdParts crowd = MakeCrowd();
    engine.RunFrame(kFrame);
    EventManager& bus = EventManager::Instance();

    bus.DispatchClientEvent(ClientEventType::AddPeople, {});
    // No frame runs in between: the handler does its work inside the dispatch, so count and text
    // are already up to date.
    EXPECT_EQ(crowd.ctl->crowdCount(), 2);
    EXPECT_EQ(crowd.counter->text(), "2");
    Vec3 off = crowd.ctl->lastOffset();
    EXPECT_LE(std::abs(off.x), 3.0f);
    EXPECT_LE(std::abs(off.z), 3.0f);

    bus.DispatchClientEvent(ClientEventType::ChangeSkin, {5});
    EXPECT_EQ(crowd.leaderRenderer->sharedMaterials()[0], skins[5]);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "index:5"));

    bus.DispatchClientEvent(ClientEventType::UpdateCoin, {36});
    // The win text starts with a line break, which puts the 36 on its second line.
    EXPECT_EQ(crowd.winText->text(), "\n36");

    Prefs::SetInt(KaleoTool::kGameCoin, 250);
    Prefs::SetInt(KaleoTool::kLvlCount, 6);
    engine.DestroyImmediate(crowd.root);
    // Once destroyed, nothing of the crowd listens any more.
    EXPECT_EQ(bus.ListenerCount(ClientEventType::AddPeople), 0u);
    EXPECT_EQ(bus.ListenerCount(ClientEventType::ChangeSkin), 0u);
    EXPECT_EQ(bus.ListenerCount(ClientEventType::RefeshCoin), 0u);
    EXPECT_EQ(bus.ListenerCount(ClientEventType::UpdateCoin), 0u);
}

TEST_F(CrowdTest, ChangeSkinOutsideTheListKeepsTheMaterial) {
    CrowdParts crowd = MakeCrowd();
    // The last valid index is 6, so 7 is the first one past the end. Each bad index must leave
    // both the renderer and mater on the old skin and log a single error.
    for (int bad : {-1, 7, 100}) {
        SCOPED_TRACE(bad);
        log.Clear();
        EventManager::Instance().DispatchClientEvent(ClientEventType::ChangeSkin, {bad});
        EXPECT_EQ(crowd.leaderRenderer->sharedMaterials()[0], skins[0]);
        EXPECT_EQ(crowd.ctl->mater, skins[0]);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
    log.Clear();
    // An event without its parameter is treated like a bad index: the material stays and one error
    // is logged.
    EventManager::Instance().DispatchClientEvent(ClientEventType::ChangeSkin, {});
    EXPECT_EQ(crowd.leaderRenderer->sharedMaterials()[0], skins[0]);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(CrowdTest, CoinAndLevelTextsShowTheStoreAndFollowRefeshCoin) {
    GameObject* coinTxt = GameObject::Create("CoinTxt");
    Text* coins = coinTxt->AddComponent<Text>();
    GameObject* levlCount = GameObject::Create("levlCount");
    Text* level = levlCount->AddComponent<Text>();

    CrowdParts crowd = MakeCrowd();
    engine.RunFrame(kFrame);  // before the first frame: the texts are written
    EXPECT_EQ(coins->text(), "0");
    // The level shown is the stored count plus one: with nothing stored it reads 1, and a stored 4
    // reads 5.
    EXPECT_EQ(level->text(), "关卡 1");

    Prefs::SetInt(KaleoTool::kLvlCount, 4);
    // The one event rewrites both texts, so the level count stored just before it shows up
    // together with the coins.
    KaleoTool::AddCoin(75);  // raises RefeshCoin
    EXPECT_EQ(coins->text(), "75");
    EXPECT_EQ(level->text(), "关卡 5");
    (void)crowd;
}

TEST_F(CrowdTest, LossPanelAppearsOnlyAfterTheDelayedCheckSeesAnEmptyCrowd) {
    CrowdParts crowd = MakeCrowd();
    engine.RunFrame(kFrame);
    // Lets a check still pending from the start fall due while the leader is there, so the panel
    // seen later can only come from the removal.
    engine.Advance(0.5f);
    EXPECT_FALSE(crowd.lossPanel->activeSelf());

    // Emptied between frames; the check scheduled by the change fires 0.4 s later.
    crowd.ctl->RemoveElements(crowd.leader);
    EXPECT_EQ(crowd.ctl->crowdCount(), 0);
    EXPECT_EQ(crowd.counter->text(), "0");
    // At 0.39 s the check is not yet due; the 0.02 s that follow bring the total to 0.41 s, just
    // past the delay.
    engine.Advance(0.39f);
    EXPECT_FALSE(crowd.lossPanel->activeSelf());
    EXPECT_EQ(CountLines("弹出失败面板"), 0u);
    engine.Advance(0.02f);
    EXPECT_TRUE(crowd.lossPanel->activeSelf());
    EXPECT_EQ(CountLines("弹出失败面板"), 1u);
}

TEST_F(CrowdTest, ABurstOfNewRunnersEmptiedInTheSameFrameStillEndsTheRunOnce) {
    CrowdParts crowd = MakeCrowd();
    engine.RunFrame(kFrame);
    engine.Advance(0.5f);
    // Thousands of AddPeople in one frame (an upgrade answered by the SDK), then every
    // runner knocked out before the check falls due.
    for (int i = 0; i < 200; ++i)
        EventManager::Instance().DispatchClientEvent(ClientEventType::AddPeople, {});
    // The leader and 200 added runners make 201.
    EXPECT_EQ(crowd.counter->text(), "201");
    std::vector<GameObject*> all;
    // The pointers are copied out first, because RemoveElements changes the list that crowd()
    // exposes and would upset a loop walking it.
    for (const auto& r : crowd.ctl->crowd()) all.push_back(r.Get());
    for (GameObject* runner : all) crowd.ctl->RemoveElements(runner);
    EXPECT_EQ(crowd.ctl->crowdCount(), 0);
    EXPECT_TRUE(crowd.ctl->IsInvoking("lossScreneOn"));
    engine.Advance(0.39f);
    EXPECT_FALSE(crowd.lossPanel->activeSelf());
    engine.Advance(0.02f);
    EXPECT_TRUE(crowd.lossPanel->activeSelf());
    // 200 additions and 201 removals each touched the crowd, yet the panel is reported once and no
    // check is left waiting afterwards.
    EXPECT_EQ(CountLines("弹出失败面板"), 1u);
    EXPECT_FALSE(crowd.ctl->IsInvoking("lossScreneOn"));
}

TEST_F(CrowdTest, LossCheckWithRunnersLeftDoesNothing) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 3);
    CrowdParts crowd = MakeCrowd();
    engine.Advance(1.0f);
    // Called directly, on top of whatever fired during the second before: with three runners left
    // it must neither show the panel nor log the line.
    crowd.ctl->lossScreneOn();
    EXPECT_FALSE(crowd.lossPanel->activeSelf());
    EXPECT_EQ(CountLines("弹出失败面板"), 0u);
}

TEST_F(CrowdTest, ObstacleHitRemovesThatRunnerOnceWithASplash) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 3);
    CrowdParts crowd = MakeCrowd();
    engine.RunFrame(kFrame);
    GameObject* victim = crowd.ctl->crowd()[1].Get();
    // Copied before the removal, because the runner itself will be gone when the splash is
    // compared with its place.
    Vec3 where = victim->transform().position();

    crowd.ctl->RemoveElements(victim);
    crowd.ctl->RemoveElements(victim);  // the same runner again
    // The second call no longer finds the runner in the list, so the count drops from 3 to 2 and
    // not to 1.
    EXPECT_EQ(crowd.ctl->crowdCount(), 2);
    EXPECT_EQ(crowd.counter->text(), "2");
    // The list shrinks at once, but the tagged objects are counted after a frame, when the removed
    // runner has left the scene.
    engine.RunFrame(kFrame);
    EXPECT_EQ(CountTagged("man"), 2);
    GameObject* splash = engine.Find("Splash(Clone)");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->transform().position(), where);
    // Having no parent, the splash stays where the runner fell instead of moving along with the
    // crowd.
    EXPECT_EQ(splash->transform().parent(), nullptr);
    EXPECT_NEAR(splash->transform().eulerAngles().x, 90, 1e-3);

    // A runner that is not in the crowd is left alone, but the counter and the loss check run.
    GameObject* stranger = GameObject::Create("Stranger");
    stranger->SetTag("man");
    crowd.ctl->RemoveElements(stranger);
    EXPECT_EQ(crowd.ctl->crowdCount(), 2);
    EXPECT_TRUE(crowd.ctl->IsInvoking("lossScreneOn"));
    engine.RunFrame(kFrame);
    EXPECT_NE(engine.Find("Stranger"), nullptr);
}

TEST_F(CrowdTest, ListcheckPurgesRunnersThatNoLongerExist) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 5);
    CrowdParts crowd = MakeCrowd();
    // These two are destroyed without telling the controller, so its list still holds their dead
    // entries. listcheck drops them, leaving 3 of 5 with 2 counted as purged, and brings the
    // counter text into line.
    Destroy(crowd.ctl->crowd()[1].Get());
    Destroy(crowd.ctl->crowd()[4].Get());
    engine.RunFrame(kFrame);
    crowd.ctl->listcheck();
    EXPECT_EQ(crowd.ctl->crowdCount(), 3);
    EXPECT_EQ(crowd.ctl->purgedCount(), 2);
    EXPECT_EQ(LiveRunners(*crowd.ctl), 3);
    EXPECT_EQ(crowd.counter->text(), "3");
}

TEST_F(CrowdTest, MissingSceneDataIsReportedInsteadOfCrashing) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 3);
    {
        // No runner template: nothing is copied, one error says why.
        CrowdParts crowd = MakeCrowd();
        crowd.ctl->man = nullptr;
        log.Clear();
        crowd.ctl->AddPeople();
        crowd.ctl->AddPeople();
        EXPECT_EQ(crowd.ctl->crowdCount(), 3);
        // Two failed calls share one error, so a missing template does not fill the log with a
        // line for each runner asked for.
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        engine.DestroyImmediate(crowd.root);
    }
    {
        // No skin manager: the runners keep their material; the crowd is made all the same.
        engine.DestroyImmediate(&SkinManager::_instance->gameObject());
        log.Clear();
        CrowdParts crowd = MakeCrowd({}, false);
        EXPECT_EQ(crowd.ctl->crowdCount(), 3);
        EXPECT_TRUE(crowd.leaderRenderer->sharedMaterials().empty());
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        engine.DestroyImmediate(crowd.root);
    }
    {
        // No leading runner: copies start from the root; no counter: one warning, no crash.
        ConstructionScope scope(engine);
        // The scope holds back creation until it closes, which leaves time to set man on the new
        // controller. The results are therefore read after the block.
        GameObject* bare = GameObject::Create("BareCrowd");
        auto* ctl = bare->AddComponent<Player_increas_dec>();
        ctl->man = runnerPrefab->Root();
        // Cleared as the last step inside the scope, so that what creation logs on leaving it is
        // kept for the checks below.
        log.Clear();
        (void)ctl;
    }
    auto* ctl = engine.Find("BareCrowd")->GetComponent<Player_increas_dec>();
    // The stored level is still 3, but with no leader to fill the first place only the two copies
    // are counted.
    EXPECT_EQ(ctl->crowdCount(), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no leading runner"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no crowd counter"));
}

}  // namespace
}  // namespace crowdrun::gameplay_test
