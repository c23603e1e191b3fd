#include "gameplay/enemy_crowd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/add_vibrations.h"
#include "gameplay/effects/run_feedback.h"
#include "gameplay/player_increas_dec.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/text_mesh.h"

namespace crowdrun {

void EnemyCrowd::Fields(FieldVisitor& v) {
    v("runner", runner);
    v("size", size);
    v("columns", columns);
    v("spacing", spacing);
    v("chargeDistance", chargeDistance);
    v("chargeSpeed", chargeSpeed);
    v("text", text);
}

void EnemyCrowd::ShowCount() {
    TextMesh* label = text.Get();
    if (!label) return;
    label->SetText(std::to_string(remaining()));
    if (standing_.empty()) label->gameObject().SetActive(false);
}

void EnemyCrowd::OnCreate() {
    box_ = GetComponent<BoxCollider>();
    if (!box_ || !box_->isTrigger)
        Log::Error("EnemyCrowd \"" + gameObject().name() + "\" needs a trigger BoxCollider");
    Spawn();
}

// A block `columns` wide, filled row by row from the front (the side facing the crowd), the
// last row centred. Runners face the oncoming crowd.
void EnemyCrowd::Spawn() {
    const int count = std::max(0, size);
    const int cols = std::max(1, std::min(columns, std::max(count, 1)));
    const int rows = (count + cols - 1) / cols;
    if (count > 0 && !runner) {
        Log::Error("EnemyCrowd \"" + gameObject().name() + "\" has no runner template");
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int row = i / cols;
        const int inRow = std::min(cols, count - row * cols);
        const float x = (static_cast<float>(i % cols) - (inRow - 1) * 0.5f) * spacing;
        const float z = (static_cast<float>(row) - (rows - 1) * 0.5f) * spacing;
        Vec3 at = transform().position() + Vec3{x, 0, z};
        GameObject* copy = Instantiate(*runner, at, Quat::Euler(0, 180, 0), &transform());
        standing_.emplace_back(copy);
    }
    SetRunning(false);  // they stand and wait until the crowd comes near
    ShowCount();
    if (BoxCollider* box = box_.Get()) {
        // Half a runner beyond the outer ones on every side, so the edge of the block counts.
        box->size = Vec3{cols * spacing + 0.4f, 1.8f, rows * spacing + 0.4f};
        box->center = Vec3{0, 0.9f, 0};
    }
}

void EnemyCrowd::OnUpdate() {
    if (standing_.empty()) return;
    Player_increas_dec* crowd = FindObjectOfType<Player_increas_dec>();
    if (!crowd || crowd->crowdCount() == 0) return;
    const float front = box_ ? box_->bounds().min().z : transform().position().z;
    const float crowdZ = crowd->transform().position().z;
    if (!charging_ && crowdZ >= front - chargeDistance) {
        charging_ = true;
        SetRunning(true);
    }
    // Straight down their own lane: a crowd that steers away still gets past.
    if (charging_ && crowdZ < front + 1.0f) {
        Vec3 p = transform().position();
        p.z -= chargeSpeed * Time::deltaTime();
        transform().SetPosition(p);
    }
}

void EnemyCrowd::SetRunning(bool on) {
    for (const Ref<GameObject>& e : standing_)
        if (e)
            if (auto* legs = e->GetComponentInChildren<SkinnedMeshRenderer>()) legs->animate = on;
}

void EnemyCrowd::OnTriggerEnter(Collider& other) {
    if (standing_.empty() || !other.CompareTag("man")) return;
    Player_increas_dec* crowd = FindObjectOfType<Player_increas_dec>();
    if (!crowd) {
        Log::Error("EnemyCrowd: no Player_increas_dec in the scene");
        return;
    }
    const Vec3 where = other.transform().position();
    const int before = crowd->crowdCount();
    crowd->RemoveElements(&other.gameObject());
    // Only a runner of the crowd costs an enemy: a finished or stray one passes through.
    if (crowd->crowdCount() >= before) return;
    AddVibrations::LightVibrate();
    KnockOutNearest(where);
    ++clashes_;
    ShowCount();
    if (standing_.empty()) {
        if (BoxCollider* box = box_.Get()) box->SetEnabled(false);
    }
}

void EnemyCrowd::KnockOutNearest(Vec3 to) {
    size_t best = 0;
    float bestDist = INFINITY;
    for (size_t i = 0; i < standing_.size(); ++i) {
        GameObject* e = standing_[i].Get();
        if (!e) continue;
        Vec3 d = e->transform().position() - to;
        float dist = d.x * d.x + d.z * d.z;
        if (dist < bestDist) {
            bestDist = dist;
            best = i;
        }
    }
    Ref<GameObject> hit = standing_[best];
    standing_.erase(standing_.begin() + static_cast<std::ptrdiff_t>(best));
    GameObject* e = hit.Get();
    if (!e) return;
    // Off the block and thrown aside, out from under the crowd where the player can see it,
    // tipped over backwards; gone a moment later.
    e->transform().SetParent(nullptr, true);
    if (auto* legs = e->GetComponentInChildren<SkinnedMeshRenderer>()) legs->animate = false;
    const Vec3 at = e->transform().position();
    RunFeedback::RunnerKnockedOut(at, kFallenColor);
    const float side = at.x >= transform().position().x ? 1.0f : -1.0f;
    const float x = std::clamp(at.x + side * kThrowAside, -kThrowLimit, kThrowLimit);
    DOMove(e->transform(), Vec3{x, at.y, at.z + kThrowBack}, kFallSeconds);
    DORotate(e->transform(), Vec3{-90, 180, 0}, kFallSeconds);
    Destroy(e, kGoneAfter);
}

}  // namespace crowdrun
