// Enemy crowds: a block of red runners that the crowd fights one for one.
#include "gameplay/enemy_crowd.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gameplay/track_view.h"
#include "tests/gameplay/effects/effects_fixture.h"

namespace crowdrun::gameplay_test {
namespace {

class EnemyCrowdTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        enemyPrefab = MakePrefab("gp_enemy", R"({"name": "Enemy", "tag": "enemy"})");
    }

    // A block of `size` enemies `columns` wide at (x, 0, z); 12 columns span the whole track.
    EnemyCrowd* MakeEnemies(float x, float z, int size, int columns) {
        ConstructionScope scope(engine);
        GameObject* go = GameObject::Create("EnemyCrowd");
        go->transform().SetPosition(Vec3{x, 0, z});
        auto* enemies = go->AddComponent<EnemyCrowd>();
        enemies->runner = enemyPrefab->Root();
        enemies->size = size;
        enemies->columns = columns;
        go->AddComponent<BoxCollider>()->isTrigger = true;
        return enemies;
    }

    // A crowd of `runners` at the start, running.
    void Run(int runners) {
        Prefs::SetInt(KaleoTool::kCharacterLv, runners);
        crowd = MakeCrowd();
        AddMovers(crowd, -4.5f, 4.5f);
        engine.RunFrame(kFrame);
        EventManager::Instance().DispatchClientEvent(ClientEventType::StartGame, {});
    }

    int EnemiesInScene() { return CountTagged("enemy"); }

    std::shared_ptr<Prefab> enemyPrefab;
    CrowdParts crowd;
};

struct ClashCase {
    int runners, enemies;
    int crowdAfter, enemiesAfter;
    bool lost;
};

class EnemyClashTest : public EnemyCrowdTest, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(EnemyClashTest, RunnersFallOneForOneOnBothSides) {
    const ClashCase c = GetParam();
    RecordingFeedback feedback;
    EnemyCrowd* enemies = MakeEnemies(0, 30, c.enemies, 12);
    Run(c.runners);
    engine.Advance(3.0f);
    // Both sides pop: the crowd's runners in their own colours, the enemies in red.
    const int fallen = c.enemies - c.enemiesAfter;
    ASSERT_EQ(feedback.tints.size(), static_cast<size_t>(fallen + c.runners - c.crowdAfter));
    EXPECT_EQ(std::count(feedback.tints.begin(), feedback.tints.end(),
                         std::optional<Color>(EnemyCrowd::kFallenColor)),
              fallen);
    EXPECT_EQ(crowd.ctl->crowdCount(), c.crowdAfter);
    EXPECT_EQ(LiveRunners(*crowd.ctl), c.crowdAfter);
    EXPECT_EQ(enemies->remaining(), c.enemiesAfter);
    EXPECT_EQ(enemies->clashes(), c.runners - c.crowdAfter);
    // The fallen lie a moment and go; the standing stay.
    EXPECT_EQ(EnemiesInScene(), c.enemiesAfter);
    EXPECT_EQ(crowd.counter->text(), std::to_string(c.crowdAfter));
    EXPECT_EQ(crowd.lossPanel->activeSelf(), c.lost);
    EXPECT_EQ(enemies->GetComponent<BoxCollider>()->enabled(), c.enemiesAfter > 0);
}

INSTANTIATE_TEST_SUITE_P(Clashes, EnemyClashTest,
                         ::testing::Values(ClashCase{20, 7, 13, 0, false},
                                           ClashCase{5, 9, 0, 4, true},
                                           ClashCase{6, 6, 0, 0, true}));

TEST_F(EnemyCrowdTest, StandsUntilTheCrowdComesNearThenRunsAtIt) {
    EnemyCrowd* enemies = MakeEnemies(0, 60, 8, 4);
    Run(3);
    const float front = enemies->GetComponent<BoxCollider>()->bounds().min().z;
    engine.Advance(1.0f);  // the crowd at z 17, far more than the 16 to the block's front
    EXPECT_FALSE(enemies->charging());
    EXPECT_FLOAT_EQ(enemies->transform().position().z, 60);
    // 17 units per second: at 1.5 s the crowd is 18.5 from the front.
    engine.Advance((front - 16.0f) / 17.0f - 1.0f + 0.1f);
    EXPECT_TRUE(enemies->charging());
    const float z0 = enemies->transform().position().z;
    engine.Advance(0.2f);
    EXPECT_NEAR(enemies->transform().position().z, z0 - 0.2f * enemies->chargeSpeed, 0.05f);
}

TEST_F(EnemyCrowdTest, ACrowdThatSteersPastANarrowBlockLosesNobody) {
    EnemyCrowd* enemies = MakeEnemies(3.5f, 40, 8, 3);
    Run(6);
    crowd.root->transform().SetPosition(Vec3{-4.5f, 0, 0});
    engine.Advance(4.0f);
    EXPECT_EQ(crowd.ctl->crowdCount(), 6);
    EXPECT_EQ(enemies->remaining(), 8);
}

TEST_F(EnemyCrowdTest, OnlyRunnersOfTheCrowdCostAnEnemy) {
    EnemyCrowd* enemies = MakeEnemies(0, 30, 4, 4);
    Run(2);
    enemies->OnTriggerEnter(*crowd.volume);  // the crowd root's own trigger
    GameObject* stray = GameObject::Create("Stray");
    stray->SetTag("man");
    enemies->OnTriggerEnter(*stray->AddComponent<BoxCollider>());  // a runner not in the crowd
    EXPECT_EQ(enemies->remaining(), 4);
    EXPECT_EQ(crowd.ctl->crowdCount(), 2);
}

TEST_F(EnemyCrowdTest, TheBotSeesTheBlockAsAnObstacleWithItsCount) {
    EnemyCrowd* enemies = MakeEnemies(-2, 30, 10, 5);
    engine.RunFrame(kFrame);
    std::vector<ObstacleInfo> all = ListObstacles();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].obstacle, &enemies->gameObject());
    EXPECT_EQ(all[0].enemies, 10);
    EXPECT_TRUE(all[0].active);
    EXPECT_NEAR(all[0].position.x, -2, 1e-4);
    EXPECT_NEAR(all[0].size.x, 5 * 0.9f + 0.4f, 1e-4);
    EXPECT_NEAR(all[0].size.z, 2 * 0.9f + 0.4f, 1e-4);
}

}  // namespace
}  // namespace crowdrun::gameplay_test
