#pragma once
// Screenshots as PNG files.
#include <string>

#include "platform/render/texture.h"

namespace crowdrun {

// Writes the texture (row 0 at the bottom, as captures come) upright; false with `error`
// when the texture is empty or the file cannot be written.
bool WritePng(const Texture2D& texture, const std::string& path, std::string& error);

}  // namespace crowdrun
