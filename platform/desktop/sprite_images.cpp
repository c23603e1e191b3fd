/*
 * Loads image files into textures and resolves sprite names to something drawable. Find looks in
 * its map first; on a miss it works out a generated shape, tries the files, and stores the result
 * whatever came of it. A file added or changed later is therefore not noticed by the same object.
 */
#include "platform/desktop/sprite_images.h"

#include <stb_image.h>

#include <filesystem>

#include "platform/log/log.h"
#include "platform/render/material.h"

namespace crowdrun {

std::shared_ptr<Texture2D> LoadImageFile(const std::string& path, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb return RGBA whatever the file holds, which the row arithmetic below
    // relies on.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        error = std::string("cannot read the image: ") +
                (stbi_failure_reason() ? stbi_failure_reason() : "?");
        return nullptr;
    }
    if (!Texture2D::ValidSize(w, h)) {
        stbi_image_free(data);
        error = "the image is " + std::to_string(w) + "x" + std::to_string(h) + ", too big";
        return nullptr;
    }
    std::vector<Color> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        // stb gives the top row first: with h 4, texture row 0 comes from file row 3.
        const unsigned char* row = data + size_t(h - 1 - y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x)
            px[size_t(y) * size_t(w) + size_t(x)] = {row[x * 4] / 255.0f, row[x * 4 + 1] / 255.0f,
                                                     row[x * 4 + 2] / 255.0f,
                                                     row[x * 4 + 3] / 255.0f};
    }
    stbi_image_free(data);
    auto tex = std::make_shared<Texture2D>(w, h);
    tex->SetPixels(std::move(px));
    tex->wrapMode = TextureWrapMode::Clamp;
    tex->Apply();
    return tex;
}

SpriteImage SpriteImages::Find(std::string_view name) {
    // The map's transparent comparison looks up the string_view without building a string.
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        Entry e;
        e.image = GeneratedSprite(name);
        const std::string n(name);
        if (IsSafeAssetName(n)) {
            for (const char* ext : {".png", ".jpg"}) {
                const std::string path = root_ + "/sprites/" + n + ext;
                std::error_code ec;
                // The error_code overload reports a failed check as false instead of throwing.
                if (!std::filesystem::is_regular_file(path, ec)) continue;
                std::string error;
                e.texture = LoadImageFile(path, error);
                if (!e.texture) Log::Error("ui: sprite \"" + n + "\": " + error);
                // The first file found ends the search, so an unreadable .png does not fall
                // through to the .jpg. The generated shape stands in, and the error is logged once
                // because the entry is kept.
                break;
            }
        }
        it = entries_.emplace(n, std::move(e)).first;
    }
    Entry& e = it->second;
    if (!e.texture) return e.image;
    SpriteImage img;
    // The GL name is asked of the cache on each call and not stored in the entry.
    img.texture = reinterpret_cast<ImTextureID>(intptr_t(textures_.Get(e.texture)));
    img.width = float(e.texture->width());
    img.height = float(e.texture->height());
    return img;
}

}  // namespace crowdrun
