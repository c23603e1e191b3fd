#pragma once
// An enemy crowd: a block of red runners standing on the track. When the player's crowd comes
// near they run at it; every runner of the crowd that touches the block takes one of them
// down with it, one for one, until the block is empty. The crowd loses its runners through
// Player_increas_dec::RemoveElements, like on any obstacle, so the counter and the loss check
// behave the same.
//
// Scene data: `size` runners copied from `runner`, `columns` of them side by side `spacing`
// apart, rows behind each other; the object's BoxCollider (a trigger) is sized to the block.
#include <cstdint>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace crowdrun {

class BoxCollider;
class TextMesh;

class EnemyCrowd : public Behaviour {
    CROWDRUN_COMPONENT(EnemyCrowd)
public:
    static constexpr float kFallSeconds = 0.35f;
    static constexpr float kGoneAfter = 0.9f;
    // Where a fallen enemy lands: this far aside and back, within the track's edges.
    static constexpr float kThrowAside = 3.5f;
    static constexpr float kThrowBack = 2.0f;
    static constexpr float kThrowLimit = 6.0f;
    // The knock-out burst of a fallen enemy, in the enemies' red.
    static constexpr Color kFallenColor{0.75f, 0.08f, 0.11f, 1};

    Ref<GameObject> runner;
    int32_t size = 10;
    int32_t columns = 5;
    float spacing = 0.9f;
    // The player's crowd this close (along Z, to the block's front): the block starts running.
    float chargeDistance = 16.0f;
    float chargeSpeed = 7.0f;
    Ref<TextMesh> text;  // optional: shows how many still stand

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnUpdate() override;
    void OnTriggerEnter(Collider& other) override;

    // Enemy runners still standing.
    int remaining() const { return static_cast<int>(standing_.size()); }
    bool charging() const { return charging_; }
    // Runners knocked over on both sides so far, counted once per pair.
    int clashes() const { return clashes_; }

private:
    void Spawn();
    void KnockOutNearest(Vec3 to);
    void SetRunning(bool on);
    void ShowCount();

    std::vector<Ref<GameObject>> standing_;
    Ref<BoxCollider> box_;
    bool charging_ = false;
    int clashes_ = 0;
};

}  // namespace crowdrun
