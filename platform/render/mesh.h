#pragma once
// Triangle meshes, and the built-in ones generated in code so the game needs no model files.
//
// Conventions a backend relies on:
//   - One vertex stream: positions, normals and uvs have one entry per vertex; indices are
//     triangles (three per triangle, 32-bit).
//   - Front faces are wound counter-clockwise as seen on screen through a Camera's matrices
//     (OpenGL's default front face), so back-face culling may stay on.
//   - uv (0, 0) is the bottom-left of a texture (its pixel row 0).
//   - A mesh with bones is a rigid-part figure: each vertex belongs to one bone
//     (boneIndices), and each bone swings about its pivot with the run cycle; see BonePose.
//
// Built-in meshes, by asset name (kind "meshes"):
//   runner    a low-poly figure about 1 unit tall, feet at y = 0, facing +Z, with bones
//   box       1 x 1 x 1, centred
//   cylinder  radius 0.5, height 2, centred, axis Y
//   disc      radius 0.5 in the XZ plane, facing +Y
//   plane     10 x 10 in the XZ plane, facing +Y, 10 x 10 cells
//   quad      1 x 1 in the XY plane, facing -Z (towards a camera looking along +Z)
//   sphere    radius 0.5, centred
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/mat4.h"
#include "platform/math/vec.h"
#include "platform/scene/asset.h"

namespace crowdrun {

// A rigid part of a figure that swings about `pivot` around `axis`: at run-cycle phase p
// (in cycles) its angle is swingDegrees * sin(2 * pi * (p + phaseOffset)).
struct MeshBone {
    std::string name;
    Vec3 pivot;
    Vec3 axis{1, 0, 0};
    float swingDegrees = 0;
    float phaseOffset = 0;
};

class Mesh : public Asset {
public:
    static constexpr const char* kAssetKind = "meshes";

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    // Empty for rigid meshes; otherwise one bone index per vertex.
    std::vector<uint8_t> boneIndices;
    std::vector<MeshBone> bones;

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
    bool HasBones() const { return !bones.empty() && boneIndices.size() == positions.size(); }

    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }
    void RecalculateBounds();
    // Area-weighted vertex normals from the triangles.
    void RecalculateNormals();
    // Checks that the streams match and every index is in range; fills `error` when not.
    bool Validate(std::string& error) const;

    // Bumped by MarkChanged(); a backend re-uploads a mesh whose version moved.
    uint64_t version() const { return version_; }
    void MarkChanged();

    // The bone's transform (in mesh space) at a run-cycle phase, in cycles.
    Mat4 BonePose(size_t bone, float phase) const;

private:
    Vec3 boundsMin_{}, boundsMax_{};
    uint64_t version_ = 1;
};

std::shared_ptr<Mesh> MakeRunnerMesh();
std::shared_ptr<Mesh> MakeBoxMesh();
std::shared_ptr<Mesh> MakeCylinderMesh(int segments = 16);
std::shared_ptr<Mesh> MakeDiscMesh(int segments = 24);
std::shared_ptr<Mesh> MakePlaneMesh(int cells = 10);
std::shared_ptr<Mesh> MakeQuadMesh();
std::shared_ptr<Mesh> MakeSphereMesh(int longitude = 16, int latitude = 12);

// The generator of a built-in mesh by asset name; null for an unknown name.
std::shared_ptr<Mesh> MakeBuiltInMesh(const std::string& name);
const std::vector<std::string>& BuiltInMeshNames();

}  // namespace crowdrun
