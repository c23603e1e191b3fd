#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/render/render_components.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public EngineTest {
protected:
    void SetUp() override {
        engine.System<RenderSystem>().SetScreenSize(200, 100);
        cam = GameObject::Create("cam")->AddComponent<Camera>();
        cam->fieldOfView = 90;
    }
    Camera* cam = nullptr;
};

TEST_F(CameraTest, WorldToScreenPointFromTheOrigin) {
    // Vertical fov 90 and aspect 2: at depth 10 the view spans x in [-20, 20], y in [-10, 10].
    struct Case {
        Vec3 world, screen;
    };
    const Case cases[] = {
        {{0, 0, 10}, {100, 50, 10}},     {{10, 0, 10}, {150, 50, 10}},
        {{0, 10, 10}, {100, 100, 10}},   {{-20, -10, 10}, {0, 0, 10}},
        {{0, 0, 2.5f}, {100, 50, 2.5f}}, {{5, 5, 5}, {150, 100, 5}},
    };
    for (const Case& c : cases) {
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
    }
}

TEST_F(CameraTest, FollowsItsTransform) {
    // At (0, 10, 0) looking straight down (+Z of the camera turned to -Y): world +X is still
    // screen right, and world +Z is screen up.
    cam->transform().SetPosition({0, 10, 0});
    cam->transform().SetEulerAngles({90, 0, 0});
    ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {100, 50, 10});
    ExpectNear(cam->WorldToScreenPoint({10, 0, 0}), {150, 50, 10});
    ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {100, 100, 10});
    // Behind the camera the depth is negative.
    EXPECT_LT(cam->WorldToScreenPoint({0, 20, 0}).z, 0);

    // A ray through a screen point meets the world point that projects there.
    Vec3 target{7, 0, -3};
    Vec3 screen = cam->WorldToScreenPoint(target);
    Ray ray = cam->ScreenPointToRay(Vec2{screen.x, screen.y});
    EXPECT_NEAR(ray.direction.Length(), 1, 1e-5f);
    EXPECT_NEAR(ray.origin.y, 10 - cam->nearClipPlane, 1e-4f);
    float t = (0 - ray.origin.y) / ray.direction.y;
    ExpectNear(ray.GetPoint(t), target);
}

TEST_F(CameraTest, OrthographicMapsTheHalfHeight) {
    cam->orthographic = true;
    cam->orthographicSize = 5;
    ExpectNear(cam->WorldToScreenPoint({10, 5, 3}), {200, 100, 3});
    ExpectNear(cam->WorldToScreenPoint({-10, -5, 7}), {0, 0, 7});
    Ray ray = cam->ScreenPointToRay(Vec3{150, 75, 0});
    ExpectNear(ray.direction, {0, 0, 1});
    ExpectNear(ray.origin, {5, 2.5f, cam->nearClipPlane});
}

// Meshes and camera matrices must agree on which side of a triangle is the front, or a
// backend with back-face culling shows nothing.
TEST_F(CameraTest, FrontFacesAreCounterClockwiseOnScreen) {
    cam->transform().SetPosition({0.3f, 0.2f, -3});
    Mat4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
    auto screenArea = [&](const Mesh& m, size_t t) {
        Vec3 a = vp.MultiplyPoint(m.positions[m.indices[t]]);
        Vec3 b = vp.MultiplyPoint(m.positions[m.indices[t + 1]]);
        Vec3 c = vp.MultiplyPoint(m.positions[m.indices[t + 2]]);
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    auto quad = MakeQuadMesh();
    for (size_t t = 0; t < quad->indices.size(); t += 3) EXPECT_GT(screenArea(*quad, t), 0);

    // A box: faces towards the camera (-Z) are front faces, the far one (+Z) is not.
    auto box = MakeBoxMesh();
    int front = 0, back = 0;
    for (size_t t = 0; t < box->indices.size(); t += 3) {
        float nz = box->normals[box->indices[t]].z;
        if (nz < -0.5f) front += screenArea(*box, t) > 0;
        if (nz > 0.5f) back += screenArea(*box, t) < 0;
    }
    EXPECT_EQ(front, 2);
    EXPECT_EQ(back, 2);
}

TEST(CameraMain, PrefersTheTaggedEnabledCamera) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    auto* first = GameObject::Create("first")->AddComponent<Camera>();
    auto* second = GameObject::Create("second")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), first);
    second->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    first->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    second->SetEnabled(true);
    EXPECT_EQ(Camera::main(), second);
}

}  // namespace
}  // namespace crowdrun
