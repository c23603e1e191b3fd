/*
 * Checks how the director turns run reports into bursts, labels and shakes. SetUp wires one
 * director to three bursts, a label pool and a camera shake. The tests then raise reports either
 * through a real crowd, by passing gates and removing runners, or straight through RunFeedback.
 * Expected piece counts follow from the counts set on the director and are capped by the pool
 * sizes, so those numbers have to be changed together.
 */
#include <gtest/gtest.h>

#include "tests/gameplay/effects/effects_fixture.h"

namespace crowdrun::gameplay_test {
namespace {

class DirectorTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The pools leave room for the counts set below: two gate bursts of 20 fit in 40, and
        // twelve knock-outs of 5 fit in 60. Confetti is the exception, with 30 + 50 wanted from
        // 60.
        gateBurst = MakeBurst("GateBurst", 40);
        knockouts = MakeBurst("KnockoutBurst", 60);
        confetti = MakeBurst("Confetti", 60, 2);
        labels = MakeLabels(3);
        ConstructionScope scope(engine);
        GameObject* cam = GameObject::Create("Main Camera");
        cam->transform().SetPosition(Vec3{0, 9, -12});
        shake = cam->AddComponent<CameraShake>();
        // The effects object hangs under the camera, while the shake sits on the camera itself.
        GameObject* fx = GameObject::Create("Effects", &cam->transform());
        director = fx->AddComponent<FeedbackDirector>();
        director->gateBurst = gateBurst;
        director->knockoutBurst = knockouts;
        director->confetti = confetti;
        director->labels = labels;
        director->shake = shake;
        director->gateBurstCount = 20;
        director->knockoutBurstCount = 5;
        director->confettiCount = 50;
        director->finishConfettiCount = 30;
    }

    // A crowd of `runners` through the left gate of a pair, with the operand and label given.
    void PassGate(CrowdParts& crowd, GateKind kind, int operand, const char* label) {
        // The pair stands 5 units ahead of wherever the crowd is now, so several gates can be
        // passed in one test. The right gate is an Add gate that the test leaves alone.
        GatePairParts pair =
            MakeGatePair(crowd.root->transform().position().z + 5, kind, GateKind::Add);
        engine.RunFrame(kFrame);
        M_Calculation& calc = *pair.calc[0];
        // All four operands get the value because the kind flags alone decide which is used. They
        // and the label are set after the frame, so nothing done in the components' first frame
        // can replace them.
        calc.plus = calc.minus = calc.multiplay = calc.devide = operand;
        pair.label[0]->SetText(label);
        // The exit is called directly, so the result does not depend on the crowd running through
        // the collider.
        crowd.ctl->OnTriggerExit(*pair.collider[0]);
    }

    ParticleBurst *gateBurst = nullptr, *knockouts = nullptr, *confetti = nullptr;
    FloatingLabel* labels = nullptr;
    CameraShake* shake = nullptr;
    FeedbackDirector* director = nullptr;
};

TEST_F(DirectorTest, AGateThrowsSparksAndItsNumberInItsColourAndOnlyABigLossShakes) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 20);
    CrowdParts crowd = MakeCrowd();
    engine.Advance(0.5f);

    PassGate(crowd, GateKind::Add, 7, "+7");
    // Twenty is gateBurstCount, well inside the pool of 40, so no piece is taken again.
    EXPECT_EQ(gateBurst->activeCount(), 20);
    ASSERT_TRUE(labels->newest());
    EXPECT_EQ(labels->newest()->text(), "+7");
    EXPECT_EQ(labels->newest()->color(), director->goodColor);
    EXPECT_EQ(director->shakes(), 0);

    PassGate(crowd, GateKind::Sub, 3, "-3");  // 27 -> 24: a small loss
    EXPECT_EQ(labels->newest()->text(), "-3");
    EXPECT_EQ(labels->newest()->color(), director->badColor);
    EXPECT_EQ(director->shakes(), 0);

    // A loss of 16 out of 24 counts as big, where 3 out of 27 did not.
    PassGate(crowd, GateKind::Div, 3, "/3");  // 24 -> 8
    EXPECT_EQ(director->shakes(), 1);
    EXPECT_TRUE(shake->shaking());
}

TEST_F(DirectorTest, KnockOutsPopWhereTheRunnersWereAndABurstOfThemShakesOnce) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 12);
    CrowdParts crowd = MakeCrowd();
    engine.Advance(0.5f);
    // Takes runners from the back of the list, 10 of the 12, with no frame between them. Each
    // throws 5 pieces, so 50 are active and the pool of 60 is not yet exhausted.
    for (int i = 0; i < 10; ++i) crowd.ctl->RemoveElements(crowd.ctl->crowd().back().Get());
    EXPECT_EQ(knockouts->activeCount(), 50);
    EXPECT_EQ(director->shakes(), 1) << "ten knock-outs at once are one big loss";
    // One second is longer than the 0.5 s life of the pieces, so the 50 are asleep again and the
    // counts below start from zero.
    engine.Advance(1.0f);
    crowd.ctl->RemoveElements(crowd.ctl->crowd().back().Get());
    EXPECT_EQ(director->shakes(), 1) << "a single knock-out later is no big loss";

    // An enemy's runner from the clash, in its own colour.
    RunFeedback::RunnerKnockedOut(Vec3{0, 0, 40}, Color{1, 0, 0, 1});
    // Five from the single runner and five from the enemy, both within the same frame and so still
    // alive.
    EXPECT_EQ(knockouts->activeCount(), 5 + 5);
}

TEST_F(DirectorTest, ConfettiFliesWhenTheCrowdReachesTheFinishAndAgainOnTheWin) {
    engine.Advance(0.2f);  // the pools are full
    RunFeedback::RunnerFinished(Vec3{0, 0, 100}, 0);
    EXPECT_EQ(confetti->activeCount(), 30);
    RunFeedback::RunnerFinished(Vec3{0, 0, 100}, 1);
    EXPECT_EQ(confetti->activeCount(), 30) << "once, at the first arrival";
    RunFeedback::LevelWon();
    // The win asks for 50 more on top of the 30 still flying; 80 do not fit, so the count stops at
    // the pool's 60.
    EXPECT_EQ(confetti->activeCount(), 60);
    RunFeedback::LevelLost();
    EXPECT_EQ(director->shakes(), 1);

    // A disabled director hears nothing.
    director->SetEnabled(false);
    RunFeedback::LevelLost();
    EXPECT_EQ(director->shakes(), 1);
}

}  // namespace
}  // namespace crowdrun::gameplay_test
