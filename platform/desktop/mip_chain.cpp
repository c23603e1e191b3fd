/*
 * Builds a mipmap chain by repeatedly averaging 2x2 blocks of bytes and uploads each level to the
 * bound 2D texture.
 */
#include "platform/desktop/mip_chain.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace crowdrun {

MipLevel HalveLevel(const uint8_t* pixels, int width, int height, int channels) {
    MipLevel out;
    out.width = std::max(1, width / 2);
    out.height = std::max(1, height / 2);
    out.pixels.resize(size_t(out.width) * size_t(out.height) * size_t(channels));
    const size_t stride = size_t(width) * size_t(channels);
    for (int y = 0; y < out.height; ++y) {
        // The clamp makes a height of 1 read its row twice. A height of 5 gives two rows, from
        // rows 0-1 and 2-3.
        const int y0 = std::min(2 * y, height - 1);
        const int y1 = std::min(2 * y + 1, height - 1);
        const uint8_t* row0 = pixels + size_t(y0) * stride;
        const uint8_t* row1 = pixels + size_t(y1) * stride;
        uint8_t* dst = out.pixels.data() + size_t(y) * size_t(out.width) * size_t(channels);
        for (int x = 0; x < out.width; ++x) {
            const size_t x0 = size_t(std::min(2 * x, width - 1)) * size_t(channels);
            const size_t x1 = size_t(std::min(2 * x + 1, width - 1)) * size_t(channels);
            for (int c = 0; c < channels; ++c) {
                const unsigned sum =
                    unsigned(row0[x0 + c]) + row0[x1 + c] + row1[x0 + c] + row1[x1 + c];
                // Adding 2 rounds to nearest: a sum of 42 gives 11, not 10. The largest sum, 1020,
                // still gives 255.
                dst[size_t(x) * size_t(channels) + size_t(c)] = uint8_t((sum + 2) / 4);
            }
        }
    }
    return out;
}

void UploadWithMipmaps(int internalFormat, unsigned format, int channels, int width, int height,
                       const uint8_t* pixels) {
    // Rows are packed, while GL's default alignment of 4 would expect padding after, say, a 2-byte
    // row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    MipLevel level;
    const uint8_t* src = pixels;
    int w = width, h = height;
    // An 8x2 image yields 4x1, 2x1 and 1x1 as levels 1 to 3.
    for (int index = 1; w > 1 || h > 1; ++index) {
        level = HalveLevel(src, w, h, channels);
        w = level.width;
        h = level.height;
        glTexImage2D(GL_TEXTURE_2D, index, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE,
                     level.pixels.data());
        // The assignment above replaced the storage src pointed into, so it must be re-aimed
        // before the next round.
        src = level.pixels.data();
    }
}

}  // namespace crowdrun
