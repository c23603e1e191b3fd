#pragma once
// Materials: how a surface looks. A material asset is shared by every renderer that names
// it, so changing it (SetColor, SetMainTextureOffset) changes all of them at once;
// Renderer::material() gives one renderer a copy of its own.
//
// Files: assets/materials/<name>.json, for example
//   {"color": "#ff8800", "shader": "opaque", "texture": "stripes",
//    "offset": [0, 0], "scale": [1, 1], "emission": "#000000"}
// Every key is optional; "color" also takes "#rrggbbaa"; "shader" is "opaque",
// "transparent" or "unlit". A missing file, bad JSON or a bad value is a load error.
//
// How a backend draws one: colour = color * texture(uv * mainTextureScale +
// mainTextureOffset) (white without a texture), lit by the frame's lights and ambient
// light unless Unlit, plus emission. Transparent blends by alpha and is drawn after the
// opaque ones.
#include <memory>
#include <string>

#include "platform/math/vec.h"
#include "platform/render/texture.h"
#include "platform/scene/asset.h"

namespace crowdrun {

enum class MaterialShader { Opaque, Transparent, Unlit };

const char* MaterialShaderName(MaterialShader shader);
bool ParseMaterialShader(const std::string& text, MaterialShader& out);

class Material : public Asset {
public:
    static constexpr const char* kAssetKind = "materials";

    Material() = default;
    explicit Material(Color color, MaterialShader shader = MaterialShader::Opaque)
        : color_(color), shader_(shader) {}

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    MaterialShader shader() const { return shader_; }
    void SetShader(MaterialShader s) { shader_ = s; }
    Color emission() const { return emission_; }
    void SetEmission(Color c) { emission_ = c; }

    // Null when the material has no texture.
    const std::shared_ptr<Texture2D>& mainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<Texture2D> texture) { mainTexture_ = std::move(texture); }
    Vec2 mainTextureOffset() const { return mainTextureOffset_; }
    void SetMainTextureOffset(Vec2 offset) { mainTextureOffset_ = offset; }
    Vec2 mainTextureScale() const { return mainTextureScale_; }
    void SetMainTextureScale(Vec2 scale) { mainTextureScale_ = scale; }

    bool isTransparent() const { return shader_ == MaterialShader::Transparent; }

    // A copy with every value, named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

    // Builds a material from the text of a material file; `label` names it in errors.
    static std::shared_ptr<Material> FromJson(const std::string& text, const std::string& label,
                                              std::string& error);
    // Loads assets/materials/<name>.json; the asset loader of kind "materials".
    static std::shared_ptr<Material> LoadFile(const std::string& name, std::string& error);

private:
    Color color_ = Color::White();
    MaterialShader shader_ = MaterialShader::Opaque;
    Color emission_ = Color::Black();
    std::shared_ptr<Texture2D> mainTexture_;
    Vec2 mainTextureOffset_{0, 0};
    Vec2 mainTextureScale_{1, 1};
};

// True if `name` is a safe relative asset name: segments separated by '/', each made of
// letters, digits, ' ', '_', '-', '.', '(' and ')', none empty, "." or "..".
bool IsSafeAssetName(const std::string& name);
// Reads a whole file; false (with `error`) if it cannot be read.
bool ReadAssetFile(const std::string& path, std::string& out, std::string& error);

}  // namespace crowdrun
