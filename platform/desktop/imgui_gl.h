#pragma once
// Draws Dear ImGui's draw data with the same GL loader and GLSL profiles as the scene, so the
// UI ports to OpenGL ES 3.0 with it (the prebuilt ImGui GL backend is desktop-GL only).
// ImTextureID holds a GL texture name.
#include <epoxy/gl.h>

#include <vector>

#include "platform/desktop/gl_shader.h"

struct ImDrawData;
struct ImDrawList;
struct ImFontAtlas;

namespace crowdrun {

class ImGuiGlRenderer {
public:
    ~ImGuiGlRenderer();
    // Needs a current context; false (logged) if the shaders do not build.
    bool Init();
    void Release();
    // Uploads the atlas's pixels and stores the texture in it; again after every rebuild.
    void UploadFontAtlas(ImFontAtlas& atlas);
    // Into the bound framebuffer of the given size in pixels; returns the draw calls made.
    int Render(const ImDrawData* data, int framebufferWidth, int framebufferHeight);
    // One list whose vertices carry a depth each (NDC, as `depth[i]` for VtxBuffer[i]),
    // tested against the bound depth buffer without writing it: world texts over the scene.
    int RenderWithDepth(const ImDrawList& list, const std::vector<float>& depth,
                        int framebufferWidth, int framebufferHeight);

private:
    int DrawList(const ImDrawList& list, const float* depth, int fbWidth, int fbHeight,
                 float scaleX, float scaleY, float offX, float offY);

    GlProgram program_, depthProgram_;
    GLint projection_ = -1, texture_ = -1, depthProjection_ = -1, depthTexture_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, depthVbo_ = 0, font_ = 0;
};

}  // namespace crowdrun
