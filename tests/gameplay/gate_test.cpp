/*
 * Checks what a gate does to the crowd: the new runner count, the label, the haptic, the closing
 * of the pair and the loss panel. Most count tests go through Prepare, which stores the crowd
 * size, builds crowd and gates, lets their first frame pass and then sets the operand;
 * PassLeftGate hands the gate's collider straight to the crowd, without physics. The operand has
 * to be set after that first frame, because the gate draws its own there. Label tests work on gate
 * pairs alone, and one test at the end runs the same path with real movement.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "gameplay_fixture.h"

namespace crowdrun::gameplay_test {
namespace {

class GateTest : public GameplayTest {
protected:
    // A crowd of `runners` and one gate pair whose left gate is `kind` with `operand`, both
    // past their first frame (so the operand drawn there is replaced by the test's).
    void Prepare(int runners, GateKind kind, int operand) {
        // The stored character level decides how many runners the crowd starts with, so it is
        // written before the crowd is made.
        Prefs::SetInt(KaleoTool::kCharacterLv, runners);
        crowd = MakeCrowd();
        pair = MakeGatePair(20, kind, GateKind::Add);
        engine.Advance(0.5f);  // past the gates' first frame and the crowd's own loss checks
        M_Calculation& calc = *pair.calc[0];
        switch (kind) {
            case GateKind::Add:
                calc.plus = operand;
                break;
            case GateKind::Sub:
                calc.minus = operand;
                break;
            case GateKind::Mul:
                calc.multiplay = operand;
                break;
            case GateKind::Div:
                calc.devide = operand;
                break;
        }
    }
    // The crowd acts on leaving a gate, not on entering it, so the exit handler is the one called.
    // Prepare must have run first, as it fills both members used here.
    void PassLeftGate() { crowd.ctl->OnTriggerExit(*pair.collider[0]); }

    CrowdParts crowd;
    GatePairParts pair;
};

TEST_F(GateTest, GateArithmetic) {
    struct Case {
        const char* name;
        int runners;
        GateKind kind;
        int operand;
        int after;
    };
    // Subtraction stops at zero, so 10 - 12 gives 0. Division rounds up: 10 / 3 gives 4, 7 / 2
    // gives 4, and a lone runner divided by 4 is still 1, so a divide gate does not empty a crowd
    // that has runners.
    const Case cases[] = {
        {"10 +7", 10, GateKind::Add, 7, 17}, {"10 -12", 10, GateKind::Sub, 12, 0},
        {"10 -4", 10, GateKind::Sub, 4, 6},  {"10 x2", 10, GateKind::Mul, 2, 20},
        {"10 x1", 10, GateKind::Mul, 1, 10}, {"10 /3", 10, GateKind::Div, 3, 4},
        {"7 /2", 7, GateKind::Div, 2, 4},    {"1 /4", 1, GateKind::Div, 4, 1},
        {"12 /3", 12, GateKind::Div, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.runners, c.kind, c.operand);
        // The runners are remembered by address, so the check below can tell that the front of the
        // list kept the same objects and not merely the same number.
        std::vector<GameObject*> before;
        for (auto& r : crowd.ctl->crowd()) before.push_back(r.Get());

        PassLeftGate();
        EXPECT_EQ(crowd.ctl->crowdCount(), c.after);
        EXPECT_EQ(crowd.counter->text(), std::to_string(c.after));
        // Runners leave from the end of the list, the most recent first.
        for (int i = 0; i < std::min(c.after, c.runners); ++i)
            EXPECT_EQ(crowd.ctl->crowd()[i].Get(), before[i]);
        // The tagged objects are counted after a full frame, so the scene itself has to agree with
        // the list and the counter.
        engine.RunFrame(kFrame);
        EXPECT_EQ(CountTagged("man"), c.after);
        // Crowd and gates are removed at once; otherwise the next case would count this case's
        // runners under the same tag.
        engine.DestroyImmediate(crowd.root);
        engine.DestroyImmediate(pair.group);
    }
}

TEST_F(GateTest, MultiplyGateSpawnsCloserToTheLeader) {
    Prepare(10, GateKind::Mul, 2);
    Vec3 leader = crowd.leader->transform().position();
    PassLeftGate();
    ASSERT_EQ(crowd.ctl->crowdCount(), 20);
    // New runners are appended, so indexes 10 to 19 are the ones the gate added. Each must stand
    // within 2 units sideways and 3 units along the track of the leader.
    for (int i = 10; i < 20; ++i) {
        Vec3 off = crowd.ctl->crowd()[i]->transform().position() - leader;
        EXPECT_LE(std::abs(off.x), 2.0f) << i;
        EXPECT_LE(std::abs(off.z), 3.0f) << i;
    }
    EXPECT_TRUE(log.Contains(LogLevel::Info, "10"));
}

TEST_F(GateTest, SubtractingBelowZeroShowsTheLossPanelAfterTheDelay) {
    Prepare(10, GateKind::Sub, 12);
    PassLeftGate();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "12"));
    EXPECT_EQ(crowd.ctl->crowdCount(), 0);
    // The two steps bracket the delay of 0.4 s: the panel is still closed at 0.39 s and open at
    // 0.41 s.
    engine.Advance(0.39f);
    EXPECT_FALSE(crowd.lossPanel->activeSelf());
    engine.Advance(0.02f);
    EXPECT_TRUE(crowd.lossPanel->activeSelf());
    // One check per missing runner plus the counter's are due together: the first ends the
    // run, the others find it already lost and show nothing more.
    EXPECT_EQ(CountLines("弹出失败面板"), 1u);
    EXPECT_TRUE(crowd.ctl->runLost());
}

TEST_F(GateTest, PassingOneGateClosesThePair) {
    Prepare(5, GateKind::Add, 3);
    PassLeftGate();
    EXPECT_EQ(crowd.ctl->crowdCount(), 8);
    EXPECT_FALSE(pair.gate[0]->activeSelf());
    EXPECT_FALSE(pair.collider[0]->enabled());
    // The right gate stays visible, but its collider is off as well, so the crowd cannot take both
    // gates of a pair.
    EXPECT_FALSE(pair.collider[1]->enabled());
    EXPECT_TRUE(pair.gate[1]->activeSelf());
    ASSERT_EQ(haptics.Calls().size(), 1u);
    EXPECT_EQ(haptics.Calls()[0].preset, HapticPreset::MediumImpact);
}

TEST_F(GateTest, OnlyTaggedGatesWithACalculationCount) {
    Prepare(5, GateKind::Add, 3);
    // The gate keeps its M_Calculation and loses only its tag. The plain box further down has the
    // tag and no calculation, so together they show that both are required.
    pair.gate[0]->SetTag("Untagged");
    PassLeftGate();
    EXPECT_EQ(crowd.ctl->crowdCount(), 5);
    EXPECT_TRUE(pair.gate[0]->activeSelf());
    EXPECT_TRUE(pair.collider[1]->enabled());

    // A plain trigger tagged "action" but without M_Calculation changes nothing either.
    GameObject* plain = GameObject::Create("Plain");
    plain->SetTag("action");
    auto* box = plain->AddComponent<BoxCollider>();
    crowd.ctl->OnTriggerExit(*box);
    EXPECT_TRUE(plain->activeSelf());
    EXPECT_TRUE(haptics.Calls().empty());
}

TEST_F(GateTest, GateWithoutAKindIsUsedUpButChangesNoCount) {
    Prepare(5, GateKind::Add, 3);
    // With its one flag cleared the gate matches no operation. It is still hidden after use, and
    // the "stale" text proves that the counter is not even rewritten.
    pair.calc[0]->plus_b = false;
    crowd.counter->SetText("stale");
    PassLeftGate();
    EXPECT_EQ(crowd.ctl->crowdCount(), 5);
    EXPECT_FALSE(pair.gate[0]->activeSelf());
    EXPECT_EQ(crowd.counter->text(), "stale");
}

TEST_F(GateTest, DivisorOfZeroOrLessLeavesTheCrowdAlone) {
    for (int divisor : {0, -2}) {
        SCOPED_TRACE(divisor);
        Prepare(6, GateKind::Div, divisor);
        // Clearing the log after the setup leaves just the message of this one pass, so exactly
        // one error can be expected for each divisor.
        log.Clear();
        PassLeftGate();
        EXPECT_EQ(crowd.ctl->crowdCount(), 6);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        engine.DestroyImmediate(crowd.root);
        engine.DestroyImmediate(pair.group);
    }
}

TEST_F(GateTest, ManualGatesDrawTheirOperandAndWriteTheLabel) {
    struct Case {
        GateKind kind;
        char sign;
        int lo, hi;
    };
    const Case cases[] = {{GateKind::Add, '+', 5, 49},
                          {GateKind::Sub, '-', 5, 49},
                          {GateKind::Mul, 'x', 2, 2},
                          {GateKind::Div, '/', 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sign);
        GatePairParts p = MakeGatePair(0, c.kind, c.kind);
        // 999 lies outside every range in the table, so an operand within its range proves that
        // the gate really drew one.
        p.calc[0]->plus = p.calc[0]->minus = p.calc[0]->multiplay = p.calc[0]->devide = 999;
        engine.RunFrame(kFrame);  // the first draw, before the gate's first frame
        M_Calculation& calc = *p.calc[0];
        std::set<int> seen;
        for (int round = 0; round < 2000; ++round) {
            // Round 0 reads the value from the gate's first frame; the later rounds ask for a new
            // draw. Both routes must keep the operand in range and the label in step with it.
            if (round > 0) calc.addValue();
            int operand = c.kind == GateKind::Add   ? calc.plus
                          : c.kind == GateKind::Sub ? calc.minus
                          : c.kind == GateKind::Mul ? calc.multiplay
                                                    : calc.devide;
            ASSERT_GE(operand, c.lo);
            ASSERT_LE(operand, c.hi);
            ASSERT_EQ(p.label[0]->text(), std::string(1, c.sign) + std::to_string(operand));
            seen.insert(operand);
        }
        // Both ends of the written range come up.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1));
        engine.DestroyImmediate(p.group);
    }
}

TEST_F(GateTest, LabelTakesTheFirstFlagInAddSubtractDivideMultiplyOrder) {
    GatePairParts p = MakeGatePair(0, GateKind::Mul, GateKind::Add);
    // The second flag goes on before the first frame, because that is when the label is written.
    p.calc[0]->devide_b = true;  // multiply and divide: the label says divide
    p.calc[1]->minus_b = true;   // add and subtract: the label says add
    engine.RunFrame(kFrame);
    EXPECT_EQ(p.label[0]->text()[0], '/');
    EXPECT_EQ(p.label[1]->text()[0], '+');
}

TEST_F(GateTest, RandomGatesFollowTheirWeights) {
    std::map<char, int> counts;
    const int kGates = 600;
    for (int n = 0; n < kGates; ++n) {
        GatePairParts p = MakeGatePair(0, GateKind::Add, GateKind::Add);
        // Manual mode and the add flag are both turned off, so the operation has to come from the
        // gate's own random choice.
        p.calc[0]->useManual = false;
        p.calc[0]->plus_b = false;
        engine.RunFrame(kFrame);
        ASSERT_FALSE(p.label[0]->text().empty());
        counts[p.label[0]->text()[0]]++;
        EXPECT_GE(p.calc[0]->lastDraw(), 1);
        EXPECT_LE(p.calc[0]->lastDraw(), 4);
        engine.DestroyImmediate(p.group);
    }
    // 2 : 1 : 0.9 out of 3.9, with room for chance; no divide gate ever comes at random.
    EXPECT_NEAR(counts['-'] / double(kGates), 2 / 3.9, 0.07);
    EXPECT_NEAR(counts['x'] / double(kGates), 1 / 3.9, 0.06);
    EXPECT_NEAR(counts['+'] / double(kGates), 0.9 / 3.9, 0.06);
    EXPECT_EQ(counts['/'], 0);
}

TEST_F(GateTest, GateWithoutLabelStillWorks) {
    GatePairParts p = MakeGatePair(0, GateKind::Add, GateKind::Add);
    // The label goes before the gate's first frame, so the first draw already has nothing to write
    // to. The operand must still be drawn and the gap reported as a warning.
    engine.DestroyImmediate(&p.label[0]->gameObject());
    engine.RunFrame(kFrame);
    EXPECT_GE(p.calc[0]->plus, 5);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no label"));
}

// The whole path: the crowd runs through the left gate of a pair under physics.
TEST_F(GateTest, RunningThroughAGatePairTakesOnlyTheGateOnTheCrowdsSide) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 4);
    // Starting at x = -2.5 puts the crowd in line with the left gate. Had the right gate counted
    // as well, its 3 would show as 7 instead of 10.
    crowd = MakeCrowd(Vec3{-2.5f, 0, 0});
    AddMovers(crowd, -4, 4);
    pair = MakeGatePair(10, GateKind::Add, GateKind::Sub);
    engine.RunFrame(kFrame);
    pair.calc[0]->plus = 6;
    pair.calc[1]->minus = 3;
    EventManager::Instance().DispatchClientEvent(ClientEventType::StartGame, {});

    // 10 units at 17 units per second: the gate goes when the crowd's volume has left it.
    engine.Advance(0.5f);
    // After 0.5 s the crowd has run 8.5 units and is short of the gate at 10. After 1 s it has run
    // 17 and 4 + 6 = 10 runners are counted; the last half second shows that nothing more is
    // applied.
    EXPECT_EQ(crowd.ctl->crowdCount(), 4);
    engine.Advance(0.5f);
    EXPECT_EQ(crowd.ctl->crowdCount(), 10);
    EXPECT_FALSE(pair.gate[0]->activeSelf());
    EXPECT_FALSE(pair.collider[1]->enabled());
    engine.Advance(0.5f);
    EXPECT_EQ(crowd.ctl->crowdCount(), 10);
}

}  // namespace
}  // namespace crowdrun::gameplay_test
