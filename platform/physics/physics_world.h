#pragma once
// PhysicsWorld: the engine's physics, reached through Engine::Current().System<PhysicsWorld>().
// Colliders and bodies join it in OnEnable and leave in OnDisable/OnDestroy.
//
// [SECTION] One fixed step, on the main thread:
//   1. bodies: a pending MovePosition puts the body's object there; otherwise a non-kinematic
//      body adds gravity (if useGravity) to its velocity and moves by it
//   2. shapes: every collider's world shape from its transform as it is now (so transforms
//      moved directly by game code count too)
//   3. push-out: non-kinematic bodies leave solid static colliders along the axis of least
//      penetration, keeping a hair of overlap so that a resting contact stays a contact; each
//      of their colliders is tested against every solid static one, which suits a few loose
//      props, not thousands
//   4. pairs: overlapping pairs found by sort and sweep along Z, then events delivered
//
// [SECTION] Pairing rules. Two colliders are paired only if their attached bodies differ and
// at least one has one: colliders sharing a body never pair (a crowd's runners under one
// kinematic body never see each other) and static-static pairs are ignored. Kinematic bodies
// pair with static colliders and with each other too.
//   - If either collider is a trigger: OnTriggerEnter(other) to every component of each
//     collider's own object, both sides, on the first step they overlap; OnTriggerExit(other)
//     likewise on the first step they no longer do.
//   - If both are solid: OnCollisionEnter(collision) to every component of both objects on the
//     first step they touch, with one contact point whose normal points from the other
//     collider towards the receiving one. There is no exit event.
// Within a step, enters are delivered before exits. Each side's object is served in turn, the
// collider that was enabled first going first.
//
// [SECTION] When an overlap ends without moving apart. A collider that is disabled, whose
// object is deactivated, or that is being destroyed (Destroy counts from the call, not from
// the end of the frame) leaves its overlaps silently: no OnTriggerExit. Enabled again while
// still overlapping, it gets a fresh OnTriggerEnter (or OnCollisionEnter) at the next step.
// Callbacks may disable, deactivate or destroy anything: events of a step are collected first,
// then each delivery re-checks that both colliders are still taking part and that the
// receiving component still lives. A component being destroyed receives nothing further; a
// disabled one still receives, as every component of the object does.
//
// Broadphase cost is linear in the colliders plus the pairs found: one persistent list kept
// sorted by the Z start of each shape (insertion sort; the list stays nearly sorted from one
// step to the next), swept with one active list per body and one for static colliders, so
// same-body and static-static candidates are never formed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/math/vec.h"
#include "platform/memory/trivial_vector.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shape.h"

namespace crowdrun {

class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    Vec3 gravity{0, -9.81f, 0};

    void FixedStep(float fixedDt) override;

    size_t colliderCount() const { return colliderCount_; }
    size_t bodyCount() const { return bodies_.size(); }
    // Pairs (trigger or solid) overlapping at the end of the last step.
    size_t overlapCount() const;

private:
    friend class Collider;
    friend class Rigidbody;

    enum class PairKind : uint8_t { Trigger, Solid };
    enum class EventKind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };

    // Per registered collider, refreshed every step.
    struct Proxy {
        // Ordered so that the proxy packs into 72 bytes: a crowd holds thousands of them.
        int32_t body = -1;  // index into stepBodies_, -1 static
        bool trigger = false;
        bool live = false;  // takes part in this step
        physics_detail::WorldShape shape;
        uint32_t registration = 0;
        Collider* collider = nullptr;          // null once unregistered
        const Transform* transform = nullptr;  // the collider's; fixed for its object's life
    };
    // What the sweep reads of one collider, written into the sorted list at every step: the
    // sweep then walks memory in order instead of jumping between proxies.
    struct SweepBox {
        float minZ, maxZ, minX, maxX, minY, maxY;
        int32_t body;  // as Proxy::body; kSitsOut when the collider takes no part this step
    };
    static constexpr int32_t kSitsOut = -2;
    struct SortEntry {
        SweepBox box;
        uint32_t slot;
    };
    struct StepBody {
        Rigidbody* body;
        Vec3 velocity;  // for relativeVelocity: as it moved this step, before any push-out
        bool dynamic;
    };
    struct RawEvent {
        EventKind kind;
        uint32_t slotA, slotB;
        uint32_t regA, regB;
        Vec3 point, normal;     // normal from B towards A
        Vec3 relativeVelocity;  // A minus B
        int32_t bodyA, bodyB;
        bool hasContact;
    };
    class PairTable;

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);

    void Compact();
    void TrackPlaces();
    void MoveBodies(float dt);
    void UpdateShapes();
    void PushOut();
    void SortProxies();
    void Sweep();
    void Scan(std::vector<uint32_t>& active, uint32_t at);
    void Touch(uint32_t a, uint32_t b);
    void Report(uint32_t a, uint32_t b);
    void CollectExits();
    void Deliver();
    int32_t FindBody(const Transform* t) const;

    // One transform's local part, as a shape's world form takes it up the hierarchy.
    struct Link {
        Vec3 position, scale;
        Quat rotation;
        bool rotated;
        bool plain;  // no turn and unit scale: only moves
        static Link Of(const Transform& t);
    };
    static void ApplyLink(const Link& l, bool sphere, Vec3& point, Quat& rotation, Vec3& scale);
    void LoadChain(const Transform* parent, bool anyBody);

    // The three lists that hold an entry per collider grow without copying themselves.
    TrivialVector<Proxy> proxies_;     // by slot
    std::vector<uint32_t> deadSlots_;  // unregistered since the last step; freed at its start
    std::vector<uint32_t> freeSlots_;
    TrivialVector<SortEntry> order_;
    TrivialVector<uint32_t> placeOf_;  // by slot: where the collider stands in order_
    size_t sortedCount_ = 0;           // order_[0, sortedCount_) was sorted at the last step
    // Steps left that go straight to the radix sort, after the insertion sort ran out.
    static constexpr int kRadixSteps = 16;
    int radixSteps_ = 0;
    size_t colliderCount_ = 0;
    uint32_t nextRegistration_ = 1;

    // The parent chain read last in this step's UpdateShapes, from the parent to the root.
    const Transform* chainOf_ = nullptr;
    std::vector<Link> chain_;
    int32_t chainBody_ = -1;
    bool chainPlain_ = true;  // every link of the chain only moves

    std::vector<Rigidbody*> bodies_;
    std::vector<StepBody> stepBodies_;
    std::vector<std::pair<const Transform*, int32_t>> bodyByTransform_;  // sorted

    // The sweep's open colliders, as places in order_.
    std::vector<uint32_t> activeStatic_;
    std::vector<std::vector<uint32_t>> activeByBody_;
    std::vector<int32_t> bodiesWithActive_;
    std::vector<char> bodyListed_;
    std::vector<uint32_t> solidStatics_;
    std::vector<std::vector<uint32_t>> dynamicColliders_;  // per step body, non-kinematic only

    std::unique_ptr<PairTable> pairs_;
    uint32_t stamp_ = 0;
    std::vector<RawEvent> events_;
    bool stepping_ = false;
};

}  // namespace crowdrun
