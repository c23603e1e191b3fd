#pragma once
// GPU copies of meshes and textures, keyed by the asset and refreshed when its version
// moves. Entries whose asset is gone are dropped by Purge().
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace crowdrun {

// Vertex attribute slots shared by the mesh VAOs and the scene shaders.
enum GlAttrib : GLuint {
    kAttribPosition = 0,
    kAttribNormal = 1,
    kAttribUv = 2,
    kAttribBone = 3,
    kAttribWorld0 = 4,  // 4..7: the instance's world matrix, one column each
    kAttribPhase = 8,
    kAttribTint = 9,
};

struct GlMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
};

class GlMeshCache {
public:
    ~GlMeshCache() { Clear(); }
    // Null for a mesh that fails Validate (logged once per version).
    const GlMesh* Get(const std::shared_ptr<const Mesh>& mesh);
    void Purge();
    void Clear();
    // Drops the entries without touching GL: the context that owned them is gone.
    void Forget() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const Mesh> asset;
        uint64_t version = 0;
        bool valid = false;
        GlMesh gl;
    };
    void Upload(const Mesh& mesh, Entry& e);
    std::unordered_map<const Mesh*, Entry> entries_;
};

class GlTextureCache {
public:
    ~GlTextureCache() { Clear(); }
    // Null gives the 1 x 1 white texture.
    GLuint Get(const std::shared_ptr<const Texture2D>& texture);
    GLuint White();
    void Purge();
    void Clear();
    void Forget() {
        entries_.clear();
        white_ = 0;
    }

private:
    struct Entry {
        std::weak_ptr<const Texture2D> asset;
        uint64_t version = 0;
        TextureWrapMode wrap = TextureWrapMode::Repeat;
        FilterMode filter = FilterMode::Bilinear;
        GLuint id = 0;
    };
    std::unordered_map<const Texture2D*, Entry> entries_;
    GLuint white_ = 0;
};

}  // namespace crowdrun
