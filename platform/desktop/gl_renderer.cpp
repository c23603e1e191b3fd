/*
 * Draws a RenderFrame with OpenGL into an off-screen target and copies that target to the window.
 * Init builds the programs and the targets; after that DrawScene lays down the sky, uploads the
 * frame's items into one instance buffer and draws batch by batch, with blob shadows slipped in
 * before the first transparent batch. Other drawing, such as the UI, may follow on the same target
 * through BindTarget until Present resolves the samples and fills the window. The flag resolved_
 * ties these steps together: binding the multisampled target clears it, resolving sets it. GL work
 * here needs the context to be current.
 */
#include "platform/desktop/gl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "platform/log/log.h"

namespace crowdrun {
namespace {

// The matrix has 16 floats, the phase 1 and the tint 4, so an item is 21 floats or 84 bytes.
// Padding or a new field stops the build here instead of shifting the attributes that
// BindInstances points into the buffer.
static_assert(std::is_standard_layout_v<DrawItem> && sizeof(DrawItem) == 21 * sizeof(float),
              "draw items go to the GPU as they are: a column-major matrix, the phase, the tint");

// Each bone swings about its pivot by a sine of the phase. With a swing of 30 degrees and phase
// 0.25, an offset of 0 gives sin(90 degrees), so +30 degrees, and an offset of 0.5 gives -30: that
// is how two legs go opposite ways. A vertex whose bone index is not below uBoneCount keeps its
// rest position. The attribute locations must agree with the kAttrib constants, and the bone
// arrays must have room for the kMaxBones entries DrawBatch uploads.
const char* kSceneVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aBone;
layout(location = 4) in vec4 iWorld0;
layout(location = 5) in vec4 iWorld1;
layout(location = 6) in vec4 iWorld2;
layout(location = 7) in vec4 iWorld3;
layout(location = 8) in float iPhase;
layout(location = 9) in vec4 iTint;
uniform mat4 uViewProj;
uniform int uSkinned;
uniform int uBoneCount;
uniform vec4 uBonePivot[16];  // xyz pivot, w swing in degrees
uniform vec4 uBoneAxis[16];   // xyz unit axis, w phase offset in cycles
uniform vec2 uUvScale;
uniform vec2 uUvOffset;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec4 vTint;

vec3 Swing(vec3 v, vec3 k, float c, float s) { return v * c + cross(k, v) * s + k * dot(k, v) * (1.0 - c); }

void main() {
    vec3 p = aPos;
    vec3 n = aNormal;
    int b = int(aBone + 0.5);
    if (uSkinned != 0 && b < uBoneCount) {
        float a = radians(uBonePivot[b].w) * sin(6.28318530718 * (iPhase + uBoneAxis[b].w));
        float c = cos(a), s = sin(a);
        p = Swing(p - uBonePivot[b].xyz, uBoneAxis[b].xyz, c, s) + uBonePivot[b].xyz;
        n = Swing(n, uBoneAxis[b].xyz, c, s);
    }
    mat4 world = mat4(iWorld0, iWorld1, iWorld2, iWorld3);
    vec4 wp = world * vec4(p, 1.0);
    // The cofactor matrix is the inverse transpose up to scale: right for squashed boxes.
    mat3 m = mat3(world);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vNormal = cof * n;
    vUv = aUv * uUvScale + uUvOffset;
    vWorld = wp.xyz;
    vTint = iTint;
    gl_Position = uViewProj * wp;
}
)";

// A light's direction is the way it travels, hence the minus sign. A surface facing the light gets
// d = 1, one side-on gets 0.5 and so a quarter of the light after squaring, and one turned away
// gets 0. Emission is added after lighting, so it shows in the dark, but before the fog, so
// glowing things fade with distance as well. Alpha passes through untouched by either.
const char* kSceneFs = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
in vec4 vTint;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDir[4];
uniform vec3 uLightColor[4];
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, strength
out vec4 fragColor;
void main() {
    vec4 base = uColor * vTint * texture(uTexture, vUv);
    vec3 rgb = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        vec3 light = uAmbient;
        for (int i = 0; i < 4; ++i) {
            if (i >= uLightCount) break;
            // Half-Lambert keeps the sides of figures readable instead of black.
            float d = dot(n, -uLightDir[i]) * 0.5 + 0.5;
            light += uLightColor[i] * d * d;
        }
        rgb *= light;
    }
    rgb += uEmission;
    float dist = distance(vWorld, uCameraPos);
    rgb = mix(rgb, uFogColor, smoothstep(uFog.x, uFog.y, dist) * uFog.z);
    fragColor = vec4(rgb, base.a);
}
)";

// Vertex ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), one triangle that covers the
// whole -1 to 1 square without a vertex buffer.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.999, 1.0);
}
)";

// A triangle over the whole target; the copies read their source texel by texel.
const char* kCopyVs = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The mean of every sample of a texel, as a multisample resolve gives.
const char* kResolveFs = R"(
uniform sampler2DMS uFrame;
uniform int uSamples;
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < uSamples; ++i) sum += texelFetch(uFrame, p, i);
    fragColor = sum / float(uSamples);
}
)";

// The resolved frame over the whole window; its sampler filters as the blit would.
const char* kPresentFs = R"(
uniform sampler2D uFrame;
uniform vec2 uWindow;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uFrame, gl_FragCoord.xy / uWindow).rgb, 1.0);
}
)";

// The pixel is taken back to the near and the far plane, and the line between the two points is
// its view direction, which holds for an orthographic camera too. The power of 0.6 makes the top
// colour come in quickly: at up = 0.1 a quarter of it is already there. Below the horizon the
// ground colour is complete at up = -0.25.
const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 nearP = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 farP = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farP.xyz / farP.w - nearP.xyz / nearP.w);
    float up = dir.y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uTop, pow(clamp(up, 0.0, 1.0), 0.6))
                       : mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

// Only the position and the length of the first matrix column are used, so a figure that turns or
// leans still gets a flat, round shadow. The disc lies at the height of the figure's origin and
// follows it upward in a jump. The lift of 0.02 keeps it from flickering against ground at that
// same height. A point of the mesh 0.5 from its centre lands uRadius * scale away and has a vLocal
// of length 1.
const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iWorld0;
layout(location = 5) in vec4 iWorld1;
layout(location = 6) in vec4 iWorld2;
layout(location = 7) in vec4 iWorld3;
uniform mat4 uViewProj;
uniform float uRadius;
out vec2 vLocal;
void main() {
    float scale = length(iWorld0.xyz);
    vLocal = aPos.xz * 2.0;
    vec3 p = iWorld3.xyz + vec3(aPos.x, 0.0, aPos.z) * 2.0 * uRadius * scale + vec3(0.0, 0.02, 0.0);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Full strength out to 0.45 of the radius, then a smooth fall to nothing at the rim.
const char* kShadowFs = R"(
in vec2 vLocal;
uniform float uStrength;
out vec4 fragColor;
void main() {
    float r = length(vLocal);
    fragColor = vec4(0.0, 0.0, 0.05, uStrength * (1.0 - smoothstep(0.45, 1.0, r)));
}
)";

// The result is opaque whatever alpha the inputs have, and t is not clamped.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

}  // namespace

GlRenderer::GlRenderer() = default;

// Deleting GL objects needs a current context, which is why DesktopSession::Close takes the
// backend out of the engine before it closes the window.
GlRenderer::~GlRenderer() {
    if (SDL_GL_GetCurrentContext()) {
        Release();
    } else {
        // The context went first and took every GL object with it.
        meshes_.Forget();
        textures_.Forget();
    }
}

// Needs a current context. A size given to SetTargetSize beforehand is only stored and takes
// effect here, when the targets are made. On failure ready_ stays or becomes false, and the
// drawing methods return early.
bool GlRenderer::Init(int msaaSamples) {
    const GlslProfile profile = CurrentGlslProfile();
    if (!scene_.Build("scene", profile, kSceneVs, kSceneFs) ||
        !sky_.Build("sky", profile, kSkyVs, kSkyFs) ||
        !shadow_.Build("shadow", profile, kShadowVs, kShadowFs))
        return false;
    const GLuint s = scene_.id();
    // These three structs are filled by position, so the order here must follow the order of their
    // fields. A name the linker dropped yields -1, which glUniform calls ignore without an error.
    su_ = {glGetUniformLocation(s, "uViewProj"),  glGetUniformLocation(s, "uSkinned"),
           glGetUniformLocation(s, "uBoneCount"), glGetUniformLocation(s, "uBonePivot"),
           glGetUniformLocation(s, "uBoneAxis"),  glGetUniformLocation(s, "uUvScale"),
           glGetUniformLocation(s, "uUvOffset"),  glGetUniformLocation(s, "uColor"),
           glGetUniformLocation(s, "uEmission"),  glGetUniformLocation(s, "uLit"),
           glGetUniformLocation(s, "uAmbient"),   glGetUniformLocation(s, "uLightCount"),
           glGetUniformLocation(s, "uLightDir"),  glGetUniformLocation(s, "uLightColor"),
           glGetUniformLocation(s, "uCameraPos"), glGetUniformLocation(s, "uFogColor"),
           glGetUniformLocation(s, "uFog"),       glGetUniformLocation(s, "uTexture")};
    ky_ = {sky_.Uniform("uInvViewProj"), sky_.Uniform("uTop"), sky_.Uniform("uHorizon"),
           sky_.Uniform("uGround")};
    sh_ = {shadow_.Uniform("uViewProj"), shadow_.Uniform("uRadius"), shadow_.Uniform("uStrength")};
    // The copy programs are optional: under another profile, or when one of them fails to build,
    // Present uses framebuffer blits and Init goes on.
    shaderCopies_ = profile == GlslProfile::Core330 &&
                    resolve_.Build("resolve", profile, kCopyVs, kResolveFs) &&
                    present_.Build("present", profile, kCopyVs, kPresentFs);
    if (shaderCopies_) {
        // Uniform values stay with their program, so the sampler units are set once here and not
        // for each frame.
        resolve_.Use();
        glUniform1i(resolve_.Uniform("uFrame"), 0);
        resolveSamples_ = resolve_.Uniform("uSamples");
        present_.Use();
        glUniform1i(present_.Uniform("uFrame"), 0);
        presentWindow_ = present_.Uniform("uWindow");
    }
    // A core profile refuses to draw with no vertex array bound, even when the shader makes its
    // vertices from gl_VertexID. The sky and the copies bind this one, which has no attributes.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceBuffer_);
    disc_ = MakeDiscMesh(24);
    requestedSamples_ = msaaSamples;
    ready_ = true;
    if (!CreateTargets()) {
        Release();
        return false;
    }
    return true;
}

// Ids and the buffer capacity go back to zero, so a second call finds none of them left to delete
// and a later Init starts afresh. The target size is kept.
void GlRenderer::Release() {
    DestroyTargets();
    scene_.Release();
    sky_.Release();
    shadow_.Release();
    resolve_.Release();
    present_.Release();
    shaderCopies_ = false;
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    emptyVao_ = instanceBuffer_ = 0;
    instanceCapacity_ = 0;
    meshes_.Clear();
    textures_.Clear();
    ready_ = false;
}

void GlRenderer::SetTargetSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Returning early on an unchanged size matters because new targets start out black and the
    // picture in the old ones is lost.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (ready_) CreateTargets();
}

// Without multisampling there is one framebuffer, fbo_, with colour and depth, and the scene is
// drawn straight into it. With it, drawing goes to msFbo_ and fbo_ receives the resolved colour.
// When the driver rejects a combination the method gives up one feature and calls itself again:
// first the texture targets, then the samples. Each retry has one feature less, so the recursion
// ends.
bool GlRenderer::CreateTargets() {
    DestroyTargets();
    // Remembers what kind of object the colour ids name. A retry clears shaderCopies_ while
    // textures still exist, and DestroyTargets must delete them as textures, not as renderbuffers.
    colourTextures_ = shaderCopies_;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A request for 8 on a driver that allows 4 gives 4. A request for 1, or a limit of 1, ends up
    // as 0, which stands for no multisampling throughout.
    samples_ = requestedSamples_ >= 2 ? std::min(requestedSamples_, int(maxSamples)) : 0;
    if (samples_ < 2) samples_ = 0;

    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (shaderCopies_) {
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // Only level 0 has storage; with this cap the texture is complete under a mipmapping
        // filter as well.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    } else {
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    }
    // Depth is needed only where the scene is drawn. With multisampling that is msFbo_, and fbo_
    // takes in colour alone.
    if (!samples_) {
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (shaderCopies_) {
            // A driver that cannot draw into a texture target gets renderbuffers and blits.
            shaderCopies_ = false;
            return CreateTargets();
        }
        Log::Error("gl: the frame target of " + std::to_string(width_) + "x" +
                   std::to_string(height_) + " cannot be made");
        DestroyTargets();
        return false;
    }
    if (samples_) {
        glGenFramebuffers(1, &msFbo_);
        glGenRenderbuffers(1, &msDepth_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        if (shaderCopies_) {
            glGenTextures(1, &msColor_);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msColor_);
            // The last argument asks for fixed sample locations. A framebuffer that mixes a
            // multisampled texture with a multisampled renderbuffer, as this one does with its
            // depth, is incomplete without them. The sample counts must match too.
            glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples_, GL_RGBA8, width_, height_,
                                    GL_TRUE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                                   msColor_, 0);
        } else {
            glGenRenderbuffers(1, &msColor_);
            glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      msColor_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width_,
                                         height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            if (shaderCopies_) {
                shaderCopies_ = false;
                return CreateTargets();
            }
            Log::Warning("gl: no multisampled target; drawing without anti-aliasing");
            DestroyTargets();
            // Clearing the request as well keeps later resizes from trying, and warning, again.
            requestedSamples_ = samples_ = 0;
            return CreateTargets();
        }
    }
    // The new target is cleared at once, so a Present before any scene is drawn shows black and
    // not whatever the memory held.
    glBindFramebuffer(GL_FRAMEBUFFER, samples_ ? msFbo_ : fbo_);
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    resolved_ = !samples_;
    return true;
}

// The ids are zeroed after deletion, so CreateTargets can begin with this call even when nothing
// has been made yet.
void GlRenderer::DestroyTargets() {
    GLuint fbos[] = {msFbo_, fbo_};
    GLuint rbs[] = {msDepth_, depth_};
    GLuint colours[] = {msColor_, color_};
    for (GLuint f : fbos)
        if (f) glDeleteFramebuffers(1, &f);
    for (GLuint r : rbs)
        if (r) glDeleteRenderbuffers(1, &r);
    for (GLuint c : colours)
        if (c) {
            if (colourTextures_)
                glDeleteTextures(1, &c);
            else
                glDeleteRenderbuffers(1, &c);
        }
    msFbo_ = msColor_ = msDepth_ = fbo_ = color_ = depth_ = 0;
}

void GlRenderer::BindTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, samples_ ? msFbo_ : fbo_);
    glViewport(0, 0, width_, height_);
    // Whoever binds the target is about to draw, so an earlier resolve no longer counts. If this
    // were left out, UI drawn after a resolve would never reach the window.
    resolved_ = !samples_;
}

void GlRenderer::BeginFrame() {
    stats_ = {};
    if (!ready_) return;
    BindTarget();
    // The counter rises in DrawScene, so the purge comes with the first frame and then every 300
    // drawn ones, about five seconds at 60 frames a second.
    if (framesDrawn_ % 300 == 0) {
        meshes_.Purge();
        textures_.Purge();
    }
}

// Uses horizon_ as the fog colour, and DrawSky computes that from this frame's background, so
// DrawSky has to run first.
void GlRenderer::SetFrameUniforms(const RenderFrame& frame) {
    const CameraData& cam = frame.camera;
    scene_.Use();
    glUniformMatrix4fv(su_.viewProj, 1, GL_FALSE, cam.viewProjection.data());
    glUniform3f(su_.ambient, frame.ambientLight.r, frame.ambientLight.g, frame.ambientLight.b);
    // The shader has room for four lights. Further ones are ignored, and unused slots are uploaded
    // as zeros.
    const int n = int(std::min<size_t>(frame.lights.size(), 4));
    float dirs[12] = {}, colors[12] = {};
    for (int i = 0; i < n; ++i) {
        const LightData& l = frame.lights[size_t(i)];
        // The shader takes a dot product with this vector without normalising it, so its length
        // must be one here.
        const Vec3 d = l.direction.Normalized();
        dirs[i * 3] = d.x;
        dirs[i * 3 + 1] = d.y;
        dirs[i * 3 + 2] = d.z;
        colors[i * 3] = l.color.r * l.intensity;
        colors[i * 3 + 1] = l.color.g * l.intensity;
        colors[i * 3 + 2] = l.color.b * l.intensity;
    }
    glUniform1i(su_.lightCount, n);
    glUniform3fv(su_.lightDir, 4, dirs);
    glUniform3fv(su_.lightColor, 4, colors);
    glUniform3f(su_.cameraPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(su_.fogColor, horizon_.r, horizon_.g, horizon_.b);
    // Fog over the far part of what the camera sees, so the track fades into the sky.
    const float far = std::min(cam.farClipPlane, 400.0f);
    // With a far plane of 1000, far is capped at 400: fog begins at 100, is thickest at 360 and
    // even there covers 85 percent, so distant shapes stay faintly visible. A far plane of 200
    // gives 50 and 180.
    glUniform3f(su_.fog, far * 0.25f, far * 0.9f, 0.85f);
    glUniform1i(su_.texture, 0);
}

void GlRenderer::DrawScene(const RenderFrame& frame) {
    if (!ready_) return;
    ++framesDrawn_;
    BindTarget();
    // glClear obeys the scissor box and the write masks, so state left over from UI drawing could
    // keep part of the last frame on screen.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Color bg = frame.camera.valid ? frame.camera.backgroundColor : Color::Black();
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a valid camera the frame is plain black, and the item count in the statistics stays
    // 0.
    if (!frame.camera.valid) return;

    DrawSky(frame);

    // All items of the frame go up at once; each batch then points at its slice.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t bytes = frame.items.size() * sizeof(DrawItem);
    // Capacity at least doubles when it grows: from 84000 bytes, which is 1000 items, one item
    // more takes it to 168000. A crowd that grows slowly thus changes the buffer's size rarely.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    // A fresh store each frame, so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), frame.items.data());

    SetFrameUniforms(frame);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);

    // Shadows are drawn once a frame, just before the first transparent batch. This counts on
    // opaque batches coming first in the list: the ground must already be in the colour and depth
    // buffers for a shadow to darken it.
    bool shadowsDone = false;
    for (const InstanceBatch& batch : frame.batches) {
        // A batch that reaches past the item array would make the GPU read beyond the uploaded
        // data. The sum is made in size_t so that it cannot wrap at 32 bits.
        if (batch.itemCount == 0 || size_t(batch.firstItem) + batch.itemCount > frame.items.size())
            continue;
        const Material* m = batch.material ? batch.material.get() : frame.fallbackMaterial.get();
        const bool transparent = m && m->isTransparent();
        if (transparent && !shadowsDone) {
            // Shadows lie on the ground, under everything see-through.
            for (const InstanceBatch& b : frame.batches)
                if (b.skinned && b.itemCount &&
                    size_t(b.firstItem) + b.itemCount <= frame.items.size())
                    DrawShadows(frame, b);
            shadowsDone = true;
            SetFrameUniforms(frame);
        }
        DrawBatch(frame, batch);
    }
    // No transparent batch came up, so the shadows go over the finished opaque scene.
    if (!shadowsDone)
        for (const InstanceBatch& b : frame.batches)
            if (b.skinned && b.itemCount && size_t(b.firstItem) + b.itemCount <= frame.items.size())
                DrawShadows(frame, b);

    // The UI is drawn next on the same target, and the scene's depth test and culling are not left
    // switched on for it.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    stats_.items = frame.items.size();
}

// The three sky colours come from the camera's background alone. A background of (0.4, 0.6, 0.9)
// gives a top of about (0.29, 0.49, 0.95) and a paler horizon of about (0.73, 0.82, 0.96).
void GlRenderer::DrawSky(const RenderFrame& frame) {
    const Color bg = frame.camera.backgroundColor;
    const Color top{bg.r * 0.72f, bg.g * 0.82f, std::min(1.0f, bg.b * 1.05f), 1};
    horizon_ = Mix(bg, Color::White(), 0.55f);
    const Color ground = Mix(bg, Color::White(), 0.35f);
    sky_.Use();
    const Mat4 inv = frame.camera.viewProjection.Inverse();
    glUniformMatrix4fv(ky_.invViewProj, 1, GL_FALSE, inv.data());
    glUniform3f(ky_.top, top.r, top.g, top.b);
    glUniform3f(ky_.horizon, horizon_.r, horizon_.g, horizon_.b);
    glUniform3f(ky_.ground, ground.r, ground.g, ground.b);
    // With neither depth test nor depth writes the sky leaves the cleared depth as it is, and
    // everything drawn later covers it.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

// The pointers are recorded in the vertex array bound at the time, so the caller binds the mesh's
// array first. The slice is chosen by byte offset, which needs no base-instance draw call: for
// firstItem 10 the base is 840, and the third matrix column starts at 840 + 32 = 872.
void GlRenderer::BindInstances(uint32_t firstItem) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = GLsizei(sizeof(DrawItem));
    const size_t base = size_t(firstItem) * sizeof(DrawItem);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kAttribWorld0 + c);
        glVertexAttribPointer(kAttribWorld0 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
        // A divisor of 1 moves the attribute on once per instance; with 0 it would move on with
        // every vertex.
        glVertexAttribDivisor(kAttribWorld0 + c, 1);
    }
    glEnableVertexAttribArray(kAttribPhase);
    glVertexAttribPointer(kAttribPhase, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(DrawItem, animationPhase)));
    glVertexAttribDivisor(kAttribPhase, 1);
    glEnableVertexAttribArray(kAttribTint);
    glVertexAttribPointer(kAttribTint, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(DrawItem, tint)));
    glVertexAttribDivisor(kAttribTint, 1);
}

void GlRenderer::DrawBatch(const RenderFrame& frame, const InstanceBatch& batch) {
    const GlMesh* gm = meshes_.Get(batch.mesh);
    if (!gm || gm->indexCount == 0) return;
    // Magenta and unlit, so a batch with neither its own nor a fallback material stands out
    // instead of vanishing.
    static const Material kMissing(Color{1, 0, 1, 1}, MaterialShader::Unlit);
    const Material& m = batch.material           ? *batch.material
                        : frame.fallbackMaterial ? *frame.fallbackMaterial
                                                 : kMissing;
    const bool transparent = m.isTransparent();
    if (transparent) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that an opaque target stays opaque: a source alpha of 0.3
        // over 1 gives 0.3 + 0.7 = 1, while the colour factors would give 0.09 + 0.7 = 0.79.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // See-through surfaces are still tested against the depth of the scene but leave none of
        // their own, so they do not hide what is drawn behind them later.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);  // panels show from both sides
    } else {
        // Set again for each opaque batch, since the one before it may have been transparent.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
    }
    const Color c = m.color();
    const Color e = m.emission();
    glUniform4f(su_.color, c.r, c.g, c.b, c.a);
    glUniform3f(su_.emission, e.r, e.g, e.b);
    glUniform1i(su_.lit, m.shader() == MaterialShader::Unlit ? 0 : 1);
    const Vec2 sc = m.mainTextureScale(), off = m.mainTextureOffset();
    glUniform2f(su_.uvScale, sc.x, sc.y);
    glUniform2f(su_.uvOffset, off.x, off.y);
    glBindTexture(GL_TEXTURE_2D, textures_.Get(m.mainTexture()));

    const Mesh& mesh = *batch.mesh;
    const bool skinned = batch.skinned && mesh.HasBones();
    glUniform1i(su_.skinned, skinned ? 1 : 0);
    if (skinned) {
        if (mesh.bones.size() > size_t(kMaxBones) && !warnedBones_) {
            Log::Warning("gl: mesh \"" + mesh.Name() + "\" has more than " +
                         std::to_string(kMaxBones) + " bones; the rest do not swing");
            warnedBones_ = true;
        }
        // Bones past the limit are not uploaded; the shader leaves their vertices at rest.
        const int n = int(std::min<size_t>(mesh.bones.size(), kMaxBones));
        float pivots[kMaxBones * 4] = {}, axes[kMaxBones * 4] = {};
        for (int i = 0; i < n; ++i) {
            const MeshBone& b = mesh.bones[size_t(i)];
            // The rotation formula in the shader holds only for an axis of length one.
            const Vec3 axis = b.axis.Normalized();
            pivots[i * 4] = b.pivot.x;
            pivots[i * 4 + 1] = b.pivot.y;
            pivots[i * 4 + 2] = b.pivot.z;
            pivots[i * 4 + 3] = b.swingDegrees;
            axes[i * 4] = axis.x;
            axes[i * 4 + 1] = axis.y;
            axes[i * 4 + 2] = axis.z;
            axes[i * 4 + 3] = b.phaseOffset;
        }
        glUniform1i(su_.boneCount, n);
        glUniform4fv(su_.bonePivot, kMaxBones, pivots);
        glUniform4fv(su_.boneAxis, kMaxBones, axes);
    }
    glBindVertexArray(gm->vao);
    BindInstances(batch.firstItem);
    glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr,
                            GLsizei(batch.itemCount));
    ++stats_.drawCalls;
    ++stats_.batches;
}

// Draws a disc for each item of the batch in one call, reusing the slice of the instance buffer
// that its figures use. The radius follows the wider side of the mesh: 0.5 by 0.3 gives 0.31,
// while 0.2 by 0.2 would give 0.124 and is raised to 0.15.
void GlRenderer::DrawShadows(const RenderFrame& frame, const InstanceBatch& batch) {
    const GlMesh* disc = meshes_.Get(disc_);
    if (!disc || !batch.mesh) return;
    const Vec3 lo = batch.mesh->boundsMin(), hi = batch.mesh->boundsMax();
    const float radius = std::max(0.15f, 0.62f * std::max(hi.x - lo.x, hi.z - lo.z));
    shadow_.Use();
    glUniformMatrix4fv(sh_.viewProj, 1, GL_FALSE, frame.camera.viewProjection.data());
    glUniform1f(sh_.radius, radius);
    glUniform1f(sh_.strength, 0.38f);
    glEnable(GL_BLEND);
    // The alpha factors of zero and one leave the target's alpha as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the disc slightly toward the viewer in depth, so that it wins over the ground it lies
    // on even far away, where depth values are coarse.
    glPolygonOffset(-1, -1);
    glBindVertexArray(disc->vao);
    BindInstances(batch.firstItem);
    glDrawElementsInstanced(GL_TRIANGLES, disc->indexCount, GL_UNSIGNED_INT, nullptr,
                            GLsizei(batch.itemCount));
    ++stats_.drawCalls;
    ++stats_.shadowCalls;
    // Puts back the state of opaque drawing. The scene program is bound again at the end because
    // DrawBatch sets uniforms without binding a program itself.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    scene_.Use();
}

// glGetError reports errors kept since it was last asked, so a fault from UI drawing or an upload
// before this frame can also surface here.
void GlRenderer::EndFrame() {
    glBindVertexArray(0);
    // One line for the first fault, not one a frame.
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR && !warnedGlError_) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", unsigned(err));
        Log::Error(std::string("gl: error ") + code + " while drawing the scene");
        warnedGlError_ = true;
    }
}

// Works in two steps on either route: resolve the samples at the target's own size, then copy to
// the window, scaling if the sizes differ. Calling it again with nothing new drawn skips the
// resolve and repeats the last picture, which the paused session relies on.
void GlRenderer::Present(int drawableWidth, int drawableHeight) {
    if (!ready_) return;
    glDisable(GL_SCISSOR_TEST);
    const bool sameSize = width_ == drawableWidth && height_ == drawableHeight;
    if (shaderCopies_) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glBindVertexArray(emptyVao_);
        glActiveTexture(GL_TEXTURE0);
        if (samples_ && !resolved_) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
            glViewport(0, 0, width_, height_);
            resolve_.Use();
            glUniform1i(resolveSamples_, samples_);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msColor_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
            resolved_ = true;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, drawableWidth, drawableHeight);
        present_.Use();
        glUniform2f(presentWindow_, float(drawableWidth), float(drawableHeight));
        glBindTexture(GL_TEXTURE_2D, color_);
        // At equal sizes each window pixel has exactly one source texel, and nearest filtering
        // copies it unchanged; otherwise linear filtering smooths the scaling.
        const GLint filter = sameSize ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDepthMask(GL_TRUE);
        return;
    }
    if (samples_ && !resolved_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        // A blit from a multisampled framebuffer may not scale, so this one keeps the size and the
        // second blit does the stretching.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        resolved_ = true;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, drawableWidth, drawableHeight,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::shared_ptr<Texture2D> GlRenderer::Capture() {
    if (!ready_ || !fbo_) {
        Log::Error("gl: nothing to capture: the renderer is not running");
        return nullptr;
    }
    // The resolved copy is the last presented frame; a frame still being drawn is not mixed in.
    std::vector<uint8_t> bytes(size_t(width_) * size_t(height_) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<Color> px(size_t(width_) * size_t(height_));
    // Bytes become floats from 0 to 1, and alpha is set to 1 whatever the target holds, so the
    // picture is opaque. Rows stay in the order glReadPixels gives them, bottom row first.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = {bytes[i * 4] / 255.0f, bytes[i * 4 + 1] / 255.0f, bytes[i * 4 + 2] / 255.0f, 1};
    auto tex = std::make_shared<Texture2D>(width_, height_);
    tex->SetPixels(std::move(px));
    tex->Apply();
    tex->SetName("screen capture");
    return tex;
}

}  // namespace crowdrun
