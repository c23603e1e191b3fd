#pragma once
// The render model: meshes, materials, textures, renderers, cameras and lights, drawn by
// the RenderSystem through a RenderBackend (render_system.h).
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_frame.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace crowdrun {

// Registers MeshFilter, MeshRenderer, SkinnedMeshRenderer, Camera and Light by name, and
// the asset loaders of kinds "meshes" (the built-in meshes), "materials" and "textures".
// Safe to call more than once.
void RegisterRenderComponents();

}  // namespace crowdrun
