/*
 * Checks what the game reports through RunFeedback and how often. Most tests put a recording
 * listener in place, call the trigger or panel methods of the crowd, obstacle or finish directly,
 * and compare what was heard. Many of them repeat the same call to show that one event gives one
 * report. The last test turns to the report channel itself and removes listeners while a report is
 * being delivered.
 */
#include <gtest/gtest.h>

#include "tests/gameplay/effects/effects_fixture.h"

namespace crowdrun::gameplay_test {
namespace {

using Effect = M_Calculation::Effect;

TEST_F(EffectsTest, TheCrowdReportsEachGateWithItsLabelAndTheCrowdBeforeAndAfter) {
    struct Case {
        GateKind kind;
        int operand;
        const char* label;
        Effect effect;
        int after;
    };
    // Each case starts from 10 runners. The division leaves 4 and not 3, so 10 / 3 is rounded up.
    const Case cases[] = {{GateKind::Add, 7, "+7", Effect::Add, 17},
                          {GateKind::Sub, 4, "-4", Effect::Subtract, 6},
                          {GateKind::Mul, 2, "x2", Effect::Multiply, 20},
                          {GateKind::Div, 3, "/3", Effect::Divide, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new listener for each case, so gates[0] is always this case's report and the size
        // check can ask for exactly one.
        RecordingFeedback heard;
        Prefs::SetInt(KaleoTool::kCharacterLv, 10);
        CrowdParts crowd = MakeCrowd();
        GatePairParts pair = MakeGatePair(20, c.kind, GateKind::Add);
        engine.Advance(0.5f);
        M_Calculation& calc = *pair.calc[0];
        calc.plus = calc.minus = calc.multiplay = calc.devide = c.operand;
        pair.label[0]->SetText(c.label);

        crowd.ctl->OnTriggerExit(*pair.collider[0]);
        ASSERT_EQ(heard.gates.size(), 1u);
        const auto& g = heard.gates[0];
        EXPECT_EQ(g.effect, c.effect);
        EXPECT_EQ(g.label, c.label);
        EXPECT_EQ(g.before, 10);
        EXPECT_EQ(g.after, c.after);
        EXPECT_EQ(g.crowd, &crowd.root->transform());
        // The reported place is that of the left gate, 2.5 left of the pair's centre, and not the
        // centre itself.
        EXPECT_NEAR(g.at.x, -2.5f, 1e-4);
        EXPECT_NEAR(g.at.z, 20, 1e-4);
        EXPECT_FALSE(pair.collider[1]->enabled()) << "the twin is closed and reports nothing";
        engine.RunFrame(kFrame);
        // Crowd and gates are removed at once so the next case does not meet them.
        engine.DestroyImmediate(crowd.root);
        engine.DestroyImmediate(pair.group);
    }
}

TEST_F(EffectsTest, AnObstacleReportsEachHitAndEachRunnerItKnocksOutOnce) {
    RecordingFeedback heard;
    Prefs::SetInt(KaleoTool::kCharacterLv, 3);
    CrowdParts crowd = MakeCrowd();
    GameObject* wall = MakeObstacle(Vec3{0, 0, 30}, Vec3{10, 2, 1});
    engine.RunFrame(kFrame);
    GameObject* runner = crowd.ctl->crowd()[1].Get();
    // Read before the hit, because the report must give the place where the runner stood at that
    // moment.
    const Vec3 at = runner->transform().position();
    auto* obstacle = wall->GetComponent<hurdel>();
    obstacle->OnTriggerEnter(*runner->GetComponent<Collider>());
    // Hits are counted by contact and knock-outs by runner: two calls give two hits, one knock-out
    // and a crowd of 3 - 1 = 2.
    obstacle->OnTriggerEnter(*runner->GetComponent<Collider>());  // the same runner, same frame
    ASSERT_EQ(heard.knockouts.size(), 1u);
    EXPECT_NEAR(Distance(heard.knockouts[0], at), 0, 1e-4);
    // A runner of the crowd is reported without a tint; it is the enemy side that passes a colour.
    EXPECT_FALSE(heard.tints[0].has_value());
    EXPECT_EQ(heard.hits.size(), 2u);
    EXPECT_EQ(crowd.ctl->crowdCount(), 2);

    // What is not a runner is no hit.
    GameObject* coin = Instantiate(*coinPrefab->Root());
    // The coin carries no "man" tag, so its contact must leave the hit count at 2.
    auto* box = coin->AddComponent<BoxCollider>();
    obstacle->OnTriggerEnter(*box);
    EXPECT_EQ(heard.hits.size(), 2u);
}

TEST_F(EffectsTest, ArrivalsCountFromZeroAndTheWinAndTheLossAreReportedOnce) {
    RecordingFeedback heard;
    Prefs::SetInt(KaleoTool::kCharacterLv, 4);
    CrowdParts crowd = MakeCrowd();
    finishLine* finish = MakeFinish(5);
    engine.RunFrame(kFrame);
    for (const auto& r : crowd.ctl->crowd()) finish->OnTriggerEnter(*r->GetComponent<Collider>());
    // Arrivals are numbered by the order in which runners touch the line, starting at 0, and not
    // by runner.
    EXPECT_EQ(heard.arrivals, (std::vector<int>{0, 1, 2, 3}));
    crowd.ctl->openWinPanel();
    crowd.ctl->openWinPanel();
    EXPECT_EQ(heard.wins, 1);

    // The second crowd stands at z 100, well away from the finish at z 5, so it can be emptied
    // without reaching it.
    CrowdParts lost = MakeCrowd(Vec3{0, 0, 100});
    engine.RunFrame(kFrame);
    while (lost.ctl->crowdCount() > 0) lost.ctl->RemoveElements(lost.ctl->crowd().back().Get());
    lost.ctl->lossScreneOn();
    lost.ctl->lossScreneOn();
    EXPECT_TRUE(lost.lossPanel->activeSelf());
    EXPECT_EQ(heard.losses, 1) << "the panel opens once, so the loss sounds once";
}

TEST_F(EffectsTest, AListenerRemovedWhileAReportIsUnderWayHearsNoMore) {
    // Removes itself and then a listener whose turn is still to come, the two cases that could
    // upset a walk over the listener list.
    struct SelfRemoving : IRunFeedbackListener {
        void OnLevelWon() override {
            ++heard;
            RunFeedback::Remove(this);
            RunFeedback::Remove(other);
        }
        IRunFeedbackListener* other = nullptr;
        int heard = 0;
    };
    // Reports go in the order of adding: `second` hears first and removes `first`.
    SelfRemoving second;
    RunFeedback::Add(&second);
    // The constructor registers this one, which puts it after `second`. Its destructor calls
    // Remove again at the end of the test, so Remove has to accept a listener that is already
    // gone.
    RecordingFeedback first;
    second.other = &first;
    // Compared as a difference, so the test does not depend on whether others are listening.
    const size_t before = RunFeedback::ListenerCount();
    RunFeedback::LevelWon();
    EXPECT_EQ(second.heard, 1);
    EXPECT_EQ(first.wins, 0) << "removed before its turn";
    EXPECT_EQ(RunFeedback::ListenerCount(), before - 2);
    // A second report shows the removal lasts: `second` stays at one.
    RunFeedback::LevelWon();
    EXPECT_EQ(second.heard, 1);
}

}  // namespace
}  // namespace crowdrun::gameplay_test
