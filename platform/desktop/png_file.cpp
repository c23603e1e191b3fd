/*
 * Converts a float texture to 8-bit RGBA, turning its rows top first, and has stb write the PNG.
 */
#include "platform/desktop/png_file.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace crowdrun {

bool WritePng(const Texture2D& texture, const std::string& path, std::string& error) {
    const int w = texture.width(), h = texture.height();
    if (w < 1 || h < 1) {
        error = "the image is empty";
        return false;
    }
    const auto& px = texture.pixels();
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
    auto byte = [](float v) {
        // Clamping first keeps out-of-range colours from wrapping in the byte; 0.5 becomes 127.5
        // and rounds to 128.
        return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    for (int y = 0; y < h; ++y) {
        // PNG rows run from the top: with h 3, output row 0 reads texture row 2.
        const Color* src = &px[size_t(h - 1 - y) * size_t(w)];
        unsigned char* dst = &rgba[size_t(y) * size_t(w) * 4];
        for (int x = 0; x < w; ++x) {
            dst[x * 4] = byte(src[x].r);
            dst[x * 4 + 1] = byte(src[x].g);
            dst[x * 4 + 2] = byte(src[x].b);
            dst[x * 4 + 3] = byte(src[x].a);
        }
    }
    // The last argument is the row stride in bytes, four per pixel.
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace crowdrun
