/*
 * Checks the stair behind the finish line: which step a finisher climbs to, how steps light up,
 * and that the climb leaves the win panel and payout unchanged. MakeStair builds the steps in code
 * and keeps their blocks and number marks, so tests can read them by step index. One test asks the
 * step rule directly with chosen arrivals; the other lets a whole crowd run through the finish and
 * follows it on the engine's clock.
 */
#include <gtest/gtest.h>

#include "tests/gameplay/effects/effects_fixture.h"

namespace crowdrun::gameplay_test {
namespace {

class FinaleTest : public EffectsTest {
protected:
    // The finish line at z = 5 with a stair of `steps` steps past it, `perStep` finishers each.
    FinaleStair* MakeStair(finishLine* finish, int steps, int perStep) {
        // A climber has a skinned mesh but no tag and no collider, so it is neither found as a
        // runner nor able to set off triggers.
        climberPrefab = MakePrefab("gp_climber", R"({"name": "Climber", "components": [
            {"type": "SkinnedMeshRenderer", "fields": {"mesh": "runner", "materials": ["gp_skin0"]}}]})");
        coins = MakeBurst("CoinBurst", 40, 0.5f);
        ConstructionScope scope(engine);
        // The stair is a child of the finish line, so its step positions are relative to it and
        // move with it.
        GameObject* stair = GameObject::Create("Stair", &finish->transform());
        FinaleStair* f = stair->AddComponent<FinaleStair>();
        f->climber = climberPrefab->Root();
        f->runnersPerStep = perStep;
        f->coinBurst = coins;
        for (int k = 0; k < steps; ++k) {
            GameObject* step = GameObject::Create("Step" + std::to_string(k), &stair->transform());
            // Each step is 0.6 higher and 1.5 further on. With the finish at z 5, step 0 lies at y
            // 0.6, z 9.75 and step 3 at y 2.4, z 14.25.
            step->transform().SetLocalPosition(Vec3{0, 0.6f * (k + 1), 4.75f + 1.5f * k});
            GameObject* block = GameObject::Create("Block", &step->transform());
            block->AddComponent<MeshFilter>()->mesh = AssetRef<Mesh>::Load("box");
            block->AddComponent<MeshRenderer>()->SetTint(Color{1, 0.5f, 0, 1});
            GameObject* mark = GameObject::Create("Mark", &step->transform());
            // `marks`, `blocks` and the stair's `steps` are filled in the same pass, so index k
            // means the same step in all three.
            marks.push_back(mark->AddComponent<TextMesh>());
            blocks.push_back(block->GetComponent<MeshRenderer>());
            f->steps.push_back(&step->transform());
        }
        return f;
    }

    std::shared_ptr<Prefab> climberPrefab;
    ParticleBurst* coins = nullptr;
    std::vector<TextMesh*> marks;
    std::vector<MeshRenderer*> blocks;
};

TEST_F(FinaleTest, TheMoreRunnersFinishTheHigherTheyClimb) {
    finishLine* finish = MakeFinish(5);
    FinaleStair* stair = MakeStair(finish, 4, 5);
    // The step is the arrival divided by the runners per step, rounded down and held at the last
    // step: 14 / 5 gives 2, 15 / 5 gives 3, and 400 / 5 = 80 is cut to 3.
    const std::pair<int, int> cases[] = {{0, 0}, {4, 0}, {5, 1}, {14, 2}, {15, 3}, {400, 3}};
    for (auto [arrival, step] : cases) EXPECT_EQ(stair->TargetStep(arrival), step) << arrival;
    engine.RunFrame(kFrame);
    for (size_t k = 0; k < marks.size(); ++k)
        EXPECT_EQ(marks[k]->text(), std::to_string(5 * (k + 1))) << "how many it takes";
    // The block was built with red at 1.0, so a lower value shows that the stair dimmed it.
    EXPECT_LT(blocks[0]->tint().r, 1.0f) << "nobody reached it yet";
}

TEST_F(FinaleTest, FinishersClimbTurnIntoCoinsAndTheWinComesAsBefore) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 7);
    CrowdParts crowd = MakeCrowd();
    AddMovers(crowd, -4, 4);
    MakeCamera(&crowd.root->transform(), Vec3{0, 9, -12}, Vec3{0, 9, -12});
    finishLine* finish = MakeFinish(5);
    FinaleStair* stair = MakeStair(finish, 4, 2);
    engine.Advance(0.5f);
    EventManager::Instance().DispatchClientEvent(ClientEventType::StartGame, {});
    // -1 stands for no arrival yet; it also ends the loop on the first frame that finds the win
    // scheduled.
    float firstArrival = -1;
    // The cap of 600 frames, ten seconds at 60 a second, keeps a crowd that never arrives from
    // hanging the test.
    for (int i = 0; i < 600 && firstArrival < 0; ++i) {
        engine.RunFrame(kFrame);
        if (finish->winScheduled()) firstArrival = Time::time();
    }
    ASSERT_GT(firstArrival, 0);
    EXPECT_GT(stair->climbing(), 0);

    // The win panel opens 1.2 s after the first arrival and pays for the finishers, stair or not.
    engine.Advance(firstArrival + 1.19f - Time::time());
    // Checked at 1.19 s and again at 1.21 s, so the opening is pinned to a window of two
    // hundredths of a second.
    EXPECT_FALSE(crowd.winPanel->activeSelf());
    engine.Advance(0.02f);
    EXPECT_TRUE(crowd.winPanel->activeSelf());
    EXPECT_EQ(crowd.winText->text(), "\n7");
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin), 7);
    EXPECT_EQ(CountTagged("man"), 0) << "climbers are no runners";

    engine.Advance(2.0f);
    EXPECT_EQ(stair->climbing(), 0);
    EXPECT_EQ(stair->coinsShown(), 7) << "every finisher turned into a coin";
    // Arrivals 0 to 6 at two a step go to steps 0, 0, 1, 1, 2, 2 and 3.
    EXPECT_EQ(stair->highestLit(), 3) << "seven finishers, two a step: the top of four";
    // Every step was reached, so every block must be back at the exact tint it was built with.
    for (MeshRenderer* b : blocks) EXPECT_EQ(b->tint(), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(finish->coinCount(), 7);
}

}  // namespace
}  // namespace crowdrun::gameplay_test
