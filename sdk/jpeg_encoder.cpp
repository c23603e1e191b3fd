/*
 * Turns a texture's float pixels into packed 8-bit RGB and compresses them in memory with
 * TurboJPEG, reporting failure as an empty vector plus an error text.
 */
#include "sdk/jpeg_encoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace crowdrun {
namespace {

unsigned char ToByte(float v) {
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 1) return 255;
    // Rounds to nearest: 0.5 gives 127.5, hence 128.
    return static_cast<unsigned char>(std::lround(v * 255.0f));
}

struct TjHandleDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};

}  // namespace

std::vector<unsigned char> EncodeToJPG(const Texture2D& tex, int quality, std::string& error) {
    const int w = tex.width();
    const int h = tex.height();
    if (w <= 0 || h <= 0) {
        error = "the texture is empty";
        return {};
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    const auto& px = tex.pixels();
    // Relies on pixels() holding width times height entries, the count rgb was sized for.
    for (size_t i = 0, n = px.size(); i < n; ++i) {
        rgb[i * 3 + 0] = ToByte(px[i].r);
        rgb[i * 3 + 1] = ToByte(px[i].g);
        rgb[i * 3 + 2] = ToByte(px[i].b);
    }

    std::unique_ptr<void, TjHandleDeleter> handle(tjInitCompress());
    if (!handle) {
        error = std::string("JPEG encoder: ") + tjGetErrorStr();
        return {};
    }
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // Pitch 0 means rows without padding. With out null, TurboJPEG allocates the buffer itself, so
    // both paths below release it with tjFree. Quality 0 becomes 1 and 150 becomes 100.
    const int rc = tjCompress2(handle.get(), rgb.data(), w, 0, h, TJPF_RGB, &out, &outSize,
                               TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_BOTTOMUP);
    if (rc != 0) {
        error = std::string("JPEG encoder: ") + tjGetErrorStr2(handle.get());
        tjFree(out);
        return {};
    }
    std::vector<unsigned char> bytes(out, out + outSize);
    tjFree(out);
    return bytes;
}

}  // namespace crowdrun
