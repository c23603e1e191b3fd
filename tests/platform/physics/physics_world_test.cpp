/*
 * Drives PhysicsWorld through the engine's fixed steps and checks which colliders pair up, which
 * callbacks they get and in what order, how solid bodies are pushed, and where shapes lie in the
 * world. The PhysicsTest fixture builds the objects and runs the frames, while Recorder components
 * count their callbacks and append lines to the fixture's events through g_events. Actions hooked
 * into a Recorder change the scene in the middle of a delivery, which is how the disable and
 * destroy cases are made. The last test compares the world's pair count with an all-pairs check
 * over random scenes.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shape.h"
#include "platform/scene/component_registry.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// Points at the running test's events and is null outside SetUp() and TearDown(), when Note()
// writes nothing. It is global because AddComponent<Recorder>() passes no arguments through which
// a Recorder could be given the list.
std::vector<std::string>* g_events = nullptr;

// Writes "<object> <event> <other object>" for every physics callback it receives, and runs
// an optional action from inside the callback.
class Recorder : public Behaviour {
    CROWDRUN_COMPONENT(Recorder)
    std::function<void(Collider&)> onEnter, onExit;
    // Copies, so that a test can still read the contacts after the callback has returned.
    std::vector<Collision> collisions;
    int enters = 0, exits = 0;

    void Note(const char* what, const GameObject& other) {
        if (g_events) g_events->push_back(gameObject().name() + " " + what + " " + other.name());
    }
    void OnTriggerEnter(Collider& other) override {
        // Counting and noting come before the action, because the action may throw, or may destroy
        // the other object whose name Note() reads.
        ++enters;
        Note("enter", other.gameObject());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        ++exits;
        Note("exit", other.gameObject());
        if (onExit) onExit(other);
    }
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        Note("collide", *c.gameObject);
    }
};

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }

    // A frame of 0.02 s holds exactly one fixed step, so n frames are n steps.
    void Step(int n = 1) { engine.RunFrames(n, 0.02f); }
    PhysicsWorld& world() { return engine.System<PhysicsWorld>(); }

    // The position is in world space even when a parent is given. Size and trigger flag are set
    // after the collider has been added, so a test should run a step before it expects the world
    // to have seen them.
    GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger,
                    Transform* parent = nullptr) {
        auto* go = GameObject::Create(name, parent);
        go->transform().SetPosition(pos);
        auto* c = go->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return go;
    }
    GameObject* Sphere(const std::string& name, Vec3 pos, float radius, bool trigger,
                       Transform* parent = nullptr) {
        auto* go = GameObject::Create(name, parent);
        go->transform().SetPosition(pos);
        auto* c = go->AddComponent<SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return go;
    }
    // A kinematic body with a trigger sphere, the shape of the crowd root.
    Rigidbody* Body(const std::string& name, Vec3 pos, float radius = 0.5f, bool trigger = true) {
        // Leaves the Rigidbody at its defaults, which make it kinematic; tests that want a body
        // moved by velocity set isKinematic to false themselves.
        GameObject* go = Sphere(name, pos, radius, trigger);
        return go->AddComponent<Rigidbody>();
    }
    // Adds a new Recorder on each call, so calling it twice on one object gives two receivers,
    // which are served in the order they were added.
    static Recorder* Rec(GameObject* go) { return go->AddComponent<Recorder>(); }

    std::vector<std::string> events;
};

// [SECTION] Timing

TEST_F(PhysicsTest, TriggerEnterAndExitComeOnTheFirstStepOfOverlapAndOfSeparationOnBothSides) {
    Rigidbody* body = Body("crowd", {0, 0, 0});
    GameObject* gate = Box("gate", {0, 0, 5.25f}, {1, 1, 1}, true);  // z in [4.75, 5.75]
    Recorder* crowdRec = Rec(&body->gameObject());
    Recorder* gateRec = Rec(gate);

    std::vector<int> enterSteps, exitSteps;
    crowdRec->onEnter = [&](Collider&) {
        enterSteps.push_back(static_cast<int>(body->position().z));
    };
    crowdRec->onExit = [&](Collider&) {
        exitSteps.push_back(static_cast<int>(body->position().z));
    };
    for (int z = 1; z <= 9; ++z) {
        body->MovePosition({0, 0, static_cast<float>(z)});
        Step();
    }
    // Sphere [z-0.5, z+0.5]: first touches at z = 5, last touches at z = 6.
    EXPECT_EQ(enterSteps, std::vector<int>{5});
    // At z = 6 the sphere still reaches back to 5.5, short of the gate's far face at 5.75. At z =
    // 7 it begins at 6.5, so that step reports the exit.
    EXPECT_EQ(exitSteps, std::vector<int>{7});
    EXPECT_EQ(gateRec->enters, 1);
    EXPECT_EQ(gateRec->exits, 1);
    // The crowd's collider was created first, so its side is served first, for the enter and for
    // the exit.
    EXPECT_EQ(events, (std::vector<std::string>{"crowd enter gate", "gate enter crowd",
                                                "crowd exit gate", "gate exit crowd"}));
}

TEST_F(PhysicsTest, MovePositionTakesEffectAtTheNextFixedStepBeforeOverlapsAreFound) {
    Rigidbody* body = Body("crowd", {0, 0, 0});
    Recorder* gateRec = Rec(Box("gate", {0, 0, 10}, {1, 1, 1}, true));
    // MovePosition() just stores the target; the position stays as it was until a fixed step
    // applies it.
    body->MovePosition({0, 0, 10});
    EXPECT_EQ(body->position(), Vec3(0, 0, 0));
    engine.RunFrame(0.01f);  // no fixed step is due yet
    EXPECT_EQ(body->position(), Vec3(0, 0, 0));
    EXPECT_TRUE(body->hasPendingMove());
    EXPECT_EQ(gateRec->enters, 0);
    // The second 0.01 s completes the 0.02 s of one fixed step. That step applies the stored move
    // first and looks for overlaps afterwards, so both results show up together.
    engine.RunFrame(0.01f);
    EXPECT_EQ(body->position(), Vec3(0, 0, 10));
    EXPECT_FALSE(body->hasPendingMove());
    EXPECT_EQ(gateRec->enters, 1);  // the same step that moved it
}

TEST_F(PhysicsTest, TransformMovedDirectlyIsSeenAtTheNextStep) {
    // The crowd root is moved by its transform each frame, not by MovePosition.
    Rigidbody* body = Body("crowd", {0, 0, 0});
    Recorder* gateRec = Rec(Box("gate", {0, 0, 3}, {1, 1, 1}, true));
    // The transform changes at once, but overlaps are looked for in the fixed step, so no enter
    // may arrive before Step().
    body->transform().SetPosition({0, 0, 3});
    EXPECT_EQ(gateRec->enters, 0);
    Step();
    EXPECT_EQ(gateRec->enters, 1);
}

// [SECTION] Pairing rules

struct PairCase {
    const char* name;
    bool aHasBody, aTrigger;
    bool bHasBody, bTrigger;
    // Makes b a child of a, so that a's body owns both colliders. It needs aHasBody to be true and
    // takes precedence over bHasBody.
    bool sameBody;
    int triggerEvents;    // enters on each side
    int collisionEvents;  // collision enters on each side
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

class PairingTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// The boxes span x from -0.5 to 0.5 and from 0 to 1, so they overlap by half a unit. The bodies
// are kinematic and stay there, and running three steps shows that an overlap that goes on is
// entered once, not once per step.
TEST_P(PairingTest, PairKindFollowsTheRules) {
    const PairCase& pc = GetParam();
    GameObject* a = Box("a", {0, 0, 0}, {1, 1, 1}, pc.aTrigger);
    GameObject* b =
        Box("b", {0.5f, 0, 0}, {1, 1, 1}, pc.bTrigger, pc.sameBody ? &a->transform() : nullptr);
    if (pc.aHasBody) a->AddComponent<Rigidbody>();
    if (pc.bHasBody && !pc.sameBody) b->AddComponent<Rigidbody>();
    Recorder* ra = Rec(a);
    Recorder* rb = Rec(b);
    Step(3);
    EXPECT_EQ(ra->enters, pc.triggerEvents);
    EXPECT_EQ(rb->enters, pc.triggerEvents);
    EXPECT_EQ(static_cast<int>(ra->collisions.size()), pc.collisionEvents);
    EXPECT_EQ(static_cast<int>(rb->collisions.size()), pc.collisionEvents);
    // A pair is either a trigger pair or a collision pair, so the sum of the two expected counts
    // is the number of pairs, 0 or 1.
    EXPECT_EQ(world().overlapCount(), static_cast<size_t>(pc.triggerEvents + pc.collisionEvents));
}

// The rows spell out the rules: a pair needs at least one body, and its colliders must not share
// one. A trigger on either side makes it a trigger pair; two solids make a collision pair, even
// when both bodies are kinematic.
INSTANTIATE_TEST_SUITE_P(
    Rules, PairingTest,
    ::testing::Values(PairCase{"BodyTriggerStaticTrigger", true, true, false, true, false, 1, 0},
                      PairCase{"BodyTriggerStaticSolid", true, true, false, false, false, 1, 0},
                      PairCase{"BodySolidStaticTrigger", true, false, false, true, false, 1, 0},
                      PairCase{"BodySolidStaticSolid", true, false, false, false, false, 0, 1},
                      PairCase{"TwoBodiesSolid", true, false, true, false, false, 0, 1},
                      PairCase{"StaticStaticTriggers", false, true, false, true, false, 0, 0},
                      PairCase{"StaticStaticSolid", false, false, false, false, false, 0, 0},
                      PairCase{"SameBodyTriggers", true, true, false, true, true, 0, 0},
                      PairCase{"SameBodySolid", true, false, false, false, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RunnersUnderOneBodyNeverPairButEachMeetsAnObstacle) {
    Rigidbody* crowd = Body("crowd", {0, 0, 0}, 1.0f);
    std::vector<Recorder*> runners;
    for (int i = 0; i < 5; ++i)
        runners.push_back(Rec(
            Sphere("man" + std::to_string(i), {0.1f * i, 0, 0}, 0.5f, false, &crowd->transform())));
    Recorder* obstacle = Rec(Box("obstacle", {0, 0, 20}, {4, 1, 1}, true));
    Step(2);
    // The runners stand 0.1 apart with a radius of 0.5, so they overlap each other and the crowd's
    // sphere from the start. Belonging to one body is what keeps them from pairing.
    for (Recorder* r : runners) EXPECT_EQ(r->enters + r->exits + r->collisions.size(), 0u);
    // The runners are children of the crowd and move with it. All six spheres, centred at x from 0
    // to 0.4, land inside the obstacle, which spans x from -2 to 2.
    crowd->MovePosition({0, 0, 20});
    Step();
    for (Recorder* r : runners) EXPECT_EQ(r->enters, 1);
    EXPECT_EQ(obstacle->enters, 6);  // five runners and the crowd's own trigger
    EXPECT_EQ(crowd->GetComponent<SphereCollider>()->attachedRigidbody(), crowd);
    EXPECT_EQ(runners[0]->GetComponent<SphereCollider>()->attachedRigidbody(), crowd);
    // With no Rigidbody on the object or above it, the collider is static and its body is null.
    EXPECT_EQ(obstacle->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, NearestBodyOwnsACollider) {
    // A body below another body is its own body: its colliders pair with the outer body's.
    Rigidbody* outer = Body("outer", {0, 0, 0});
    GameObject* inner = Sphere("inner", {0.2f, 0, 0}, 0.5f, true, &outer->transform());
    auto* innerBody = inner->AddComponent<Rigidbody>();
    GameObject* leaf = Box("leaf", {0.2f, 0, 0}, {1, 1, 1}, true, &inner->transform());
    EXPECT_EQ(leaf->GetComponent<BoxCollider>()->attachedRigidbody(), innerBody);
    Recorder* outerRec = Rec(&outer->gameObject());
    Step();
    EXPECT_EQ(outerRec->enters, 2);  // inner and leaf, both on the inner body
    innerBody->SetEnabled(false);    // now all three share the outer body
    EXPECT_EQ(leaf->GetComponent<BoxCollider>()->attachedRigidbody(), outer);
    Step();
    EXPECT_EQ(world().overlapCount(), 0u);
    // A pair that ends because both colliders now share a body does send exits, unlike one that
    // ends because a collider was disabled.
    EXPECT_EQ(outerRec->exits, 2);
}

// [SECTION] Solid contacts

TEST_F(PhysicsTest, FallingBodyComesToRestOnTheGroundWithAnUpwardNormal) {
    GameObject* ground = Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);  // top at y = 0
    Recorder* groundRec = Rec(ground);
    // The crate's underside starts at 1.5 and has that far to fall. The 150 steps make three
    // seconds, which leaves time to rest on the ground and to show any repeated enter.
    GameObject* crate = Box("crate", {0, 2, 0}, {1, 1, 1}, false);
    auto* body = crate->AddComponent<Rigidbody>();
    body->isKinematic = false;
    body->useGravity = true;
    Recorder* crateRec = Rec(crate);
    Step(150);

    ASSERT_EQ(crateRec->collisions.size(), 1u);  // one enter, not one per resting step
    const Collision& seen = crateRec->collisions[0];
    EXPECT_EQ(seen.collider, ground->GetComponent<BoxCollider>());
    EXPECT_EQ(seen.gameObject, ground);
    EXPECT_EQ(seen.rigidbody, nullptr);
    ASSERT_EQ(seen.contactCount(), 1);
    // The normal points from the other collider towards the receiver: up for the crate, and down
    // for the ground in its own copy of the collision.
    EXPECT_EQ(seen.GetContact(0).normal, Vec3(0, 1, 0));
    EXPECT_EQ(seen.GetContact(0).thisCollider, crate->GetComponent<BoxCollider>());
    EXPECT_EQ(seen.GetContact(0).otherCollider, ground->GetComponent<BoxCollider>());
    // The relative velocity must be the one from before the contact stopped the crate; afterwards
    // it would be close to zero.
    EXPECT_LT(seen.relativeVelocity.y, -1.0f);  // it was falling

    ASSERT_EQ(groundRec->collisions.size(), 1u);
    EXPECT_EQ(groundRec->collisions[0].GetContact(0).normal, Vec3(0, -1, 0));
    EXPECT_EQ(groundRec->collisions[0].rigidbody, body);

    // Resting on top, not sinking and not bouncing.
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.01f);
    // The margin leaves room for the speed that gravity adds in one step, which is about 0.2 at
    // 9.81 units per second squared.
    EXPECT_NEAR(body->velocity.y, 0.0f, 0.25f);
    EXPECT_EQ(world().overlapCount(), 1u);
}

TEST_F(PhysicsTest, SphereOnGroundAndKinematicBodyOnGroundGetUpwardNormals) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
    GameObject* ball = Sphere("ball", {3, 0.5f, 0}, 0.5f, false);  // touching the top
    ball->AddComponent<Rigidbody>()->isKinematic = false;
    Recorder* ballRec = Rec(ball);
    // The sphere's lowest point is at -0.1. The collision is reported with its normal although
    // neither side can be moved: the ground is static and this body is kinematic.
    Rigidbody* crowd = Body("crowd", {-3, 0.4f, 0}, 0.5f, false);  // kinematic, sunk a little
    Recorder* crowdRec = Rec(&crowd->gameObject());
    Step(3);
    ASSERT_EQ(ballRec->collisions.size(), 1u);
    EXPECT_EQ(ballRec->collisions[0].GetContact(0).normal, Vec3(0, 1, 0));
    ASSERT_EQ(crowdRec->collisions.size(), 1u);
    EXPECT_EQ(crowdRec->collisions[0].GetContact(0).normal, Vec3(0, 1, 0));
    EXPECT_EQ(crowd->position(), Vec3(-3, 0.4f, 0));  // kinematic bodies are not pushed
}

TEST_F(PhysicsTest, MovingBodyIsPushedOutOfAWallAlongTheShallowestAxis) {
    Box("wall", {0, 0, 5}, {10, 10, 1}, false);  // z in [4.5, 5.5]
    GameObject* crate = Box("crate", {0, 0, 4.3f}, {1, 1, 1}, false);
    auto* body = crate->AddComponent<Rigidbody>();
    body->isKinematic = false;
    // One step of 0.02 s adds 0.2 along Z and 0.02 along X, taking the crate from z = 4.3 to 4.5,
    // with its front face at 5.0.
    body->velocity = {1, 0, 10};
    Step();  // moves to z = 4.5: 0.5 deep along Z, 1 deep along X and Y
    // Being pushed fully clear would put the centre at 4.0. The expected 4.005 leaves 0.005 of
    // overlap, so the crate still touches the wall and the pair does not end.
    EXPECT_NEAR(crate->transform().position().z, 4.5f - 0.5f + 0.005f, 1e-4f);
    EXPECT_NEAR(crate->transform().position().x, 0.02f, 1e-4f);
    EXPECT_EQ(body->velocity.z, 0.0f);  // no longer moving into the wall
    EXPECT_EQ(body->velocity.x, 1.0f);  // still sliding along it
}

TEST(CollisionTest, GetContactOutOfRangeLogsAndReturnsAnEmptyContact) {
    CapturingLogSink sink;
    Collision c;
    c.contacts.push_back({{1, 2, 3}, {0, 1, 0}, nullptr, nullptr});
    EXPECT_EQ(c.GetContact(0).point, Vec3(1, 2, 3));
    // Index 1 is one past the last contact and -1 lies before the first. Each bad read logs one
    // error, and the valid read above logs none, which gives the count of two.
    EXPECT_EQ(c.GetContact(1).normal, Vec3());
    EXPECT_EQ(c.GetContact(-1).normal, Vec3());
    EXPECT_EQ(sink.Count(LogLevel::Error), 2u);
}

// [SECTION] Overlaps that end without moving apart

TEST_F(PhysicsTest, DisabledOrDeactivatedColliderEndsSilentlyAndComesBackWithAFreshEnter) {
    Rigidbody* body = Body("crowd", {0, 0, 0});
    GameObject* gate = Box("gate", {0, 0, 0}, {1, 1, 1}, true);
    Recorder* crowdRec = Rec(&body->gameObject());
    Recorder* gateRec = Rec(gate);
    auto* collider = gate->GetComponent<BoxCollider>();
    Step();
    ASSERT_EQ(crowdRec->enters, 1);

    collider->SetEnabled(false);
    // Nothing moved apart, so neither side hears an exit, yet the pair must be forgotten. If it
    // were kept, enabling the collider again would bring no new enter.
    Step(2);
    EXPECT_EQ(crowdRec->exits, 0);
    EXPECT_EQ(world().overlapCount(), 0u);
    collider->SetEnabled(true);
    Step();
    EXPECT_EQ(crowdRec->enters, 2);

    gate->SetActive(false);
    Step(2);
    gate->SetActive(true);
    Step();
    EXPECT_EQ(crowdRec->enters, 3);
    EXPECT_EQ(gateRec->enters, 3);

    // Off and on again between two steps is still a new overlap.
    collider->SetEnabled(false);
    collider->SetEnabled(true);
    Step();
    // The collider is enabled at both steps, so comparing its state from one step to the next
    // would miss the change. Disabling it must drop the pair at once for this fourth enter to
    // come.
    EXPECT_EQ(crowdRec->enters, 4);
    EXPECT_EQ(crowdRec->exits, 0);
    EXPECT_EQ(gateRec->exits, 0);

    Destroy(gate);
    Step(2);
    EXPECT_EQ(crowdRec->exits, 0);
    EXPECT_EQ(world().overlapCount(), 0u);
    // The crowd's sphere is left; the destroyed gate must also have been removed from the world's
    // colliders.
    EXPECT_EQ(world().colliderCount(), 1u);
}

TEST_F(PhysicsTest, DestroyedColliderStopsTakingPartAtOnceEvenBeforeTheFrameEnds) {
    // Several fixed steps in one frame: the destroyed object is gone from the second on.
    Rigidbody* body = Body("crowd", {0, 0, 0});
    GameObject* gate = Box("gate", {0, 0, 5}, {1, 1, 1}, true);
    Recorder* crowdRec = Rec(&body->gameObject());
    Step();
    // The move is pending when Destroy() is called, so the crowd reaches the gate inside the next
    // frame, while the gate object still exists.
    body->MovePosition({0, 0, 5});
    Destroy(gate);
    engine.RunFrame(0.06f);  // three fixed steps, destruction after them
    // The first of the three steps already puts the crowd on the gate. Getting no enter at all
    // means that Destroy() takes the collider out of play when it is called, not when the frame
    // ends.
    EXPECT_EQ(crowdRec->enters, 0);
}

TEST_F(PhysicsTest, GatePairIsTakenOnceWhenTheExitHandlerDisablesBoth) {
    // Two side-by-side gates under one parent; the crowd passes through the left one and its
    // trigger touches both. On leaving a gate the crowd hides it and disables the twin.
    GameObject* group = GameObject::Create("gates");
    group->transform().SetPosition({0, 0, 10});
    // Three plain children come first so that the gates get the child indices 3 and 4, which the
    // exit handler below relies on.
    for (int i = 0; i < 3; ++i) GameObject::Create("deco" + std::to_string(i), &group->transform());
    GameObject* left = Box("left", {-1.5f, 0, 10}, {3, 2, 0.5f}, true, &group->transform());
    // The crowd at x = -1 with radius 1 reaches exactly x = 0, where this gate begins. It meets
    // this gate by touching its side face, and touching counts as an overlap.
    GameObject* right = Box("right", {1.5f, 0, 10}, {3, 2, 0.5f}, true, &group->transform());
    Recorder* leftRec = Rec(left);
    Recorder* rightRec = Rec(right);
    // Gates are registered first so that the gate side hears each event before the crowd.
    Rigidbody* crowd = Body("crowd", {-1, 0, 0}, 1.0f);
    Recorder* crowdRec = Rec(&crowd->gameObject());
    int taken = 0;
    crowdRec->onExit = [&](Collider& other) {
        ++taken;
        other.gameObject().SetActive(false);
        Transform* parent = other.transform().parent();
        // Disabling both colliders ends the twin's overlap silently, so no second exit can raise
        // taken to 2. The gate just left is disabled too and could not pair even if its object
        // were made active again.
        for (int index : {3, 4})
            if (auto* c = parent->GetChild(index)->gameObject().GetComponent<Collider>())
                c->SetEnabled(false);
    };
    for (float z = 0; z <= 20; z += 0.5f) {
        crowd->MovePosition({-1, 0, z});
        Step();
    }
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(crowdRec->enters, 2);  // both gates, on the same step
    EXPECT_EQ(crowdRec->exits, 1);
    EXPECT_EQ(leftRec->enters + rightRec->enters, 2);
    // The gate heard its own exit before the crowd's handler ran; the twin never hears one.
    EXPECT_EQ(leftRec->exits + rightRec->exits, 1);
    // The checks do not say which gate was left first; they ask only that the two are not both
    // still on.
    EXPECT_FALSE(left->activeSelf() && right->activeSelf());
    EXPECT_FALSE(left->GetComponent<Collider>()->enabled() &&
                 right->GetComponent<Collider>()->enabled());

    // Back through the same place: nothing.
    events.clear();
    // The way back crosses the same positions. One gate is now inactive and both colliders are
    // disabled, so no callback may come.
    for (float z = 20; z >= 0; z -= 0.5f) {
        crowd->MovePosition({-1, 0, z});
        Step();
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(world().overlapCount(), 0u);
}

TEST_F(PhysicsTest, CallbackThatDestroysTheOtherObjectStopsEveryLaterDelivery) {
    // The obstacle knocks a runner out on contact, with deferred and with immediate destruction.
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        events.clear();
        // Created before the runners, so the obstacle is served first in each pair and can remove
        // a runner before that runner's own side is called.
        GameObject* obstacle = Box("obstacle", {0, 0, 0}, {4, 1, 1}, true);
        Recorder* obstacleRec = Rec(obstacle);
        obstacleRec->onEnter = [&](Collider& other) {
            GameObject* runner = &other.gameObject();
            // The crowd's own sphere also enters the obstacle. It has no "man" tag and must
            // survive, because the runners hang below it.
            if (!runner->CompareTag("man")) return;
            if (immediate)
                engine.DestroyImmediate(runner);
            else
                Destroy(runner);
        };
        Rigidbody* crowd = Body("crowd", {0, 0, -10}, 0.1f);
        // A Ref tests false once its object is destroyed, so it can be checked after the
        // knock-out, when a plain pointer would dangle.
        std::vector<Ref<GameObject>> runners;
        for (int i = 0; i < 3; ++i) {
            GameObject* r = Sphere("man", {i - 1.0f, 0, -10}, 0.25f, true, &crowd->transform());
            r->SetTag("man");
            Rec(r);  // two receivers per runner: the collider and this one
            runners.emplace_back(r);
        }
        crowd->MovePosition({0, 0, 0});
        Step();
        EXPECT_EQ(obstacleRec->enters, 4);  // three runners and the crowd's trigger
        int runnerEnters = 0;
        // Every runner is named "man", so this prefix matches an enter received by a runner, not
        // the obstacle's lines, which merely end in that name.
        for (const std::string& line : events)
            if (line.rfind("man enter", 0) == 0) ++runnerEnters;
        EXPECT_EQ(runnerEnters, 0);  // each was knocked out before its own side was served
        Step(3);
        for (auto& r : runners) EXPECT_FALSE(r);
        EXPECT_EQ(obstacleRec->exits, 0);
        // Clears the scene for the second round, so its counts start from nothing. The step lets
        // the deferred destruction take place.
        Destroy(obstacle);
        Destroy(&crowd->gameObject());
        Step();
    }
}

TEST_F(PhysicsTest, ComponentThatDisablesItsColliderStopsTheRestOfThatDelivery) {
    GameObject* gate = Box("gate", {0, 0, 0}, {1, 1, 1}, true);  // registered first: served first
    Rigidbody* crowd = Body("crowd", {0, 0, 0});
    Recorder* first = Rec(gate);
    Recorder* second = Rec(gate);
    Recorder* crowdRec = Rec(&crowd->gameObject());
    // Switching off the collider ends the pair itself, so both the second Recorder on the gate and
    // the whole crowd side are skipped.
    first->onEnter = [&](Collider&) { gate->GetComponent<BoxCollider>()->SetEnabled(false); };
    // The second step shows that the dropped pair does not come back and sends no late exit.
    Step(2);
    EXPECT_EQ(first->enters, 1);
    EXPECT_EQ(second->enters, 0);
    EXPECT_EQ(crowdRec->enters, 0);
    EXPECT_EQ(crowdRec->exits, 0);
}

TEST_F(PhysicsTest, ComponentDestroyedByAnEarlierReceiverGetsNothing) {
    GameObject* gate = Box("gate", {0, 0, 0}, {1, 1, 1}, true);
    Rigidbody* crowd = Body("crowd", {0, 0, 0});
    Recorder* first = Rec(gate);
    Recorder* second = Rec(gate);
    Recorder* crowdRec = Rec(&crowd->gameObject());
    // Just one receiver goes away here and the collider stays, so the delivery carries on to the
    // crowd, unlike when the collider is disabled.
    first->onEnter = [&](Collider&) { Destroy(second); };
    Step();
    EXPECT_EQ(first->enters, 1);
    EXPECT_EQ(crowdRec->enters, 1);  // the overlap itself goes on
    // Both Recorders on the gate would write the same line, so a single "gate enter crowd" proves
    // that the second was skipped. Its counter is not read because the component has been
    // destroyed.
    EXPECT_EQ(events, (std::vector<std::string>{"gate enter crowd", "crowd enter gate"}));
}

TEST_F(PhysicsTest, ThrowingCallbackIsLoggedAndTheOthersStillHearTheEvent) {
    Body("crowd", {0, 0, 0});
    GameObject* gate = Box("gate", {0, 0, 0}, {1, 1, 1}, true);
    Recorder* first = Rec(gate);
    Recorder* second = Rec(gate);
    // An exception must be caught around each receiver; one that escaped would cut off the second
    // Recorder and the rest of the step.
    first->onEnter = [](Collider&) { throw std::runtime_error("boom"); };
    Step();
    EXPECT_EQ(second->enters, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Recorder.OnTriggerEnter: boom"));
}

// [SECTION] Shapes

TEST_F(PhysicsTest, NegativeSizeIsClampedWithOneWarningAndAZeroSizeColliderMeetsNothing) {
    // A radius of 2 covers the origin, where both test shapes sit, so either of them would pair if
    // it still had volume.
    Body("crowd", {0, 0, 0}, 2.0f);
    // Set before creation, as a scene file would.
    GameObject* box = GameObject::Create("box");
    box->SetActive(false);
    auto* bc = box->AddComponent<BoxCollider>();
    bc->size = {-1, 2, 2};
    Recorder* boxRec = Rec(box);
    box->SetActive(true);
    // No step has run yet, so activation did the clamping. Only the negative axis is changed: (-1,
    // 2, 2) becomes (0, 2, 2).
    EXPECT_EQ(bc->size, Vec3(0, 2, 2));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "BoxCollider on \"box\": negative size"));

    // Set after creation: clamped at the next step.
    GameObject* ball = Sphere("ball", {0, 0, 0}, 1.0f, true);
    ball->GetComponent<SphereCollider>()->radius = -3;
    Recorder* ballRec = Rec(ball);
    // Three steps give a repeated warning the chance to appear. The clamped value is written back
    // to the field, so later steps find 0 and stay quiet, and the total is two, one per shape.
    Step(3);
    EXPECT_EQ(ball->GetComponent<SphereCollider>()->radius, 0.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SphereCollider on \"ball\": negative radius"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_EQ(boxRec->enters, 0);
    EXPECT_EQ(ballRec->enters, 0);
    EXPECT_EQ(world().overlapCount(), 0u);
}

struct BoundsCase {
    const char* name;
    // Applied to the parent, so it stretches both the child's offset of 1 along X and the shape
    // itself.
    Vec3 parentScale;
    Vec3 euler;
    Vec3 center;
    bool sphere;
    Vec3 size;  // box size, or radius in x
    Vec3 min, max;
};

void PrintTo(const BoundsCase& c, std::ostream* os) {
    *os << c.name;
}

class BoundsTest : public PhysicsTest, public ::testing::WithParamInterface<BoundsCase> {};

// Places the shape at local x = 1 under a parent at x = 10, compares its bounds with the expected
// corners, and then uses a tiny sphere to check that the stepped world places the shape in the
// same spot.
TEST_P(BoundsTest, WorldShapeFollowsPositionRotationAndLossyScale) {
    const BoundsCase& bc = GetParam();
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetLocalScale(bc.parentScale);
    parent->transform().SetPosition({10, 0, 0});
    GameObject* go = GameObject::Create("shape", &parent->transform());
    go->transform().SetLocalPosition({1, 0, 0});
    go->transform().SetLocalEulerAngles(bc.euler);
    Collider* c;
    if (bc.sphere) {
        auto* s = go->AddComponent<SphereCollider>();
        s->radius = bc.size.x;
        c = s;
    } else {
        auto* b = go->AddComponent<BoxCollider>();
        b->size = bc.size;
        c = b;
    }
    // The centre is in the object's own space, so rotation and scale act on it as well.
    c->center = bc.center;
    // Read before any step, so the bounds must come from the current transform and fields.
    Bounds b = c->bounds();
    auto near = [](Vec3 got, Vec3 want) {
        return std::fabs(got.x - want.x) < 1e-4f && std::fabs(got.y - want.y) < 1e-4f &&
               std::fabs(got.z - want.z) < 1e-4f;
    };
    auto text = [](Vec3 v) {
        return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
               ")";
    };
    EXPECT_TRUE(near(b.min(), bc.min)) << text(b.min());
    EXPECT_TRUE(near(b.max(), bc.max)) << text(b.max());
    // The stepped shape agrees: a tiny probe just inside the top and the side pairs with it,
    // one just outside does not.
    auto* probe = Body("probe", b.center + Vec3{0, b.extents.y - 0.01f, 0}, 0.001f);
    Step();
    EXPECT_EQ(world().overlapCount(), 1u);
    // The probe's radius is 0.001, so 0.01 beyond the surface leaves a gap of 0.009. The probes
    // sit on axes through the centre, where a sphere and the turned boxes reach their bounds too,
    // not just an unturned box.
    probe->MovePosition(b.center + Vec3{0, b.extents.y + 0.01f, 0});
    Step();
    EXPECT_EQ(world().overlapCount(), 0u);
    probe->MovePosition(b.center + Vec3{b.extents.x - 0.01f, 0, 0});
    Step();
    EXPECT_EQ(world().overlapCount(), 1u);
    probe->MovePosition(b.center + Vec3{b.extents.x + 0.01f, 0, 0});
    Step();
    EXPECT_EQ(world().overlapCount(), 0u);
}

// ScaledParent shows the sums: the centre is 10 + 2 * 1 = 12 and the half width 0.5 * 2 = 1, so x
// runs from 11 to 13. At 45 degrees a unit box reaches 0.5 * (0.70711 + 0.70711) = 0.70711 along X
// and Z. A sphere stays round and takes the largest scale, so 0.5 under (1, 3, 2) becomes 1.5.
INSTANTIATE_TEST_SUITE_P(Shapes, BoundsTest,
                         ::testing::Values(BoundsCase{"PlainBox",
                                                      {1, 1, 1},
                                                      {0, 0, 0},
                                                      {0, 0, 0},
                                                      false,
                                                      {2, 4, 6},
                                                      {10, -2, -3},
                                                      {12, 2, 3}},
                                           BoundsCase{"CentreOffset",
                                                      {1, 1, 1},
                                                      {0, 0, 0},
                                                      {0, 1, 0},
                                                      false,
                                                      {2, 2, 2},
                                                      {10, 0, -1},
                                                      {12, 2, 1}},
                                           BoundsCase{"ScaledParent",
                                                      {2, 1, 1},
                                                      {0, 0, 0},
                                                      {0, 0, 0},
                                                      false,
                                                      {1, 1, 1},
                                                      {11, -0.5f, -0.5f},
                                                      {13, 0.5f, 0.5f}},
                                           BoundsCase{"BoxTurnedAboutY",
                                                      {1, 1, 1},
                                                      {0, 90, 0},
                                                      {0, 0, 0},
                                                      false,
                                                      {4, 1, 1},
                                                      {10.5f, -0.5f, -2},
                                                      {11.5f, 0.5f, 2}},
                                           BoundsCase{"BoxTurned45",
                                                      {1, 1, 1},
                                                      {0, 45, 0},
                                                      {0, 0, 0},
                                                      false,
                                                      {1, 1, 1},
                                                      {11 - 0.70711f, -0.5f, -0.70711f},
                                                      {11 + 0.70711f, 0.5f, 0.70711f}},
                                           BoundsCase{"SphereTakesTheLargestScale",
                                                      {1, 3, 2},
                                                      {0, 0, 0},
                                                      {0, 0, 0},
                                                      true,
                                                      {0.5f, 0, 0},
                                                      {9.5f, -1.5f, -1.5f},
                                                      {12.5f, 1.5f, 1.5f}},
                                           BoundsCase{"SphereCentreTurnsWithTheObject",
                                                      {1, 1, 1},
                                                      {0, 90, 0},
                                                      {0, 0, 1},
                                                      true,
                                                      {0.5f, 0, 0},
                                                      {11.5f, -0.5f, -0.5f},
                                                      {12.5f, 0.5f, 0.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shortcut for boxes that only move must give the very bits of the full form, or pairs
// on a boundary would change.
TEST(ShapeTest, PlainBoxIsTheFullFormWithUnitScaleAndNoTurnBitForBit) {
    const float nan = std::nanf("");
    // Ordinary numbers are joined by a zero size, very small and very large values, a negative
    // zero and NaN, where a shortened calculation is most likely to give different bits.
    const std::vector<std::pair<Vec3, Vec3>> cases = {
        {{0.5f, 0.9f, 0.5f}, {1.25f, 0.6f, 160.3f}},
        {{0, 1, 1}, {0, 0, 0}},
        {{1e-30f, 3e30f, 0.1f}, {-0.0f, -7.77f, 1e7f}},
        {{nan, 1, 1}, {2, nan, 0}},
    };
    // Compares raw bits because float equality would take -0 and 0 as the same and would call a
    // NaN different from itself.
    auto bits = [](Vec3 v) {
        uint32_t b[3];
        std::memcpy(b, &v, sizeof b);
        return std::vector<uint32_t>(b, b + 3);
    };
    for (const auto& [size, point] : cases) {
        physics_detail::WorldShape full, plain;
        physics_detail::MakeWorldShape(false, size, point, Quat::Identity(), {1, 1, 1}, full);
        physics_detail::MakePlainBox(size, point, plain);
        EXPECT_EQ(bits(plain.min), bits(full.min));
        EXPECT_EQ(bits(plain.max), bits(full.max));
        EXPECT_EQ(bits(plain.center), bits(full.center));
        EXPECT_EQ(plain.radius, full.radius);
        EXPECT_EQ(plain.sphere, full.sphere);
        EXPECT_EQ(plain.solidVolume, full.solidVolume);
    }
}

// [SECTION] Registration and copies

TEST_F(PhysicsTest, RegisteredTypesAndCopiesKeepTheirSceneFields) {
    RegisterPhysicsComponents();
    for (const char* name : {"BoxCollider", "SphereCollider", "Rigidbody"})
        EXPECT_TRUE(ComponentRegistry::Has(name)) << name;

    // The template stands at z = 50, out of the crowd's reach, so the single enter below has to
    // come from the copy at the origin.
    GameObject* templ = Box("gate", {0, 0, 50}, {3, 2, 0.5f}, true);
    templ->GetComponent<BoxCollider>()->center = {0, 1, 0};
    Recorder* crowdRec = Rec(&Body("crowd", {0, 1, 0})->gameObject());
    GameObject* copy = Instantiate(*templ, {0, 0, 0}, Quat::Identity());
    auto* c = copy->GetComponent<BoxCollider>();
    EXPECT_TRUE(c->isTrigger);
    EXPECT_EQ(c->size, Vec3(3, 2, 0.5f));
    EXPECT_EQ(c->center, Vec3(0, 1, 0));
    Step();
    EXPECT_EQ(crowdRec->enters, 1);
    // The template, its copy and the crowd's sphere.
    EXPECT_EQ(world().colliderCount(), 3u);
}

// [SECTION] The broadphase against a brute-force reference

TEST_F(PhysicsTest, SweepFindsExactlyThePairsABruteForceCheckFinds) {
    // Three bodies of many colliders and a row of statics, shuffled every step (small moves,
    // teleports, colliders switched off and on, children moved, newcomers); the pairs the world
    // reports must match an all-pairs check of the same shapes.
    struct {
        // A fixed seed gives the same scenes on every run with a given standard library, so a
        // failing step can be reproduced.
        std::mt19937 g{7};
        float Range(float a, float b) { return std::uniform_real_distribution<float>(a, b)(g); }
        // The upper bound is excluded, unlike in the standard distribution: Range(0, 3) gives 0, 1
        // or 2. The range must not be empty, so a has to be less than b.
        int Range(int a, int b) { return std::uniform_int_distribution<int>(a, b - 1)(g); }
    } rng;
    // The owning body is noted by hand, null for a static, so the reference check does not depend
    // on how the colliders find their body.
    struct Item {
        Collider* c;
        Rigidbody* body;
    };
    std::vector<Item> items;
    std::vector<Rigidbody*> bodies;
    // The body passed in must be the one the collider will find above its parent, or null if there
    // is none; otherwise the reference check would apply the wrong pairing rule. About two shapes
    // in three are triggers.
    auto addShape = [&](const std::string& name, Transform* parent, Vec3 pos, Rigidbody* body) {
        bool sphere = rng.Range(0, 2) == 0;
        bool trigger = rng.Range(0, 3) != 0;
        GameObject* go =
            sphere ? Sphere(name, pos, rng.Range(0.1f, 0.8f), trigger, parent)
                   : Box(name, pos,
                         {rng.Range(0.2f, 2.0f), rng.Range(0.2f, 2.0f), rng.Range(0.2f, 3.0f)},
                         trigger, parent);
        items.push_back({go->GetComponent<Collider>(), body});
    };
    for (int b = 0; b < 3; ++b) {
        GameObject* root = GameObject::Create("body" + std::to_string(b));
        root->transform().SetPosition({rng.Range(-3.0f, 3.0f), 0, rng.Range(0.0f, 40.0f)});
        auto* rb = root->AddComponent<Rigidbody>();
        bodies.push_back(rb);
        for (int i = 0; i < 30; ++i)
            addShape(
                "part", &root->transform(),
                root->transform().position() +
                    Vec3{rng.Range(-2.0f, 2.0f), rng.Range(-1.0f, 1.0f), rng.Range(-3.0f, 3.0f)},
                rb);
    }
    for (int i = 0; i < 40; ++i)
        addShape("static", nullptr,
                 {rng.Range(-4.0f, 4.0f), rng.Range(-1.0f, 1.0f), rng.Range(0.0f, 40.0f)}, nullptr);

    // Rebuilds a shape from the collider's public bounds instead of the world's stored copy. A
    // sphere's bounds are a cube, so half its width is the radius. Every size here is at least
    // 0.1, so solidVolume can be set to true for all of them.
    auto shapeOf = [](const Collider& c) {
        physics_detail::WorldShape s;
        Bounds b = c.bounds();
        s.min = b.min();
        s.max = b.max();
        s.solidVolume = true;
        if (dynamic_cast<const SphereCollider*>(&c)) {
            s.sphere = true;
            s.center = c.transform().TransformPoint(c.center);
            s.radius = b.extents.x;
        }
        return s;
    };
    // Runs after the step and reads the current transforms. That matches what the step saw,
    // because the bodies are kinematic and contacts do not push them afterwards.
    auto bruteForce = [&] {
        size_t n = 0;
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j) {
                const Item &a = items[i], &b = items[j];
                if (!a.c->isActiveAndEnabled() || !b.c->isActiveAndEnabled()) continue;
                if (a.body == b.body) continue;  // same body, or both static
                physics_detail::WorldShape sa = shapeOf(*a.c), sb = shapeOf(*b.c);
                // Strict comparisons, so shapes whose z ranges merely touch still go on to
                // Overlaps().
                if (sa.min.z > sb.max.z || sb.min.z > sa.max.z) continue;
                if (physics_detail::Overlaps(sa, sb)) ++n;
            }
        return n;
    };

    for (int step = 0; step < 300; ++step) {
        for (Rigidbody* rb : bodies) {
            Vec3 p = rb->position();
            // About one move in 40 is a jump, which upsets any order along Z kept from the step
            // before. The others are small and drift forward by 0.15 on average.
            if (rng.Range(0, 40) == 0)
                p.z = rng.Range(0.0f, 40.0f);  // teleport
            else
                p.z += rng.Range(-0.5f, 0.8f);
            // Wraps a body back to the start, and the clamp below limits x to the range of the
            // statics, so the bodies keep meeting them.
            if (p.z > 45) p.z = 0;
            p.x = Clamp(p.x + rng.Range(-0.3f, 0.3f), -4, 4);
            rb->MovePosition(p);
        }
        for (int k = 0; k < 5; ++k) {
            Item& it = items[static_cast<size_t>(rng.Range(0, static_cast<int>(items.size())))];
            // A static drawn for a move gets its trigger flag flipped instead, so statics stay
            // where they are. The flip changes the kind of a pair but must not change the number
            // of pairs, which is why the reference check ignores it.
            int what = rng.Range(0, 3);
            if (what == 0)
                it.c->SetEnabled(!it.c->enabled());
            else if (what == 1 && it.body)
                it.c->transform().Translate({0, 0, rng.Range(-1.0f, 1.0f)}, Space::World);
            else
                it.c->isTrigger = !it.c->isTrigger;
        }
        // Happens at steps 25, 75 and so on up to 275, six times in all. The newcomer is a child
        // of the first body, so it takes part in that body's pending move.
        if (step % 50 == 25)
            addShape("late", &bodies[0]->transform(), bodies[0]->position(), bodies[0]);
        Step();
        // Compares the number of pairs, not which pairs they are. It stops at the first mismatch,
        // because later steps build on the same state and would mostly repeat the failure.
        ASSERT_EQ(world().overlapCount(), bruteForce()) << "step " << step;
    }
}

}  // namespace
}  // namespace crowdrun
