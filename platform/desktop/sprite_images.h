#pragma once
// Sprite names to images: assets/sprites/<name>.png (or .jpg) when the file is there, else
// the shape GeneratedSprite picks. Names that are not safe relative asset names never reach
// the file system. Lookups, misses included, are remembered.
#include <map>
#include <memory>
#include <string>

#include "platform/desktop/gl_resources.h"
#include "platform/desktop/ui_draw.h"

namespace crowdrun {

// Reads an image file into a texture (row 0 at the bottom); null with `error` if it cannot.
std::shared_ptr<Texture2D> LoadImageFile(const std::string& path, std::string& error);

class SpriteImages : public SpriteSource {
public:
    SpriteImages(GlTextureCache& textures, std::string assetsRoot)
        : textures_(textures), root_(std::move(assetsRoot)) {}
    SpriteImage Find(std::string_view name) override;

private:
    struct Entry {
        std::shared_ptr<Texture2D> texture;  // null: a generated shape
        SpriteImage image;
    };
    GlTextureCache& textures_;
    std::string root_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace crowdrun
