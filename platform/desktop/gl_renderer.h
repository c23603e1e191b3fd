#pragma once
// The OpenGL backend of the render model. Everything (scene, then the UI drawn over it by
// the desktop) goes into an off-screen target, optionally multisampled; Present() resolves
// it and copies it to the window, and Capture() reads the resolved copy, so a capture always
// sees the last finished frame whatever the window system did with its buffers.
//
// Per frame: a sky gradient from the camera's background colour, then each instance batch
// with one instanced draw call (opaque and unlit, then transparent with blending and no
// depth writes), plus one instanced draw of blob shadows per skinned batch. The call count
// depends on the number of batches, never on the number of items.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>

#include "platform/desktop/gl_resources.h"
#include "platform/desktop/gl_shader.h"
#include "platform/render/render_backend.h"

namespace crowdrun {

struct GlFrameStats {
    int drawCalls = 0;
    int batches = 0;
    int shadowCalls = 0;
    size_t items = 0;
};

class GlRenderer : public RenderBackend {
public:
    static constexpr int kMaxBones = 16;

    GlRenderer();
    ~GlRenderer() override;

    // Needs a current context. False (logged) when the shaders do not build. Samples below
    // 2 mean no multisampling; more than the driver offers are lowered to its maximum.
    bool Init(int msaaSamples = 4);
    // Drops every GPU object; needs the context still current.
    void Release();
    // The target's size in pixels (the window's drawable size).
    void SetTargetSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

    void BeginFrame() override;
    void DrawScene(const RenderFrame& frame) override;
    void EndFrame() override;
    std::shared_ptr<Texture2D> Capture() override;
    const char* Name() const override { return "opengl"; }

    // Binds the target with its full viewport, for drawing over the scene.
    void BindTarget();
    // Resolves the target and copies it to the default framebuffer of the given size.
    void Present(int drawableWidth, int drawableHeight);

    const GlFrameStats& lastStats() const { return stats_; }
    GlTextureCache& textures() { return textures_; }
    uint64_t framesDrawn() const { return framesDrawn_; }

private:
    bool CreateTargets();
    void DestroyTargets();
    void DrawSky(const RenderFrame& frame);
    void DrawBatch(const RenderFrame& frame, const InstanceBatch& batch);
    void DrawShadows(const RenderFrame& frame, const InstanceBatch& batch);
    void BindInstances(uint32_t firstItem);
    void SetFrameUniforms(const RenderFrame& frame);

    bool ready_ = false;
    int width_ = 1, height_ = 1;
    int requestedSamples_ = 4;
    int samples_ = 0;
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;  // multisampled; 0 without MSAA
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;        // resolved (drawn into without MSAA)
    bool resolved_ = true;
    // With desktop GL the two colour targets are textures, resolved and shown by two small
    // shaders of our own instead of framebuffer blits: a software driver compiles a shader for
    // each kind of blit the first time it is asked, which cost a window's start-up a tenth of
    // a second. OpenGL ES keeps renderbuffers and blits.
    bool shaderCopies_ = false;
    bool colourTextures_ = false;  // how the colour targets standing now were made
    GlProgram resolve_, present_;
    GLint resolveSamples_ = -1, presentWindow_ = -1;

    GlProgram scene_, sky_, shadow_;
    GLuint emptyVao_ = 0;
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    std::shared_ptr<Mesh> disc_;
    GlMeshCache meshes_;
    GlTextureCache textures_;
    GlFrameStats stats_;
    uint64_t framesDrawn_ = 0;
    bool warnedBones_ = false;
    bool warnedGlError_ = false;

    struct SceneUniforms {
        GLint viewProj, skinned, boneCount, bonePivot, boneAxis, uvScale, uvOffset, color, emission,
            lit, ambient, lightCount, lightDir, lightColor, cameraPos, fogColor, fog, texture;
    } su_{};
    struct SkyUniforms {
        GLint invViewProj, top, horizon, ground;
    } ky_{};
    struct ShadowUniforms {
        GLint viewProj, radius, strength;
    } sh_{};
    Color horizon_ = Color::White();
};

}  // namespace crowdrun
