/*
 * Checks the geometry that drawing relies on: matrices, the built-in meshes, the leg poses of the
 * runner, lookup by name and stream validation. Matrix results are compared with what the
 * Transform hierarchy computes for the same points. Each built-in mesh goes through one
 * parameterised test for its streams, winding and bounds. The winding rule used throughout is that
 * the cross product of a triangle's edges points against its normals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/math/mat4.h"
#include "platform/render/render_components.h"

namespace crowdrun {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The parent matrix stands on the left, so a point passes through the child first and then the
// root. The uneven root scale over a rotated child produces shear, which a single position,
// rotation and scale could not express, so the comparison also covers that case.
TEST(Mat4, TrsChainMatchesTransformHierarchy) {
    Engine engine;
    auto* root = GameObject::Create("root");
    root->transform().SetLocalPosition({1, 2, 3});
    root->transform().SetLocalRotation(Quat::Euler(10, 70, -20));
    root->transform().SetLocalScale({2, 0.5f, 1.5f});
    auto* child = GameObject::Create("child", &root->transform());
    child->transform().SetLocalPosition({-0.5f, 4, 1});
    child->transform().SetLocalRotation(Quat::Euler(30, -45, 5));

    auto local = [](const Transform& t) {
        return Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    };
    Mat4 world = local(root->transform()) * local(child->transform());
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0.3f, -2, 5}})
        ExpectNear(world.MultiplyPoint3x4(p), child->transform().TransformPoint(p));

    Mat4 identity = world * world.Inverse();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(identity.m[i], Mat4::Identity().m[i], 1e-5f);
    // A zero scale on one axis makes the determinant zero. Inverse() then returns the identity
    // instead of dividing by zero.
    EXPECT_TRUE(Mat4::Scale({1, 0, 1}).IsSingular());
    EXPECT_EQ(Mat4::Scale({1, 0, 1}).Inverse(), Mat4::Identity());
}

// The name serves twice, as the key for MakeBuiltInMesh and as the test name suffix, so it must be
// unique and made only of characters GoogleTest accepts there.
struct MeshCase {
    const char* name;
    Vec3 boundsMin, boundsMax;
};

class BuiltInMeshes : public ::testing::TestWithParam<MeshCase> {};

// Every built-in mesh must be drawable as it is: consistent streams, unit normals and
// triangles facing the way their normals point (back-face culling would hide them otherwise).
TEST_P(BuiltInMeshes, AreConsistentAndFaceOutwards) {
    const MeshCase& c = GetParam();
    auto mesh = MakeBuiltInMesh(c.name);
    ASSERT_TRUE(mesh);
    std::string error;
    ASSERT_TRUE(mesh->Validate(error)) << error;
    ASSERT_GT(mesh->triangleCount(), 0u);
    EXPECT_EQ(mesh->indices.size() % 3, 0u);
    EXPECT_EQ(mesh->uvs.size(), mesh->vertexCount());
    for (const Vec3& n : mesh->normals) ASSERT_NEAR(n.Length(), 1.0f, 1e-4f);
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
        uint32_t a = mesh->indices[t], b = mesh->indices[t + 1], cc = mesh->indices[t + 2];
        Vec3 cross = Cross(mesh->positions[b] - mesh->positions[a],
                           mesh->positions[cc] - mesh->positions[a]);
        // The length of the cross product is twice the triangle's area, so a value near zero means
        // corners that coincide or lie on one line. Such a triangle has no usable facing, and the
        // next check would mean nothing.
        ASSERT_GT(cross.Length(), 1e-9f) << "degenerate triangle " << t / 3;
        Vec3 n = mesh->normals[a] + mesh->normals[b] + mesh->normals[cc];
        // Summing the three corner normals also works for curved meshes, where they differ. For
        // corners (0,0,0), (1,0,0), (0,1,0) the cross product is (0,0,1); with normals of (0,0,-1)
        // the dot product is -3, which is the accepted facing.
        ASSERT_LT(Dot(cross, n), 0) << "triangle " << t / 3 << " faces inwards";
    }
    // The bounds pin down size and origin: the runner stands on y = 0 and is 1 high, while the
    // cylinder is centred and 2 high.
    ExpectNear(mesh->boundsMin(), c.boundsMin, 1e-3f);
    ExpectNear(mesh->boundsMax(), c.boundsMax, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    All, BuiltInMeshes,
    ::testing::Values(MeshCase{"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      MeshCase{"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                      MeshCase{"disc", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
                      MeshCase{"plane", {-5, 0, -5}, {5, 0, 5}},
                      MeshCase{"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
                      MeshCase{"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      MeshCase{"runner", {-0.245f, 0, -0.1236f}, {0.245f, 1, 0.1236f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunnerMesh, IsASmallFigureWhoseLegsSwingInOpposition) {
    auto mesh = MakeRunnerMesh();
    EXPECT_GE(mesh->triangleCount(), 200u);
    EXPECT_LE(mesh->triangleCount(), 600u);
    ASSERT_TRUE(mesh->HasBones());
    ASSERT_EQ(mesh->bones.size(), 5u);
    ASSERT_EQ(mesh->bones[1].name, "leftLeg");
    ASSERT_EQ(mesh->bones[2].name, "rightLeg");

    // A foot point below the left hip.
    Vec3 foot{-0.09f, 0.0f, 0};
    // The leg's pivot is the point it turns about, so it must come out of any pose unmoved.
    Vec3 hip = mesh->bones[1].pivot;
    // Phase 0: legs together.
    ExpectNear(mesh->BonePose(1, 0).MultiplyPoint3x4(foot), foot);
    // Quarter cycle: the left foot swings one way along Z, the right foot the other, and the
    // hips stay put.
    Vec3 left = mesh->BonePose(1, 0.25f).MultiplyPoint3x4(foot);
    // The right foot is the left one mirrored in x. The product of the two z values is negative
    // only when the feet are on opposite sides.
    Vec3 right = mesh->BonePose(2, 0.25f).MultiplyPoint3x4({0.09f, 0, 0});
    EXPECT_GT(std::fabs(left.z), 0.1f);
    EXPECT_LT(left.z * right.z, 0);
    ExpectNear(mesh->BonePose(1, 0.25f).MultiplyPoint3x4(hip), hip);
    // An unchanged distance to the hip shows that the leg turns rigidly and is not stretched.
    EXPECT_NEAR(Distance(left, hip), Distance(foot, hip), 1e-4f);
    // The body does not swing.
    EXPECT_EQ(mesh->BonePose(0, 0.25f), Mat4::Identity());
    // An index past the five bones gives the identity, so the vertices it applies to stay where
    // they are.
    EXPECT_EQ(mesh->BonePose(99, 0.25f), Mat4::Identity());
}

TEST(MeshAssets, BuiltInsLoadByNameAndUnknownNamesFail) {
    RegisterRenderComponents();
    for (const std::string& name : BuiltInMeshNames()) {
        auto ref = AssetRef<Mesh>::Load(name);
        ASSERT_TRUE(ref) << name;
        EXPECT_EQ(ref->Name(), name);
    }
    std::string error;
    // The error names the mesh that was asked for and also mentions an existing one, which helps
    // to correct a misspelt name.
    EXPECT_EQ(AssetRegistry::Find(Mesh::kAssetKind, "dragon", &error), nullptr);
    EXPECT_NE(error.find("dragon"), std::string::npos);
    EXPECT_NE(error.find("runner"), std::string::npos);
}

TEST(Mesh, ValidateCatchesBrokenStreams) {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m.indices = {0, 1, 2};
    std::string error;
    EXPECT_TRUE(m.Validate(error));
    // With three positions the highest valid index is 2, so 3 is out of range.
    m.indices = {0, 1, 3};
    EXPECT_FALSE(m.Validate(error));
    EXPECT_NE(error.find("out of range"), std::string::npos);
    // Two indices do not make a whole triangle.
    m.indices = {0, 1};
    EXPECT_FALSE(m.Validate(error));
    // Valid indices are restored first, so the normals, now two for three positions, are the only
    // cause of the failure.
    m.indices = {0, 1, 2};
    m.normals.pop_back();
    EXPECT_FALSE(m.Validate(error));

    // Recomputed normals follow the winding convention: this triangle faces -Z.
    m.RecalculateNormals();
    // The edges give a cross product of (0,0,1), and the normal is its opposite. This call also
    // fills the normal stream that was cut short above.
    ExpectNear(m.normals[0], {0, 0, -1});
}

}  // namespace
}  // namespace crowdrun
