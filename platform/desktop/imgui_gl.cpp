/*
 * Draws ImGui draw lists with its own shaders, one vertex array and buffers refilled for each
 * list. Init has to succeed first, and UploadFontAtlas then makes the texture that text commands
 * refer to. Render and RenderWithDepth each set the blend, depth and scissor state and a pixel
 * projection, then pass their lists to DrawList, which uploads the data and issues the commands.
 * The two share the vertex array and buffers, so attribute 3, the depth, is enabled just around
 * the depth pass.
 */
#include "platform/desktop/imgui_gl.h"

#include <SDL.h>
#include <imgui.h>

#include <cstdint>

#include "platform/desktop/mip_chain.h"

namespace crowdrun {
namespace {

// The sources carry no #version, as GlProgram::Build prepends it. The attribute locations must
// match the indices in PointAttributes.
const char* kVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

// The same with a depth per vertex: world texts that hide behind nearer geometry.
const char* kDepthVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aDepth;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    vec4 p = uProjection * vec4(aPos, 0.0, 1.0);
    gl_Position = vec4(p.xy, clamp(aDepth, -1.0, 1.0), 1.0);
}
)";

// Shared by both programs, so its inputs must keep the names and types that both vertex shaders
// write.
const char* kFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Big lists pass 64K vertices with 16-bit indices; each command then names its first vertex.
// Re-pointing the attributes does what glDrawElementsBaseVertex would, which ES 3.0 lacks.
void PointAttributes(unsigned firstVertex, GLuint vertexBuffer, GLuint depthBuffer) {
    const auto stride = GLsizei(sizeof(ImDrawVert));
    // The offset is in bytes: with ImGui's default 20-byte vertex, firstVertex 70000 starts at
    // byte 1400000, and index 0 of the command then reads that vertex.
    const size_t base = size_t(firstVertex) * sizeof(ImDrawVert);
    // glVertexAttribPointer records the buffer bound at the moment of the call, so the right one
    // must be bound before the pointers are set.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(ImDrawVert, uv)));
    // Normalised bytes: a channel of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(base + offsetof(ImDrawVert, col)));
    if (depthBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, depthBuffer);
        // Depths are tightly packed, one float per vertex, and start at the same first vertex as
        // the other attributes to stay in step with them.
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(float),
                              reinterpret_cast<void*>(size_t(firstVertex) * sizeof(float)));
    }
}

}  // namespace

ImGuiGlRenderer::~ImGuiGlRenderer() {
    if (SDL_GL_GetCurrentContext()) Release();
}

bool ImGuiGlRenderer::Init() {
    const GlslProfile profile = CurrentGlslProfile();
    if (!program_.Build("ui", profile, kVs, kFs) ||
        !depthProgram_.Build("world text", profile, kDepthVs, kFs))
        return false;
    projection_ = program_.Uniform("uProjection");
    texture_ = program_.Uniform("uTexture");
    depthProjection_ = depthProgram_.Uniform("uProjection");
    depthTexture_ = depthProgram_.Uniform("uTexture");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glGenBuffers(1, &depthVbo_);
    glBindVertexArray(vao_);
    // The index buffer binding is stored in the vertex array, so it is made while vao_ is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    PointAttributes(0, vbo_, 0);
    glBindVertexArray(0);
    return true;
}

void ImGuiGlRenderer::Release() {
    program_.Release();
    depthProgram_.Release();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    // A name of 0 means nothing was made. With all names zeroed below, a second Release finds
    // nothing to delete, and the font atlas has to be uploaded again.
    GLuint buffers[] = {vbo_, ibo_, depthVbo_};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    if (font_) glDeleteTextures(1, &font_);
    vao_ = vbo_ = ibo_ = depthVbo_ = font_ = 0;
}

void ImGuiGlRenderer::UploadFontAtlas(ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // One byte a texel, read as white with that coverage: a quarter of the RGBA upload and of
    // the mipmap work, which a software driver does on the CPU at start-up.
    atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
    // A rebuilt atlas reuses the texture name, so IDs already handed out still refer to it.
    if (!font_) glGenTextures(1, &font_);
    glBindTexture(GL_TEXTURE_2D, font_);
    // Glyphs are drawn from a large raster at many sizes: mipmaps keep small text smooth.
    UploadWithMipmaps(GL_R8, GL_RED, 1, w, h, pixels);
    // A sample reads as (1, 1, 1, coverage), so the fragment shader keeps the vertex colour and
    // scales its alpha: alpha 0.5 at coverage 0.5 gives 0.25.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
    // This filter needs a complete mipmap chain, which the upload above provides down to 1x1; with
    // levels absent the texture would not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlas.SetTexID(reinterpret_cast<ImTextureID>(intptr_t(font_)));
}

int ImGuiGlRenderer::DrawList(const ImDrawList& list, const float* depth, int fbWidth, int fbHeight,
                              float scaleX, float scaleY, float offX, float offY) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.VtxBuffer.Size * int(sizeof(ImDrawVert))),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.IdxBuffer.Size * int(sizeof(ImDrawIdx))),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    if (depth) {
        glBindBuffer(GL_ARRAY_BUFFER, depthVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.VtxBuffer.Size * int(sizeof(float))), depth,
                     GL_STREAM_DRAW);
    }
    int calls = 0;
    // No real offset is expected to equal this value, so the first command drawn sets the pointers
    // even if the previous list left them at another vertex.
    unsigned pointed = ~0u;
    for (int c = 0; c < list.CmdBuffer.Size; ++c) {
        const ImDrawCmd& cmd = list.CmdBuffer[c];
        // ImDrawCallback_ResetRenderState is a marker value and not a function, so it must not be
        // called.
        if (cmd.UserCallback) {
            if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
            continue;
        }
        if (cmd.ElemCount == 0) continue;
        // Clip rectangles are in display units: with ClipRect.x 110, an offset of 10 and a scale
        // of 2, the left edge is framebuffer pixel 200.
        const float x0 = (cmd.ClipRect.x - offX) * scaleX;
        const float y0 = (cmd.ClipRect.y - offY) * scaleY;
        const float x1 = (cmd.ClipRect.z - offX) * scaleX;
        const float y1 = (cmd.ClipRect.w - offY) * scaleY;
        if (x1 <= x0 || y1 <= y0) continue;
        // GL measures the scissor from the bottom left. In a framebuffer 960 high, a clip from y
        // 100 to 300 becomes y 660 with height 200.
        glScissor(int(x0), int(float(fbHeight) - y1), int(x1 - x0), int(y1 - y0));
        glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(cmd.GetTexID())));
        if (cmd.VtxOffset != pointed) {
            PointAttributes(cmd.VtxOffset, vbo_, depth ? depthVbo_ : 0);
            pointed = cmd.VtxOffset;
        }
        const size_t idxSize = sizeof(ImDrawIdx);
        // IdxOffset counts indices while GL takes bytes: offset 300 with 16-bit indices is byte
        // 600.
        glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount),
                       idxSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(cmd.IdxOffset) * idxSize));
        ++calls;
    }
    (void)fbWidth;
    return calls;
}

int ImGuiGlRenderer::Render(const ImDrawData* data, int fbWidth, int fbHeight) {
    // A program id of 0 means Init has not built the shader or Release has dropped it.
    if (!data || !program_.id() || fbWidth <= 0 || fbHeight <= 0) return 0;
    const float l = data->DisplayPos.x, r = data->DisplayPos.x + data->DisplaySize.x;
    const float t = data->DisplayPos.y, b = data->DisplayPos.y + data->DisplaySize.y;
    // Column-major orthographic matrix that sends l to -1, r to 1, t to 1 and b to -1. For a
    // display from 0 to 540, x 270 gives 270 * 2 / 540 - 1 = 0.
    const float proj[16] = {2 / (r - l), 0, 0, 0,  0, 2 / (t - b),       0,
                            0,           0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t),
                            0,           1};
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that the target gathers coverage: 0.5 drawn over 0.5 leaves
    // 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbWidth, fbHeight);
    program_.Use();
    glUniformMatrix4fv(projection_, 1, GL_FALSE, proj);
    glUniform1i(texture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glDisableVertexAttribArray(3);
    int calls = 0;
    for (int n = 0; n < data->CmdListsCount; ++n)
        calls += DrawList(*data->CmdLists[n], nullptr, fbWidth, fbHeight, data->FramebufferScale.x,
                          data->FramebufferScale.y, data->DisplayPos.x, data->DisplayPos.y);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return calls;
}

int ImGuiGlRenderer::RenderWithDepth(const ImDrawList& list, const std::vector<float>& depth,
                                     int fbWidth, int fbHeight) {
    // The depth array may be longer than the vertex buffer but not shorter, since DrawList uploads
    // one float for each vertex from it.
    if (!depthProgram_.id() || fbWidth <= 0 || fbHeight <= 0 || list.VtxBuffer.Size == 0 ||
        depth.size() < size_t(list.VtxBuffer.Size))
        return 0;
    const float w = float(fbWidth), h = float(fbHeight);
    // Takes pixels counted from the top left: y 0 maps to 1 and y h to -1. The z it yields is
    // ignored, as the shader takes depth from the attribute.
    const float proj[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so an overlay placed at -1 still shows over geometry lying exactly on
    // the near plane.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbWidth, fbHeight);
    depthProgram_.Use();
    glUniformMatrix4fv(depthProjection_, 1, GL_FALSE, proj);
    glUniform1i(depthTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glEnableVertexAttribArray(3);
    const int calls = DrawList(list, depth.data(), fbWidth, fbHeight, 1, 1, 0, 0);
    glDisableVertexAttribArray(3);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    // Depth writes must come back on, because glClear obeys the mask too and would leave the depth
    // buffer uncleared.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return calls;
}

}  // namespace crowdrun
