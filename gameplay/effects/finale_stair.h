#pragma once
// The finale past the finish line: every runner that crosses the line (RunFeedback) sends a
// look-alike up a short stair of marked steps; the more runners finished, the higher they
// climb (`runnersPerStep` per step, each mark says how many it takes). Each climber stands a
// moment on its step and turns into a coin with a ting; each step lights up with a knock the
// first time someone reaches it; the top step and the win throw confetti.
//
// It only shows: the finish line still turns each runner into its coin and the win panel
// opens and pays as it always did. Climbers are a pool made a few per frame from the start of
// the level (scene roots, without
// colliders or the "man" tag, so nothing of the run sees them); a crowd bigger than the pool
// sends as many climbers as the pool holds.
#include <cstdint>
#include <string>
#include <vector>

#include "gameplay/effects/effect_random.h"
#include "gameplay/effects/particle_burst.h"
#include "gameplay/effects/run_feedback.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace crowdrun {

class FinaleStair : public Behaviour, public IRunFeedbackListener {
    CROWDRUN_COMPONENT(FinaleStair)
public:
    Ref<GameObject> climber;  // template: a runner's look, nothing else
    int32_t poolSize = 120;
    // Bottom first. Each step's transform is the middle of its top face; its children hold
    // the step's look (the first Renderer, tinted by scene data) and its mark (a TextMesh).
    std::vector<Ref<Transform>> steps;
    float stepWidth = 8;
    float stepDepth = 1.5f;
    int32_t runnersPerStep = 5;
    float runSpeed = 12;    // to the foot of the stair
    float hopTime = 0.14f;  // seconds per step
    float waitMin = 0.15f;  // on its step before it turns into a coin
    float waitMax = 0.55f;
    float dimming = 0.55f;  // a step nobody reached yet shows its tint this much darker
    Ref<ParticleBurst> coinBurst;
    Ref<ParticleBurst> confetti;
    int32_t topConfettiCount = 10;
    int32_t winConfettiCount = 50;
    std::string stepSound;
    std::string coinSound;

    FinaleStair();
    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;

    void OnRunnerFinished(Vec3 where, int arrival) override;
    void OnLevelWon() override;

    // The step a runner arriving `arrival`-th (from 0) climbs to.
    int TargetStep(int arrival) const;
    int climbing() const;
    int coinsShown() const { return coins_; }
    int highestLit() const { return highestLit_; }

private:
    enum class Phase { Idle, Run, Hop, Wait };
    struct Climber {
        Ref<GameObject> object;
        SkinnedMeshRenderer* renderer = nullptr;  // valid while `object` lives
        Phase phase = Phase::Idle;
        Vec3 from;  // start of the current leg
        Vec3 to;    // end of the current leg
        float legTime = 0;
        float t = 0;
        int step = -1;  // the step reached so far
        int target = 0;
        float wait = 0;
    };
    Vec3 StepTop(int step, float x, float dz) const;
    void NextLeg(Climber& c);
    void Reached(int step);
    void Pop(Climber& c);
    Renderer* StepRenderer(int step) const;

    std::vector<Color> stepTints_;
    void Warm(int count);

    static constexpr int kWarmPerFrame = 8;
    std::vector<Climber> climbers_;
    size_t capacity_ = 0;
    size_t next_ = 0;
    int coins_ = 0;
    int highestLit_ = -1;
    EffectRandom random_{0x5DEECE66Dull};
};

}  // namespace crowdrun
