/*
 * Checks the functions that read a track out of the live scene: crowd, limits, finish line, gates
 * and obstacles. The first test builds a small level and compares each answer with the parts it
 * was built from, then takes a gate and asks again. The others check ApplyGate() on plain numbers
 * and the answers for a scene with nothing in it.
 */
#include "gameplay/track_view.h"

#include <gtest/gtest.h>

#include "gameplay_fixture.h"

namespace crowdrun::gameplay_test {
namespace {

using TrackViewTest = GameplayTest;

TEST_F(TrackViewTest, ShowsTheLiveLevelAsTheCrowdWouldMeetIt) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 3);
    CrowdParts crowd = MakeCrowd(Vec3{1, 0, 2});
    AddMovers(crowd, -4.5f, 4.5f);
    // The far pair is built first, so creation order would put it in front; ListGates() has to
    // sort by distance to return the near pair first.
    GatePairParts far = MakeGatePair(60, GateKind::Sub, GateKind::Div);
    GatePairParts near = MakeGatePair(20, GateKind::Add, GateKind::Mul);
    MakeObstacle(Vec3{0, 1, 40}, Vec3{2, 2, 1});
    MakeFinish(90);
    engine.RunFrame(kFrame);

    EXPECT_EQ(FindCrowd(), crowd.ctl);
    EXPECT_EQ(CrowdSize(), 3);
    EXPECT_EQ(CrowdRootPosition(), Vec3(1, 0, 2));
    auto limits = FindCrowdLimits();
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->minX, -4.5f);
    EXPECT_EQ(limits->maxX, 4.5f);
    ASSERT_TRUE(FinishLineZ());
    // The line is reported half a unit before the 90 given to MakeFinish(), on the side the crowd
    // comes from.
    EXPECT_FLOAT_EQ(*FinishLineZ(), 89.5f);

    auto gates = ListGates();
    ASSERT_EQ(gates.size(), 4u);
    EXPECT_EQ(gates[0].gate->transform().parent(), &near.group->transform());
    EXPECT_EQ(gates[3].gate->transform().parent(), &far.group->transform());
    for (const GateInfo& g : gates) {
        EXPECT_TRUE(g.active);
        ASSERT_NE(g.pair, nullptr);
        EXPECT_EQ(g.pair->transform().parent(), g.gate->transform().parent());
        EXPECT_NE(g.pair, g.gate);
        EXPECT_NEAR(g.size.x, 4.9f, 1e-4);
        EXPECT_NEAR(g.size.y, 3.4f, 1e-4);
        EXPECT_NEAR(g.size.z, 0.4f, 1e-4);
    }
    // Both gates of a pair stand at the same z, so the test does not rely on which of them is
    // listed first.
    GateInfo add = gates[0].gate == near.gate[0] ? gates[0] : gates[1];
    EXPECT_EQ(add.op, GateInfo::kAdd);
    EXPECT_EQ(add.operand, near.calc[0]->plus);
    EXPECT_EQ(add.position, Vec3(-2.5f, 1.7f, 20));
    EXPECT_EQ(ApplyGate(add, 3), 3 + near.calc[0]->plus);

    // The view follows the game: a taken gate and its twin no longer count.
    crowd.ctl->OnTriggerExit(*near.collider[0]);
    // The list is a snapshot and must be fetched again. One trigger exit takes two of the four
    // gates out of play.
    gates = ListGates();
    int live = 0;
    for (const GateInfo& g : gates) live += g.active ? 1 : 0;
    EXPECT_EQ(live, 2);
    EXPECT_EQ(CrowdSize(), 3 + near.calc[0]->plus);

    auto obstacles = ListObstacles();
    ASSERT_EQ(obstacles.size(), 1u);
    EXPECT_EQ(obstacles[0].position, Vec3(0, 1, 40));
    EXPECT_EQ(obstacles[0].size, Vec3(2, 2, 1));
}

TEST_F(TrackViewTest, ApplyGateMatchesTheCrowdsArithmetic) {
    struct Case {
        int op, operand, crowd, after;
    };
    // Subtracting 12 from 10 stops at 0, and 10 divided by 3 gives 4, not the 3 of integer
    // division. Division by 0 and a gate without an operation leave the crowd as it was.
    for (Case c : {Case{GateInfo::kAdd, 7, 10, 17}, Case{GateInfo::kSub, 12, 10, 0},
                   Case{GateInfo::kMul, 2, 10, 20}, Case{GateInfo::kDiv, 3, 10, 4},
                   Case{GateInfo::kDiv, 0, 10, 10}, Case{GateInfo::kNone, 5, 10, 10}}) {
        GateInfo g;
        g.op = c.op;
        g.operand = c.operand;
        EXPECT_EQ(ApplyGate(g, c.crowd), c.after) << c.op << " " << c.operand;
    }
}

TEST_F(TrackViewTest, EmptySceneGivesNothing) {
    EXPECT_EQ(FindCrowd(), nullptr);
    EXPECT_EQ(CrowdSize(), 0);
    EXPECT_FALSE(CrowdRootPosition());
    EXPECT_FALSE(FindCrowdLimits());
    EXPECT_FALSE(FinishLineZ());
    EXPECT_TRUE(ListGates().empty());
    EXPECT_TRUE(ListObstacles().empty());
}

}  // namespace
}  // namespace crowdrun::gameplay_test
