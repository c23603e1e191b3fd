/*
 * Turns shared meshes and textures into GL objects on first request and hands back the same
 * objects until the asset's version moves. Both caches work alike: Get() finds the entry by the
 * asset's address, checks through a weak pointer that the address still means the same asset, and
 * uploads again only on a version change. The weak pointers let assets die while cached, so their
 * GL objects linger until Purge(), Clear() or a reuse of the address. Apart from lookups that end
 * early on a null mesh, a GL context must be current for Get().
 */
#include "platform/desktop/gl_resources.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/desktop/mip_chain.h"
#include "platform/log/log.h"

namespace crowdrun {
namespace {

// Nine floats with no padding, 36 bytes per vertex; the attributes start at bytes 0, 12, 24 and
// 32. The bone index travels as a float because the attribute is declared GL_FLOAT.
struct PackedVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float bone;
};

uint8_t ToByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Sets parameters on whatever texture is bound to GL_TEXTURE_2D, so the caller has to bind the
// right one first.
void ApplySampling(const Texture2D& t) {
    const GLint wrap = t.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const bool point = t.filterMode == FilterMode::Point;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The linear case blends between mip levels, so it needs a complete mip chain; without one the
    // texture counts as incomplete and does not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    // The track is seen at a grazing angle: without anisotropy its pattern shimmers away.
    static const bool aniso = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                              epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    // The driver's limit caps the request: a maximum of 16 gives 8, a maximum of 4 gives 4.
    if (aniso && !point) {
        GLfloat most = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(8.0f, most));
    }
}

}  // namespace

// The returned pointer refers into the cache entry, so it must not be kept across Purge(), Clear()
// or Forget().
const GlMesh* GlMeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh) return nullptr;
    Entry& e = entries_[mesh.get()];
    // The same address may now hold another mesh: the old one was freed.
    if (e.asset.lock() != mesh) {
        // A brand-new entry also comes through here, since its empty weak pointer never equals a
        // live mesh; its vao is 0, so nothing is deleted.
        if (e.gl.vao) {
            glDeleteVertexArrays(1, &e.gl.vao);
            glDeleteBuffers(1, &e.gl.vertexBuffer);
            glDeleteBuffers(1, &e.gl.indexBuffer);
        }
        e = Entry{};
        e.asset = mesh;
    }
    if (e.version != mesh->version()) Upload(*mesh, e);
    return e.valid ? &e.gl : nullptr;
}

void GlMeshCache::Upload(const Mesh& mesh, Entry& e) {
    // Recorded before validation, so a broken mesh is logged once and not tried again until its
    // version changes.
    e.version = mesh.version();
    std::string error;
    if (!mesh.Validate(error)) {
        Log::Error("gl: mesh \"" + mesh.Name() + "\" is not drawn: " + error);
        e.valid = false;
        return;
    }
    std::vector<PackedVertex> v(mesh.vertexCount());
    const bool hasBones = mesh.HasBones();
    for (size_t i = 0; i < v.size(); ++i) {
        const Vec3 p = mesh.positions[i];
        // Missing normals point straight up and missing texture coordinates are zero, which keeps
        // the vertex layout the same for every mesh.
        const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3{0, 1, 0};
        const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2{0, 0};
        v[i] = {{p.x, p.y, p.z},
                {n.x, n.y, n.z},
                {uv.x, uv.y},
                hasBones ? float(mesh.boneIndices[i]) : 0.0f};
    }
    // A later version reuses the same names; glBufferData then replaces the contents, even when
    // the sizes differ.
    if (!e.gl.vao) {
        glGenVertexArrays(1, &e.gl.vao);
        glGenBuffers(1, &e.gl.vertexBuffer);
        glGenBuffers(1, &e.gl.indexBuffer);
    }
    glBindVertexArray(e.gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.gl.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(PackedVertex)), v.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so this has to happen while the
    // vertex array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.gl.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(PackedVertex));
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, and the last
    // argument is a byte offset into it.
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, position)));
    glEnableVertexAttribArray(kAttribNormal);
    glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
    glEnableVertexAttribArray(kAttribUv);
    glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
    glEnableVertexAttribArray(kAttribBone);
    glVertexAttribPointer(kAttribBone, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, bone)));
    // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
    glBindVertexArray(0);
    e.gl.indexCount = GLsizei(mesh.indices.size());
    e.valid = true;
}

void GlMeshCache::Purge() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.asset.expired()) {
            GlMesh& g = it->second.gl;
            if (g.vao) {
                glDeleteVertexArrays(1, &g.vao);
                glDeleteBuffers(1, &g.vertexBuffer);
                glDeleteBuffers(1, &g.indexBuffer);
            }
            // erase() returns the following entry, so the loop advances here only through that
            // value.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// Makes no GL calls when no entry owns buffers, so the destructor is harmless after an earlier
// Clear() or Forget().
void GlMeshCache::Clear() {
    for (auto& [key, e] : entries_) {
        if (!e.gl.vao) continue;
        glDeleteVertexArrays(1, &e.gl.vao);
        glDeleteBuffers(1, &e.gl.vertexBuffer);
        glDeleteBuffers(1, &e.gl.indexBuffer);
    }
    entries_.clear();
}

// Created on first use and shared by every request without a usable texture.
GLuint GlTextureCache::White() {
    if (!white_) {
        const uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return white_;
}

GLuint GlTextureCache::Get(const std::shared_ptr<const Texture2D>& texture) {
    if (!texture || texture->width() < 1 || texture->height() < 1) return White();
    Entry& e = entries_[texture.get()];
    if (e.asset.lock() != texture) {
        if (e.id) glDeleteTextures(1, &e.id);
        e = Entry{};
        e.asset = texture;
    }
    if (!e.id) glGenTextures(1, &e.id);
    // Bound before the version check because both the upload and the sampling calls act on the
    // bound texture.
    glBindTexture(GL_TEXTURE_2D, e.id);
    if (e.version != texture->version()) {
        e.version = texture->version();
        const auto& px = texture->pixels();
        std::vector<uint8_t> bytes(px.size() * 4);
        for (size_t i = 0; i < px.size(); ++i) {
            // Four bytes per pixel in RGBA order: pixel 2 fills bytes 8 to 11.
            bytes[i * 4 + 0] = ToByte(px[i].r);
            bytes[i * 4 + 1] = ToByte(px[i].g);
            bytes[i * 4 + 2] = ToByte(px[i].b);
            bytes[i * 4 + 3] = ToByte(px[i].a);
        }
        UploadWithMipmaps(GL_RGBA8, GL_RGBA, 4, texture->width(), texture->height(), bytes.data());
        ApplySampling(*texture);
        e.wrap = texture->wrapMode;
        e.filter = texture->filterMode;
    } else if (e.wrap != texture->wrapMode || e.filter != texture->filterMode) {
        // Wrap and filter are compared separately from the version, so changing only them costs no
        // pixel upload.
        ApplySampling(*texture);
        e.wrap = texture->wrapMode;
        e.filter = texture->filterMode;
    }
    return e.id;
}

void GlTextureCache::Purge() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.asset.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlTextureCache::Clear() {
    for (auto& [key, e] : entries_)
        if (e.id) glDeleteTextures(1, &e.id);
    entries_.clear();
    if (white_) glDeleteTextures(1, &white_);
    // Reset to 0 so that White() creates a new texture if the cache is used again.
    white_ = 0;
}

}  // namespace crowdrun
