/*
 * Sends finishers up a stair, using a pool of inactive copies of the climber template.
 * OnRunnerFinished starts a copy on its run to the foot, OnUpdate moves it along its current leg,
 * NextLeg picks the next hop or the final wait, and Pop turns it into a coin and frees the slot.
 * OnStart saves each step's tint before dimming it, and Reached brings the tints back as climbers
 * get higher, with highestLit_ marking how far the light has come.
 */
#include "gameplay/effects/finale_stair.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/ui/text_mesh.h"
#include "ui/effect_clips.h"
#include "ui/effect_sounds.h"

namespace crowdrun {

FinaleStair::FinaleStair()
    : stepSound(effect_clips::kStairStep), coinSound(effect_clips::kCoinLand) {}

void FinaleStair::Fields(FieldVisitor& v) {
    v("climber", climber);
    v("poolSize", poolSize);
    v("steps", steps);
    v("stepWidth", stepWidth);
    v("stepDepth", stepDepth);
    v("runnersPerStep", runnersPerStep);
    v("runSpeed", runSpeed);
    v("hopTime", hopTime);
    v("waitMin", waitMin);
    v("waitMax", waitMax);
    v("dimming", dimming);
    v("coinBurst", coinBurst);
    v("confetti", confetti);
    v("topConfettiCount", topConfettiCount);
    v("winConfettiCount", winConfettiCount);
    v("stepSound", stepSound);
    v("coinSound", coinSound);
}

void FinaleStair::OnCreate() {
    if (!climber) {
        Log::Error("FinaleStair on " + transform().Path() + ": no climber template set");
        return;
    }
    capacity_ = size_t(std::clamp(poolSize, 0, 2048));
    climbers_.reserve(capacity_);
    Warm(kWarmPerFrame);
}

// Adds at most `count` copies per call. OnCreate makes the first batch and OnUpdate the others,
// which spreads the cost of cloning over several frames; until then the pool is just smaller.
void FinaleStair::Warm(int count) {
    if (!climber) return;
    for (int i = 0; i < count && climbers_.size() < capacity_; ++i) {
        GameObject* copy = Instantiate(*climber);
        copy->SetActive(false);
        Climber& c = climbers_.emplace_back();
        c.object = copy;
        c.renderer = copy->GetComponent<SkinnedMeshRenderer>();
    }
}

// Takes the first direct child with a Renderer; one on the step object itself is not looked at.
// `step` must be a valid index.
Renderer* FinaleStair::StepRenderer(int step) const {
    const Transform* t = steps[size_t(step)].Get();
    if (!t) return nullptr;
    for (int k = 0; k < t->childCount(); ++k)
        if (auto* r = t->GetChild(k)->gameObject().GetComponent<Renderer>()) return r;
    return nullptr;
}

void FinaleStair::OnStart() {
    // One entry per step, white where a step or its renderer is missing, so the indexes match
    // those of `steps`.
    stepTints_.assign(steps.size(), Color::White());
    for (size_t i = 0; i < steps.size(); ++i) {
        Transform* step = steps[i].Get();
        if (!step) continue;
        if (Renderer* r = StepRenderer(int(i))) {
            const Color c = r->tint();
            stepTints_[i] = c;
            r->SetTint(Color{c.r * dimming, c.g * dimming, c.b * dimming, c.a});
        }
        // Each mark says how many finishers it takes to reach its step.
        for (int k = 0; k < step->childCount(); ++k)
            if (auto* mark = step->GetChild(k)->gameObject().GetComponent<TextMesh>())
                mark->SetText(std::to_string((int64_t(i) + 1) * std::max(1, runnersPerStep)));
    }
}

void FinaleStair::OnEnable() {
    RunFeedback::Add(this);
}

void FinaleStair::OnDisable() {
    RunFeedback::Remove(this);
}

void FinaleStair::OnDestroy() {
    for (Climber& c : climbers_)
        if (GameObject* obj = c.object.Get()) Destroy(obj);
    climbers_.clear();
}

// With 5 runners per step and 10 steps, arrivals 0 to 4 stop on step 0, arrival 5 on step 1, and
// arrival 73 is held to step 9. Without steps the result is -1, which the caller takes as no
// climb.
int FinaleStair::TargetStep(int arrival) const {
    if (steps.empty()) return -1;
    const int per = std::max(1, runnersPerStep);
    return std::clamp(arrival / per, 0, int(steps.size()) - 1);
}

int FinaleStair::climbing() const {
    return int(std::count_if(climbers_.begin(), climbers_.end(),
                             [](const Climber& c) { return c.phase != Phase::Idle; }));
}

Vec3 FinaleStair::StepTop(int step, float x, float dz) const {
    const Transform* t = steps[size_t(step)].Get();
    if (!t) return transform().position();
    const Vec3 c = t->position();
    // Keeps climbers 0.35 units from the side edges: a step 4 wide allows 1.65 either way from its
    // centre, and one narrower than 0.7 only the centre itself.
    const float half = std::max(0.0f, stepWidth / 2 - 0.35f);
    return Vec3{std::clamp(x, c.x - half, c.x + half), c.y, c.z + dz};
}

void FinaleStair::OnRunnerFinished(Vec3 where, int arrival) {
    const int target = TargetStep(arrival);
    if (target < 0 || climbers_.empty()) return;
    // Slots are taken in turn and next_ moves on only when one is used, so a busy slot here ends
    // the matter even if another is idle.
    Climber& c = climbers_[next_];
    if (c.phase != Phase::Idle) return;  // the pool is busy: this runner is only a coin
    GameObject* obj = c.object.Get();
    if (!obj) return;
    next_ = (next_ + 1) % climbers_.size();
    c.target = target;
    // The run ends at the foot, before any step; the first NextLeg raises this to 0.
    c.step = -1;
    c.phase = Phase::Run;
    const Vec3 foot = StepTop(0, where.x, -stepDepth / 2 - 0.3f);
    c.from = where;
    c.to = Vec3{foot.x, where.y, foot.z};
    // Only the distance along Z sets the time: 6 units at speed 3 take 2 seconds. The lower bound
    // covers a runner already level with or past the foot, and keeps the later division by legTime
    // valid.
    c.legTime = std::max(0.05f, (c.to.z - c.from.z) / std::max(1.0f, runSpeed));
    c.t = 0;
    c.wait = random_.Range(waitMin, waitMax);
    obj->transform().SetLocalPosition(where);
    obj->transform().SetLocalRotation(Quat::Identity());
    if (c.renderer) c.renderer->animate = true;
    obj->SetActive(true);
}

// Called when a leg is done. A climber with target 2 hops to steps 0, 1 and 2 on the first three
// calls and starts its wait on the fourth.
void FinaleStair::NextLeg(Climber& c) {
    if (c.step >= c.target) {
        c.phase = Phase::Wait;
        c.t = 0;
        if (c.renderer) c.renderer->animate = false;
        return;
    }
    ++c.step;
    c.phase = Phase::Hop;
    c.from = c.to;
    // Those who stop here spread over the step; those going on keep to its middle.
    const float dz = c.step == c.target ? random_.Range(-stepDepth * 0.3f, stepDepth * 0.3f) : 0;
    c.to = StepTop(c.step, c.from.x, dz);
    c.legTime = std::max(0.02f, hopTime);
    c.t = 0;
    // This runs as the hop begins, so a step lights up at take-off, not at landing.
    Reached(c.step);
}

void FinaleStair::Reached(int step) {
    // Only the first climber to get this high passes, so each step sounds once and the top step's
    // confetti bursts once.
    if (step <= highestLit_) return;
    for (int k = highestLit_ + 1; k <= step; ++k)
        if (Renderer* r = StepRenderer(k); r && size_t(k) < stepTints_.size())
            r->SetTint(stepTints_[size_t(k)]);
    highestLit_ = step;
    EffectSounds::Play(stepSound);
    if (step == int(steps.size()) - 1)
        if (ParticleBurst* b = confetti.Get())
            b->Emit(StepTop(step, 0, 0) + Vec3{0, 1, 0}, topConfettiCount);
}

void FinaleStair::Pop(Climber& c) {
    // The slot is freed before the object is checked, so a destroyed copy cannot keep it busy.
    c.phase = Phase::Idle;
    GameObject* obj = c.object.Get();
    if (!obj) return;
    const Vec3 at = obj->transform().localPosition();
    obj->SetActive(false);
    ++coins_;
    if (ParticleBurst* b = coinBurst.Get()) b->Emit(at + Vec3{0, 0.7f, 0}, 1);
    EffectSounds::Play(coinSound);
}

void FinaleStair::OnUpdate() {
    if (climbers_.size() < capacity_) Warm(kWarmPerFrame);
    const float dt = Time::deltaTime();
    for (Climber& c : climbers_) {
        if (c.phase == Phase::Idle) continue;
        GameObject* obj = c.object.Get();
        if (!obj) {
            c.phase = Phase::Idle;
            continue;
        }
        c.t += dt;
        if (c.phase == Phase::Wait) {
            if (c.t >= c.wait) Pop(c);
            continue;
        }
        // Capping at 1 puts the climber exactly on the leg's end however long the frame was; time
        // left over is dropped when NextLeg resets the clock.
        const float u = std::min(1.0f, c.t / c.legTime);
        Vec3 p = c.from + (c.to - c.from) * u;
        // The arch is zero at both ends of the hop and 0.35 units high halfway.
        if (c.phase == Phase::Hop) p.y += 0.35f * std::sin(3.14159265f * u);
        obj->transform().SetLocalPosition(p);
        if (u >= 1) NextLeg(c);
    }
}

void FinaleStair::OnLevelWon() {
    if (steps.empty()) return;
    // A negative highestLit_ falls back to the lowest step.
    const int top = std::max(0, highestLit_);
    if (ParticleBurst* b = confetti.Get())
        b->Emit(StepTop(top, 0, 0) + Vec3{0, 2.5f, 0}, winConfettiCount);
}

}  // namespace crowdrun
