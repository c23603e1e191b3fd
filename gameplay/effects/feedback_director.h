#pragma once
// Turns what happens in a run (RunFeedback) into what the player sees and hears: sparks and a
// floating "+12" at a gate, a pop where a runner is knocked out, a shake of the camera on a
// big loss, confetti when the crowd reaches the finish and again on the win, and a sound for each
// (EffectSounds). It lives with the camera, so every level has one; the pieces it drives are scene
// data beside it.
#include <cstdint>
#include <optional>
#include <string>

#include "gameplay/effects/camera_shake.h"
#include "gameplay/effects/floating_label.h"
#include "gameplay/effects/particle_burst.h"
#include "gameplay/effects/run_feedback.h"
#include "platform/scene/component.h"

namespace crowdrun {

class FeedbackDirector : public Behaviour, public IRunFeedbackListener {
    CROWDRUN_COMPONENT(FeedbackDirector)
public:
    Ref<ParticleBurst> gateBurst;
    Ref<ParticleBurst> knockoutBurst;
    Ref<ParticleBurst> confetti;
    Ref<FloatingLabel> labels;
    Ref<CameraShake> shake;

    int32_t gateBurstCount = 26;
    int32_t knockoutBurstCount = 7;
    int32_t confettiCount = 140;       // when the win panel opens
    int32_t finishConfettiCount = 70;  // when the first runner crosses the line
    Color goodColor{0.25f, 0.85f, 0.38f, 1};
    Color badColor{1.0f, 0.32f, 0.26f, 1};
    // A loss is big when it takes at least this share of the crowd and at least
    // bigLossMinimum runners, at a gate or in knock-outs within knockoutWindow seconds.
    float bigLossFraction = 0.3f;
    int32_t bigLossMinimum = 6;
    float knockoutWindow = 0.5f;
    Vec3 confettiOffset{0, 6, 14};  // from the camera, in world axes

    std::string goodGateSound;
    std::string badGateSound;
    std::string knockOutSound;
    std::string obstacleSound;
    std::string finishSound;
    std::string winSound;
    std::string loseSound;

    FeedbackDirector();
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void OnGatePassed(const GatePass& pass) override;
    void OnObstacleHit(Vec3 where) override;
    void OnRunnerKnockedOut(Vec3 where, std::optional<Color> tint) override;
    void OnRunnerFinished(Vec3 where, int arrival) override;
    void OnLevelWon() override;
    void OnLevelLost() override;

    int shakes() const { return shakes_; }

private:
    void Shake(float strength);

    int shakes_ = 0;
    int recentKnockouts_ = 0;
    double windowStart_ = -1e9;
    bool windowShook_ = false;
};

}  // namespace crowdrun
