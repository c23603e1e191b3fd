/*
 * Connects the render model to the registries: component types by name, and one loader function
 * per asset kind. A loader returns the asset, or null with `error` filled in.
 */
#include "platform/render/render_components.h"

#include "platform/scene/component_registry.h"

namespace crowdrun {
namespace {

std::shared_ptr<Asset> LoadMesh(const std::string& name, std::string& error) {
    if (auto mesh = MakeBuiltInMesh(name)) return mesh;
    std::string known;
    for (const std::string& n : BuiltInMeshNames()) known += (known.empty() ? "" : ", ") + n;
    error = "no mesh \"" + name + "\"; meshes are generated in code: " + known;
    return nullptr;
}

// The name is checked before it becomes part of a path. A file takes precedence over a built-in
// texture of the same name.
std::shared_ptr<Asset> LoadTexture(const std::string& name, std::string& error) {
    if (!IsSafeAssetName(name)) {
        error = "texture name \"" + name + "\" is not a valid asset name";
        return nullptr;
    }
    std::string path = AssetRegistry::AssetsRoot() + "/textures/" + name + ".ppm";
    std::string bytes, readError;
    if (ReadAssetFile(path, bytes, readError)) {
        // A file that reads but does not decode is an error; falling back to a built-in texture
        // would hide the broken file.
        std::string decodeError;
        if (auto tex = DecodePpm(bytes, decodeError)) return tex;
        error = "texture \"" + name + "\" (" + path + "): " + decodeError;
        return nullptr;
    }
    // Reached only when the file could not be read, so `readError` is set for the message below.
    if (auto tex = MakeBuiltInTexture(name)) return tex;
    error = "texture \"" + name + "\": " + readError + ", and it is not a built-in texture";
    return nullptr;
}

std::shared_ptr<Asset> LoadMaterial(const std::string& name, std::string& error) {
    return Material::LoadFile(name, error);
}

}  // namespace

void RegisterRenderComponents() {
    ComponentRegistry::Register<MeshFilter>();
    ComponentRegistry::Register<MeshRenderer>();
    ComponentRegistry::Register<SkinnedMeshRenderer>();
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<Light>();
    AssetRegistry::RegisterLoader(Mesh::kAssetKind, LoadMesh);
    AssetRegistry::RegisterLoader(Texture2D::kAssetKind, LoadTexture);
    AssetRegistry::RegisterLoader(Material::kAssetKind, LoadMaterial);
}

}  // namespace crowdrun
