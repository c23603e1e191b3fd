#pragma once
// JPEG encoding of textures through libjpeg-turbo. Colours are clamped to [0, 1]; alpha is
// dropped; the bottom-up rows of a texture come out top row first, as images are viewed.
#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace crowdrun {

// Empty, with the reason in `error`, when the texture is empty or the encoder fails.
std::vector<unsigned char> EncodeToJPG(const Texture2D& tex, int quality, std::string& error);

}  // namespace crowdrun
