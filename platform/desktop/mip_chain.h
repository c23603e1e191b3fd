#pragma once
// Mipmaps made on the CPU. glGenerateMipmap on a software GL driver draws every level through
// a blit shader that the driver compiles the first time it is asked, per texture format, and
// that compile is the larger part of a window's start-up; averaging the levels here costs a
// few milliseconds.
#include <cstdint>
#include <vector>

namespace crowdrun {

struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows of width * channels bytes, no padding
};

// The next level down: each side halved (at least 1), each texel the rounded mean of the 2x2
// texels it starts at. A side of 1 repeats its one texel; the last texel of an odd side is left
// out, as halving drops it.
MipLevel HalveLevel(const uint8_t* pixels, int width, int height, int channels);

// Uploads `pixels` as level 0 of the bound GL_TEXTURE_2D and every level below it down to 1x1.
void UploadWithMipmaps(int internalFormat, unsigned format, int channels, int width, int height,
                       const uint8_t* pixels);

}  // namespace crowdrun
