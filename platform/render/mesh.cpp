/*
 * Fills in what a mesh derives from its vertex streams (bounds, normals, validity, bone poses) and
 * generates the built-in meshes. MakeBuiltInMesh picks a generator by name; the generator creates
 * a Mesh, drives a MeshBuilder over it and passes it to Finish. In the builder, shapes call
 * Vertex, which appends to the four per-vertex streams together, then Triangle or QuadFace with
 * the returned indices. Triangle works out the winding from the stored normals, so the vertices of
 * a triangle must be added before it.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace crowdrun {

// An empty mesh gets a zero box. Otherwise the box starts from the first vertex rather than from
// zero: a mesh spanning x = 5 to 6 would else report a minimum of 0. Bones are ignored, so for a
// figure this is the box of the unposed shape, and a swinging limb can reach outside it.
void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        boundsMin_ = boundsMax_ = {};
        return;
    }
    boundsMin_ = boundsMax_ = positions[0];
    for (const Vec3& p : positions) {
        boundsMin_ = {std::min(boundsMin_.x, p.x), std::min(boundsMin_.y, p.y),
                      std::min(boundsMin_.z, p.z)};
        boundsMax_ = {std::max(boundsMax_.x, p.x), std::max(boundsMax_.y, p.y),
                      std::max(boundsMax_.z, p.z)};
    }
}

// Replaces the existing normals. The length of a cross product is twice the triangle's area, so
// adding the raw products weights each face by its size; only the sums are scaled to unit length.
// Vertices shared between triangles come out smooth, while duplicated ones keep separate normals.
void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3{});
    // Testing t + 2 leaves out an incomplete last triple and avoids unsigned wrap-around on an
    // empty list: with 7 indices, t takes 0 and 3 and stops at 6.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // May run on a mesh that has not been through Validate, so a triangle with a bad index is
        // skipped instead of read out of bounds.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Front faces wind so that this cross product points inwards; see the header.
        Vec3 n = -Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) n = n.Normalized();
}

// Stops at the first problem, and leaves `error` untouched on success. Normals are required,
// whereas uvs and bone indices may be absent altogether but not partly filled.
bool Mesh::Validate(std::string& error) const {
    if (normals.size() != positions.size()) {
        error = "normals do not match the vertex count";
        return false;
    }
    if (!uvs.empty() && uvs.size() != positions.size()) {
        error = "uvs do not match the vertex count";
        return false;
    }
    if (!boneIndices.empty() && boneIndices.size() != positions.size()) {
        error = "bone indices do not match the vertex count";
        return false;
    }
    if (indices.size() % 3 != 0) {
        error = "index count is not a multiple of 3";
        return false;
    }
    for (uint32_t i : indices) {
        if (i >= positions.size()) {
            error = "index " + std::to_string(i) + " is out of range";
            return false;
        }
    }
    // With an empty bone list even index 0 fails here, which is why Finish clears the indices of
    // rigid meshes.
    for (uint8_t b : boneIndices) {
        if (b >= bones.size()) {
            error = "bone index " + std::to_string(b) + " is out of range";
            return false;
        }
    }
    return true;
}

// To be called after editing the public vectors. It refreshes the bounds but not the normals; call
// RecalculateNormals first if the shape changed.
void Mesh::MarkChanged() {
    RecalculateBounds();
    ++version_;
}

// An unknown bone or one that doesn't swing stays at rest. For a swing of 35 degrees and no
// offset, phase 0 gives 0, phase 0.25 gives 35 and phase 0.75 gives -35; an offset of 0.5 flips
// the sign.
Mat4 Mesh::BonePose(size_t bone, float phase) const {
    if (bone >= bones.size()) return Mat4::Identity();
    const MeshBone& b = bones[bone];
    if (b.swingDegrees == 0) return Mat4::Identity();
    float angle = b.swingDegrees * std::sin(2 * kPi * (phase + b.phaseOffset));
    // Read right to left: the pivot moves to the origin, the rotation happens there, and the pivot
    // moves back. Without the two translations the limb would turn about the mesh origin instead
    // of its joint.
    return Mat4::Translate(b.pivot) * Mat4::Rotate(Quat::AngleAxis(angle, b.axis)) *
           Mat4::Translate(-b.pivot);
}

namespace {

// Appends primitives, each placed by a matrix and owned by one bone.
class MeshBuilder {
public:
    explicit MeshBuilder(Mesh& mesh) : mesh_(mesh) {}

    // Applies to the vertices added from now on, not to earlier ones. `m` must be invertible:
    // normals go through the inverse transpose, which keeps them perpendicular to the surface
    // under uneven scale, such as the runner's flattened body.
    void Place(const Mat4& m, uint8_t bone) {
        place_ = m;
        normalMatrix_ = m.Inverse().Transposed();
        bone_ = bone;
    }

    // Appends one entry to every stream, so they stay the same length, and returns the new
    // vertex's index.
    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        mesh_.positions.push_back(place_.MultiplyPoint3x4(p));
        mesh_.normals.push_back(normalMatrix_.MultiplyVector(n).Normalized());
        mesh_.uvs.push_back(uv);
        mesh_.boneIndices.push_back(bone_);
        return static_cast<uint32_t>(mesh_.positions.size() - 1);
    }

    // Orders the triangle so that it faces the way its vertex normals point.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        // Works on placed positions and normals, so the test also holds for a placement that
        // mirrors. For (0,0,0), (1,0,0), (0,1,0) with normals along +Z, the cross product is +Z
        // and the dot product is positive, so b and c are swapped.
        const auto& p = mesh_.positions;
        const auto& n = mesh_.normals;
        Vec3 facing = n[a] + n[b] + n[c];
        if (Dot(Cross(p[b] - p[a], p[c] - p[a]), facing) > 0) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // Splits along the a-c diagonal. The corners must follow the outline, in either direction,
    // since Triangle settles the winding.
    void QuadFace(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // Uses 24 vertices, not 8: each corner is repeated for the three faces that meet there, as
    // each face needs its own flat normal and uvs.
    void Box() {
        struct Face {
            Vec3 n, u, v;
        };
        const Face faces[] = {
            {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
            {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
        for (const Face& f : faces) {
            // The face centre; u and v are the directions in which the texture runs. For the +X
            // face it is (0.5, 0, 0), and i0 lands at (0.5, -0.5, -0.5).
            Vec3 c = f.n * 0.5f;
            uint32_t i0 = Vertex(c - f.u * 0.5f - f.v * 0.5f, f.n, {0, 0});
            uint32_t i1 = Vertex(c + f.u * 0.5f - f.v * 0.5f, f.n, {1, 0});
            uint32_t i2 = Vertex(c + f.u * 0.5f + f.v * 0.5f, f.n, {1, 1});
            uint32_t i3 = Vertex(c - f.u * 0.5f + f.v * 0.5f, f.n, {0, 1});
            QuadFace(i0, i1, i2, i3);
        }
    }

    // Radius 0.5, from y = -1 to y = 1.
    void Cylinder(int segments) {
        std::vector<uint32_t> bottom, top;
        // The last column repeats the first position with u = 1 instead of 0; sharing one vertex
        // would squeeze the whole texture backwards into the last segment.
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            Vec3 radial{std::cos(a), 0, std::sin(a)};
            float u = static_cast<float>(i) / static_cast<float>(segments);
            bottom.push_back(Vertex(radial * 0.5f + Vec3{0, -1, 0}, radial, {u, 0}));
            top.push_back(Vertex(radial * 0.5f + Vec3{0, 1, 0}, radial, {u, 1}));
        }
        for (int i = 0; i < segments; ++i) QuadFace(bottom[i], bottom[i + 1], top[i + 1], top[i]);
        // The caps add their own rim vertices, because their normals point along the axis and not
        // outwards.
        Cap(segments, 1, 1);
        Cap(segments, -1, -1);
    }

    // A disc of radius 0.5 at height y, facing +Y (side 1) or -Y (side -1).
    void Cap(int segments, float side, float y) {
        Vec3 n{0, side, 0};
        uint32_t centre = Vertex({0, y, 0}, n, {0.5f, 0.5f});
        std::vector<uint32_t> ring;
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            float c = std::cos(a), s = std::sin(a);
            ring.push_back(Vertex({c * 0.5f, y, s * 0.5f}, n, {0.5f + c * 0.5f, 0.5f + s * 0.5f}));
        }
        for (int i = 0; i < segments; ++i) Triangle(centre, ring[i], ring[i + 1]);
    }

    // Rows run from the top pole (j = 0) to the bottom one, with longitude + 1 vertices in each,
    // the poles included, so that the seam and the poles keep their own uvs.
    void Sphere(int longitude, int latitude) {
        std::vector<uint32_t> grid;
        for (int j = 0; j <= latitude; ++j) {
            float theta = kPi * static_cast<float>(j) / static_cast<float>(latitude);
            for (int i = 0; i <= longitude; ++i) {
                float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(longitude);
                Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                       std::sin(theta) * std::sin(phi)};
                grid.push_back(Vertex(n * 0.5f, n,
                                      {static_cast<float>(i) / static_cast<float>(longitude),
                                       1 - static_cast<float>(j) / static_cast<float>(latitude)}));
            }
        }
        auto at = [&](int j, int i) { return grid[j * (longitude + 1) + i]; };
        for (int j = 0; j < latitude; ++j) {
            for (int i = 0; i < longitude; ++i) {
                // The pole rows would give zero-area triangles.
                if (j != 0) Triangle(at(j, i), at(j, i + 1), at(j + 1, i + 1));
                // In the last row both lower corners are the bottom pole, so this triangle is left
                // out; in the first row the other one is.
                if (j != latitude - 1) Triangle(at(j, i), at(j + 1, i + 1), at(j + 1, i));
            }
        }
    }

    // `size` is the full side length, whatever the cell count: 10 cells give 11 x 11 = 121
    // vertices and 200 triangles.
    void Plane(int cells, float size) {
        std::vector<uint32_t> grid;
        for (int j = 0; j <= cells; ++j) {
            for (int i = 0; i <= cells; ++i) {
                float u = static_cast<float>(i) / static_cast<float>(cells);
                float v = static_cast<float>(j) / static_cast<float>(cells);
                grid.push_back(
                    Vertex({(u - 0.5f) * size, 0, (v - 0.5f) * size}, {0, 1, 0}, {u, v}));
            }
        }
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
                QuadFace(grid[j * (cells + 1) + i], grid[j * (cells + 1) + i + 1],
                         grid[(j + 1) * (cells + 1) + i + 1], grid[(j + 1) * (cells + 1) + i]);
    }

private:
    Mesh& mesh_;
    Mat4 place_;
    Mat4 normalMatrix_;
    uint8_t bone_ = 0;
};

// Last step of each generator. The builder writes a bone index for every vertex, so rigid meshes
// drop them here, and it doesn't keep the bounds up to date.
std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> mesh, bool keepBones) {
    if (!keepBones) mesh->boneIndices.clear();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

std::shared_ptr<Mesh> MakeBoxMesh() {
    auto mesh = std::make_shared<Mesh>();
    MeshBuilder(*mesh).Box();
    return Finish(mesh, false);
}

std::shared_ptr<Mesh> MakeCylinderMesh(int segments) {
    auto mesh = std::make_shared<Mesh>();
    // Fewer than 3 segments enclose no area, and 0 would divide by zero.
    MeshBuilder(*mesh).Cylinder(std::max(3, segments));
    return Finish(mesh, false);
}

std::shared_ptr<Mesh> MakeDiscMesh(int segments) {
    auto mesh = std::make_shared<Mesh>();
    MeshBuilder(*mesh).Cap(std::max(3, segments), 1, 0);
    return Finish(mesh, false);
}

std::shared_ptr<Mesh> MakePlaneMesh(int cells) {
    auto mesh = std::make_shared<Mesh>();
    MeshBuilder(*mesh).Plane(std::max(1, cells), 10);
    return Finish(mesh, false);
}

std::shared_ptr<Mesh> MakeQuadMesh() {
    auto mesh = std::make_shared<Mesh>();
    MeshBuilder b(*mesh);
    Vec3 n{0, 0, -1};
    uint32_t i0 = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    uint32_t i1 = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
    uint32_t i2 = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
    uint32_t i3 = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    b.QuadFace(i0, i1, i2, i3);
    return Finish(mesh, false);
}

std::shared_ptr<Mesh> MakeSphereMesh(int longitude, int latitude) {
    auto mesh = std::make_shared<Mesh>();
    // With a latitude of 1 both rows would be poles and every triangle would be skipped, hence at
    // least 2.
    MeshBuilder(*mesh).Sphere(std::max(3, longitude), std::max(2, latitude));
    return Finish(mesh, false);
}

std::shared_ptr<Mesh> MakeRunnerMesh() {
    auto mesh = std::make_shared<Mesh>();
    // These values are stored as bone indices, so their order must match the order of
    // `mesh->bones` below.
    enum : uint8_t { kBody, kLeftLeg, kRightLeg, kLeftArm, kRightArm };
    const float hipY = 0.44f, shoulderY = 0.74f, legX = 0.09f, armX = 0.2f;
    mesh->bones = {
        {"body", {0, 0, 0}, {1, 0, 0}, 0, 0},
        {"leftLeg", {-legX, hipY, 0}, {1, 0, 0}, 35, 0},
        {"rightLeg", {legX, hipY, 0}, {1, 0, 0}, 35, 0.5f},
        // Arms swing against the legs on their side, as in a run.
        {"leftArm", {-armX, shoulderY, 0}, {1, 0, 0}, 30, 0.5f},
        {"rightArm", {armX, shoulderY, 0}, {1, 0, 0}, 30, 0},
    };
    MeshBuilder b(*mesh);
    // Unit cylinder: radius 0.5, height 2; scale (2r, h/2, 2r) and centre it on the limb.
    auto limb = [&](Vec3 centre, float radius, float length, uint8_t bone, int segments) {
        b.Place(Mat4::TRS(centre, Quat::Identity(), {2 * radius, length / 2, 2 * radius}), bone);
        b.Cylinder(segments);
    };
    // Centre 0.21 and length 0.42 put the foot at y = 0 and the top just under the hip pivot.
    limb({-legX, 0.21f, 0}, 0.07f, 0.42f, kLeftLeg, 8);
    limb({legX, 0.21f, 0}, 0.07f, 0.42f, kRightLeg, 8);
    b.Place(Mat4::TRS({0, 0.58f, 0}, Quat::Identity(), {0.3f, 0.18f, 0.2f}), kBody);
    b.Cylinder(10);
    // Spans y = 0.42 to 0.74, so the top of the arm is exactly at the shoulder pivot.
    limb({-armX, 0.58f, 0}, 0.045f, 0.32f, kLeftArm, 6);
    limb({armX, 0.58f, 0}, 0.045f, 0.32f, kRightArm, 6);
    // A sphere of radius 0.13, whose top at y = 1 sets the figure's height.
    b.Place(Mat4::TRS({0, 0.87f, 0}, Quat::Identity(), {0.26f, 0.26f, 0.26f}), kBody);
    b.Sphere(10, 8);
    return Finish(mesh, true);
}

// Keep in step with MakeBuiltInMesh: LoadMesh lists these names when a lookup fails.
const std::vector<std::string>& BuiltInMeshNames() {
    static const std::vector<std::string> names = {"runner", "box",  "cylinder", "disc",
                                                   "plane",  "quad", "sphere"};
    return names;
}

std::shared_ptr<Mesh> MakeBuiltInMesh(const std::string& name) {
    if (name == "runner") return MakeRunnerMesh();
    if (name == "box") return MakeBoxMesh();
    if (name == "cylinder") return MakeCylinderMesh();
    if (name == "disc") return MakeDiscMesh();
    if (name == "plane") return MakePlaneMesh();
    if (name == "quad") return MakeQuadMesh();
    if (name == "sphere") return MakeSphereMesh();
    return nullptr;
}

}  // namespace crowdrun
