/*
 * Checks how positions, rotations and scales convert between local and world space through a
 * parent, how Euler angles read back, and how siblings are ordered. The hierarchy tests each
 * construct their own Engine before creating objects, so no object carries over from one to the
 * next. Expected values are worked out by hand and compared with a tolerance.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace crowdrun {
namespace {

// Compares each component on its own, since the sine and cosine of 90 degrees are not exact in
// floats.
void ExpectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Transform, WorldAndLocalThroughARotatedScaledParent) {
    Engine engine;
    auto* parent = GameObject::Create("p");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("c", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 1});
    // Yaw 90 turns +Z into +X; scale 2 doubles the offset.
    ExpectVec(child->transform().position(), {12, 0, 0});
    // The way back: minus the parent's position this is (0, 0, -4), undoing the yaw gives (4, 0,
    // 0), and halving for the scale gives (2, 0, 0).
    child->transform().SetPosition({10, 0, -4});
    ExpectVec(child->transform().localPosition(), {2, 0, 0});
    ExpectVec(child->transform().lossyScale(), {2, 2, 2});
}

TEST(Transform, SetParentKeepsWorldPositionByDefault) {
    Engine engine;
    auto* a = GameObject::Create("a");
    a->transform().SetPosition({5, 0, 5});
    auto* b = GameObject::Create("b");
    b->transform().SetPosition({1, 2, 3});
    // The world position stays, so the local one becomes (1-5, 2-0, 3-5) = (-4, 2, -2). Passing
    // false below keeps those local numbers instead, and without a parent they become the world
    // position.
    b->transform().SetParent(&a->transform());
    ExpectVec(b->transform().position(), {1, 2, 3});
    ExpectVec(b->transform().localPosition(), {-4, 2, -2});
    b->transform().SetParent(nullptr, false);
    ExpectVec(b->transform().position(), {-4, 2, -2});
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 2);
}

TEST(Transform, TranslateAndRotateAlongLocalAxes) {
    Engine engine;
    auto* o = GameObject::Create("o");
    o->transform().Rotate({0, 90, 0});
    o->transform().Translate({0, 0, 1});
    ExpectVec(o->transform().position(), {1, 0, 0});
    o->transform().Translate({0, 0, 1}, Space::World);
    ExpectVec(o->transform().position(), {1, 0, 1});
}

TEST(Transform, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vec3 in, out;
    };
    for (const Case& c : {Case{{0, -90, 0}, {0, 270, 0}}, Case{{90, 0, 0}, {90, 0, 0}},
                          Case{{0, 0, -95}, {0, 0, 265}}, Case{{10, 20, 30}, {10, 20, 30}},
                          Case{{0, 360, 0}, {0, 0, 0}}}) {
        Vec3 e = Quat::Euler(c.in).EulerAngles();
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        // Compares rotations, not angles, because at a pitch of 90 degrees different triples
        // describe the same rotation.
        EXPECT_TRUE(ApproxRotation(Quat::Euler(e), Quat::Euler(c.out), 0.05f))
            << c.in.x << "," << c.in.y << "," << c.in.z;
    }
}

TEST(Transform, ChildByIndexAndSiblingOrder) {
    Engine engine;
    auto* p = GameObject::Create("p");
    std::vector<GameObject*> kids;
    for (int i = 0; i < 5; ++i)
        kids.push_back(GameObject::Create("k" + std::to_string(i), &p->transform()));
    EXPECT_EQ(&p->transform().GetChild(3)->gameObject(), kids[3]);
    EXPECT_EQ(p->transform().GetChild(9), nullptr);
    // Moving the last child to the front shifts the others back by one: k4, k0, k1, k2, k3.
    kids[4]->transform().SetSiblingIndex(0);
    EXPECT_EQ(&p->transform().GetChild(0)->gameObject(), kids[4]);
    EXPECT_EQ(kids[0]->transform().GetSiblingIndex(), 1);
    EXPECT_EQ(kids[0]->transform().Path(), "/p/k0");
}

}  // namespace
}  // namespace crowdrun
