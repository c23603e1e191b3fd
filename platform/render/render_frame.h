#pragma once
// What one frame shows, in a form a backend can draw without knowing any game code.
//
// Draw items come grouped in instance batches: one batch per (mesh, material, skinned)
// with the items of that batch contiguous in `items`, so a backend can draw each batch
// with one instanced draw call and the call count stays flat however big the crowd is.
// Opaque and unlit batches come first, in the order they were first met; transparent
// batches follow, and the items in each transparent batch are sorted far to near.
//
// A renderer with several materials draws its whole mesh once per material (meshes have
// no sub-meshes). A renderer without any material draws with `fallbackMaterial`, so the
// mistake shows on screen.
//
// Skinned batches animate: the backend poses each vertex with
// mesh->BonePose(boneIndices[v], item.animationPhase) before the world matrix.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/mat4.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace crowdrun {

struct CameraData {
    bool valid = false;  // false when the scene has no enabled camera: clear and draw nothing
    Mat4 view;           // world to view (OpenGL view space, looking down -Z)
    Mat4 projection;     // view to clip
    Mat4 viewProjection;
    Vec3 position;
    Vec3 forward;
    Color backgroundColor = Color::Black();
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
};

struct LightData {
    Vec3 direction;  // where the light travels, unit length (the light's forward)
    Color color = Color::White();
    float intensity = 1;
};

struct DrawItem {
    Mat4 world;
    float animationPhase = 0;  // run-cycle phase in cycles, [0, 1)
    Color tint;                // the renderer's tint, multiplied into the material's colour
};

struct InstanceBatch {
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Material> material;
    bool skinned = false;  // pose with the mesh's bones and each item's phase
    uint32_t firstItem = 0;
    uint32_t itemCount = 0;
};

struct RenderFrame {
    uint64_t frameNumber = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    CameraData camera;
    std::vector<LightData> lights;
    Color ambientLight{0.4f, 0.4f, 0.45f, 1};
    std::vector<DrawItem> items;
    std::vector<InstanceBatch> batches;
    std::shared_ptr<const Material> fallbackMaterial;
};

}  // namespace crowdrun
