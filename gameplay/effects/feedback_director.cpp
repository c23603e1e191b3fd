/*
 * Answers the events of a run with particle bursts, labels, sounds and camera shakes. It is listed
 * with RunFeedback only while enabled, and each handler skips a visual piece whose reference is
 * null but still plays its sound. Shakes come from three places: one costly gate, several
 * knock-outs within a time window, and a lost level.
 */
#include "gameplay/effects/feedback_director.h"

#include "platform/scene/transform.h"
#include "platform/time/time.h"
#include "ui/effect_clips.h"
#include "ui/effect_sounds.h"

namespace crowdrun {

FeedbackDirector::FeedbackDirector()
    : goodGateSound(effect_clips::kGateGood),
      badGateSound(effect_clips::kGateBad),
      knockOutSound(effect_clips::kKnockOut),
      obstacleSound(effect_clips::kObstacleHit),
      finishSound(effect_clips::kFinish),
      winSound(effect_clips::kWin),
      loseSound(effect_clips::kLose) {}

void FeedbackDirector::Fields(FieldVisitor& v) {
    v("gateBurst", gateBurst);
    v("knockoutBurst", knockoutBurst);
    v("confetti", confetti);
    v("labels", labels);
    v("shake", shake);
    v("gateBurstCount", gateBurstCount);
    v("knockoutBurstCount", knockoutBurstCount);
    v("confettiCount", confettiCount);
    v("finishConfettiCount", finishConfettiCount);
    v("goodColor", goodColor);
    v("badColor", badColor);
    v("bigLossFraction", bigLossFraction);
    v("bigLossMinimum", bigLossMinimum);
    v("knockoutWindow", knockoutWindow);
    v("confettiOffset", confettiOffset);
    v("goodGateSound", goodGateSound);
    v("badGateSound", badGateSound);
    v("knockOutSound", knockOutSound);
    v("obstacleSound", obstacleSound);
    v("finishSound", finishSound);
    v("winSound", winSound);
    v("loseSound", loseSound);
}

void FeedbackDirector::OnEnable() {
    RunFeedback::Add(this);
}

void FeedbackDirector::OnDisable() {
    RunFeedback::Remove(this);
}

// The counter goes up for each request, even with no camera shake set or when a stronger shake
// under way turns this one down.
void FeedbackDirector::Shake(float strength) {
    if (CameraShake* s = shake.Get()) s->Shake(strength);
    ++shakes_;
}

void FeedbackDirector::OnGatePassed(const GatePass& pass) {
    using Effect = M_Calculation::Effect;
    // The kind of gate decides, not the change in crowd size: every effect other than Add and
    // Multiply gets the bad colour and sound.
    const bool good = pass.effect == Effect::Add || pass.effect == Effect::Multiply;
    const Color color = good ? goodColor : badColor;
    if (ParticleBurst* b = gateBurst.Get())
        b->Emit(pass.gatePosition + Vec3{0, 1.5f, 0}, gateBurstCount, color);
    if (FloatingLabel* l = labels.Get()) l->Show(pass.crowd, pass.label, color);
    EffectSounds::Play(good ? goodGateSound : badGateSound);
    const int lost = pass.before - pass.after;
    // Both limits must be met. With the defaults, losing 5 of 10 runners is half the crowd but
    // under the minimum of 6, and losing 10 of 50 is under the 30 percent share; losing 20 of 50
    // shakes. A gain makes lost negative and fails the first test.
    if (lost >= bigLossMinimum && float(lost) >= bigLossFraction * float(pass.before)) Shake(1.0f);
}

void FeedbackDirector::OnObstacleHit(Vec3 /*where*/) {
    EffectSounds::Play(obstacleSound);
}

void FeedbackDirector::OnRunnerKnockedOut(Vec3 where, std::optional<Color> tint) {
    if (ParticleBurst* b = knockoutBurst.Get()) {
        if (tint) {
            b->Emit(where + Vec3{0, 0.5f, 0}, knockoutBurstCount, *tint);
        } else {
            b->Emit(where + Vec3{0, 0.5f, 0}, knockoutBurstCount);
        }
    }
    EffectSounds::Play(knockOutSound);
    // Many knock-outs close together are a big loss too: one shake per window.
    const double now = Time::timeAsDouble();
    // The window is fixed, not sliding: it opens at the first knock-out after the old one has run
    // out. With the defaults, six knock-outs within half a second shake on the sixth and a seventh
    // adds nothing, while one at 0.6 seconds opens a new window and counts as its first.
    if (now - windowStart_ > knockoutWindow) {
        windowStart_ = now;
        recentKnockouts_ = 0;
        windowShook_ = false;
    }
    if (++recentKnockouts_ >= bigLossMinimum && !windowShook_) {
        windowShook_ = true;
        Shake(0.7f);
    }
}

void FeedbackDirector::OnRunnerFinished(Vec3 /*where*/, int arrival) {
    if (arrival != 0) return;
    // The finale plays before the win panel covers the track: the celebration starts here.
    if (ParticleBurst* c = confetti.Get())
        c->Emit(transform().position() + confettiOffset, finishConfettiCount);
    EffectSounds::Play(finishSound, true);
}

void FeedbackDirector::OnLevelWon() {
    if (ParticleBurst* c = confetti.Get())
        c->Emit(transform().position() + confettiOffset, confettiCount);
    EffectSounds::Play(winSound, true);
}

void FeedbackDirector::OnLevelLost() {
    EffectSounds::Play(loseSound, true);
    // At 0.6 this gives way to a shake from a gate loss (1.0) or knock-outs (0.7) that is still
    // under way.
    Shake(0.6f);
}

}  // namespace crowdrun
