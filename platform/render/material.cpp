/*
 * Builds materials from JSON files and holds the name and file helpers they need. LoadFile checks
 * the name, reads the file and hands the text to FromJson, which parses it and fills a new
 * material from its fields. A failed load returns null with a message, and the outer steps put the
 * material name and path in front of what the inner ones report. Missing keys keep their defaults.
 */
#include "platform/render/material.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scene/json_text.h"

namespace crowdrun {

const char* MaterialShaderName(MaterialShader shader) {
    switch (shader) {
        case MaterialShader::Opaque:
            return "opaque";
        case MaterialShader::Transparent:
            return "transparent";
        case MaterialShader::Unlit:
            return "unlit";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// Ignores case, so "Unlit" matches; out is written only on a match.
bool ParseMaterialShader(const std::string& text, MaterialShader& out) {
    std::string t;
    for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (MaterialShader s :
         {MaterialShader::Opaque, MaterialShader::Transparent, MaterialShader::Unlit}) {
        if (t == MaterialShaderName(s)) {
            out = s;
            return true;
        }
    }
    return false;
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    // Cloning a clone adds the suffix again.
    copy->SetName(Name() + " (Instance)");
    return copy;
}

namespace {

// A missing key counts as success and leaves out at the caller's default; only a present but
// malformed value fails.
bool ReadColor(const nlohmann::json& j, const char* key, Color& out, std::string& error) {
    if (!j.contains(key)) return true;
    const auto& v = j[key];
    // The type test must come first, because get throws on a value that is not a string.
    if (!v.is_string() || !Color::FromHex(v.get<std::string>().c_str(), out)) {
        error = std::string("\"") + key + "\" must be a colour like \"#rrggbb\" or \"#rrggbbaa\"";
        return false;
    }
    return true;
}

bool ReadVec2(const nlohmann::json& j, const char* key, Vec2& out, std::string& error) {
    if (!j.contains(key)) return true;
    const auto& v = j[key];
    // The size is checked before the elements are indexed.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        error = std::string("\"") + key + "\" must be an array of two numbers";
        return false;
    }
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

// The fields of a material file's object.
std::shared_ptr<Material> ReadMaterial(const nlohmann::json& j, std::string& error) {
    auto mat = std::make_shared<Material>();
    Color color = Color::White(), emission = Color::Black();
    Vec2 offset{0, 0}, scale{1, 1};
    // Stops at the first bad field, so error describes that one, and nothing is set on the
    // material before all four have passed.
    if (!ReadColor(j, "color", color, error) || !ReadColor(j, "emission", emission, error) ||
        !ReadVec2(j, "offset", offset, error) || !ReadVec2(j, "scale", scale, error))
        return nullptr;
    mat->SetColor(color);
    mat->SetEmission(emission);
    mat->SetMainTextureOffset(offset);
    mat->SetMainTextureScale(scale);
    if (j.contains("shader")) {
        MaterialShader shader;
        if (!j["shader"].is_string() ||
            !ParseMaterialShader(j["shader"].get<std::string>(), shader)) {
            error = "\"shader\" must be \"opaque\", \"transparent\" or \"unlit\"";
            return nullptr;
        }
        mat->SetShader(shader);
    }
    if (j.contains("texture") && !j["texture"].is_null()) {
        if (!j["texture"].is_string()) {
            error = "\"texture\" must be a texture name";
            return nullptr;
        }
        std::string texName = j["texture"].get<std::string>();
        // An empty name, like null or a missing key, means that no texture is set here.
        if (!texName.empty()) {
            std::string texError;
            auto tex = AssetRegistry::Find(Texture2D::kAssetKind, texName, &texError);
            if (!tex) {
                error = "texture \"" + texName + "\": " + texError;
                return nullptr;
            }
            // Null when the asset found under this name is of another type.
            auto typed = std::dynamic_pointer_cast<Texture2D>(tex);
            if (!typed) {
                error = "\"" + texName + "\" is not a texture";
                return nullptr;
            }
            mat->SetMainTexture(std::move(typed));
        }
    }
    return mat;
}

}  // namespace

std::shared_ptr<Material> Material::FromJson(const std::string& text, const std::string& label,
                                             std::string& error) {
    nlohmann::json j;
    if (!ParseJsonText(text, label, j, error)) return nullptr;
    if (!j.is_object()) {
        error = label + ": expected a JSON object";
        return nullptr;
    }
    auto mat = ReadMaterial(j, error);
    if (!mat) error = label + ": " + error;
    return mat;
}

std::shared_ptr<Material> Material::LoadFile(const std::string& name, std::string& error) {
    // Checked before the name goes into a path, so a ".." segment cannot lead out of the materials
    // folder.
    if (!IsSafeAssetName(name)) {
        error = "material name \"" + name + "\" is not a valid asset name";
        return nullptr;
    }
    std::string path = AssetRegistry::AssetsRoot() + "/materials/" + name + ".json";
    std::string text, readError;
    if (!ReadAssetFile(path, text, readError)) {
        error = "material \"" + name + "\": " + readError;
        return nullptr;
    }
    std::string parseError;
    auto mat = FromJson(text, path, parseError);
    if (!mat) {
        error = "material \"" + name + "\": " + parseError;
        return nullptr;
    }
    return mat;
}

// Accepts segments separated by slashes, up to 200 bytes in all. "props/crate (2)" passes; "/a",
// "a//b" and "a/" fail on an empty segment and "../a" on its first one, while "a..b" passes
// because only whole segments are compared with the dots.
bool IsSafeAssetName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    std::string segment;
    auto segmentOk = [](const std::string& s) { return !s.empty() && s != "." && s != ".."; };
    for (char c : name) {
        if (c == '/') {
            if (!segmentOk(segment)) return false;
            segment.clear();
            continue;
        }
        bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-' ||
                  c == '.' || c == '(' || c == ')';
        if (!ok) return false;
        segment += c;
    }
    // The last segment has no slash after it, so it is tested here.
    return segmentOk(segment);
}

bool ReadAssetFile(const std::string& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream ss;
    // An empty file inserts nothing, which marks ss as failed but not in, so it returns true with
    // empty text.
    ss << in.rdbuf();
    if (in.bad()) {
        error = "error reading " + path;
        return false;
    }
    out = ss.str();
    return true;
}

}  // namespace crowdrun
