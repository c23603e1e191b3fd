/*
 * Stores texture pixels in memory and fills them from game code, PPM data, generated patterns or a
 * screen capture. Writers check size or coordinates before touching anything, so the buffer keeps
 * exactly width times height colours and a refused call leaves the old image whole. A successful
 * write only marks the texture dirty; Apply then moves the version. The PPM decoder and the
 * pattern maker call Apply themselves, so what they return is already published.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"

namespace crowdrun {

// Run before sizes are cast to size_t, where a negative would turn huge. The limit also bounds a
// texture to 8192 * 8192 = 67,108,864 pixels.
bool Texture2D::ValidSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxSize && height <= kMaxSize;
}

Texture2D::Texture2D(int width, int height) : Texture2D(width, height, Color::Clear()) {}

Texture2D::Texture2D(int width, int height, Color fill) {
    if (!ValidSize(width, height)) {
        Log::Error("texture size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is outside 1.." + std::to_string(kMaxSize) + "; the texture is empty");
        return;
    }
    width_ = width;
    height_ = height;
    // Passing a value matters: the allocator leaves pixels added by a plain resize unwritten.
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    dirty_ = true;
}

namespace {

// The wanted count is the buffer's own size, so a 0 x 0 texture accepts an empty list and refuses
// every other.
bool SizeMatches(size_t given, size_t wanted, int width, int height) {
    if (given == wanted) return true;
    Log::Error("Texture2D.SetPixels: " + std::to_string(given) + " colours for a texture of " +
               std::to_string(width) + " x " + std::to_string(height) + "; nothing changed");
    return false;
}

}  // namespace

bool Texture2D::SetPixels(const std::vector<Color>& colors) {
    if (!SizeMatches(colors.size(), pixels_.size(), width_, height_)) return false;
    // The two vector types differ in their allocator, so the colours are copied across one by one.
    pixels_.assign(colors.begin(), colors.end());
    dirty_ = true;
    return true;
}

bool Texture2D::SetPixels(const PixelBuffer& colors) {
    if (!SizeMatches(colors.size(), pixels_.size(), width_, height_)) return false;
    pixels_ = colors;
    dirty_ = true;
    return true;
}

bool Texture2D::AdoptPixels(int width, int height, PixelBuffer&& colors) {
    // The size is tested first, so the product is formed only from values in range. On failure the
    // buffer has not been moved from and the caller still owns its contents.
    if (!ValidSize(width, height) ||
        colors.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        Log::Error("Texture2D.AdoptPixels: " + std::to_string(colors.size()) + " colours for " +
                   std::to_string(width) + " x " + std::to_string(height) + "; nothing changed");
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(colors);
    dirty_ = true;
    return true;
}

Color Texture2D::GetPixel(int x, int y) const {
    // An empty texture has to leave here: clamp with an upper bound of -1 below its lower bound of
    // 0 is undefined.
    if (pixels_.empty()) return Color::Clear();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Color c) {
    // On a 0 x 0 texture every coordinate lands here, so the write below needs no test for an
    // empty buffer.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        Log::Error("Texture2D.SetPixel: (" + std::to_string(x) + ", " + std::to_string(y) +
                   ") is outside " + std::to_string(width_) + " x " + std::to_string(height_));
        return;
    }
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
    dirty_ = true;
}

bool Texture2D::Resize(int width, int height) {
    if (!ValidSize(width, height)) {
        Log::Error("Texture2D.Resize: size " + std::to_string(width) + " x " +
                   std::to_string(height) + " is outside 1.." + std::to_string(kMaxSize));
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color::Clear());
    dirty_ = true;
    return true;
}

// The version moves even when nothing was written, so call this once after a group of writes
// rather than after each pixel.
void Texture2D::Apply() {
    ++version_;
    dirty_ = false;
}

std::shared_ptr<Texture2D> Texture2D::CaptureScreen() {
    return ScreenCapture::CaptureScreenshotAsTexture();
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error("screen capture: no engine is running");
        return nullptr;
    }
    auto shot = engine->System<RenderSystem>().backend().Capture();
    // The null is logged and still passed on, so callers must test the result.
    if (!shot) Log::Error("screen capture: the render backend returned no image");
    return shot;
}

// [SECTION] PPM

namespace {

// Walks the header, and the samples of a text image, with one shared position. It keeps a
// reference to the bytes, which must outlive it.
class PpmReader {
public:
    explicit PpmReader(const std::string& b) : b_(b) {}

    // Next header number, skipping blanks and comments.
    bool Number(long& out) {
        // Goes round again after each comment, since more blanks or another comment may follow it.
        for (;;) {
            while (pos_ < b_.size() && std::isspace(static_cast<unsigned char>(b_[pos_]))) ++pos_;
            if (pos_ < b_.size() && b_[pos_] == '#') {
                while (pos_ < b_.size() && b_[pos_] != '\n') ++pos_;
                continue;
            }
            break;
        }
        size_t start = pos_;
        long v = 0;
        while (pos_ < b_.size() && std::isdigit(static_cast<unsigned char>(b_[pos_]))) {
            v = v * 10 + (b_[pos_] - '0');
            // Stopping here keeps v far from overflow even where long has 32 bits: the largest
            // value formed is 10,000,009.
            if (v > 1000000) return false;
            ++pos_;
        }
        out = v;
        // False if no digit was found, as at the end of the data or on a minus sign.
        return pos_ > start;
    }
    size_t pos_ = 0;
    const std::string& b_;
};

}  // namespace

std::shared_ptr<Texture2D> DecodePpm(const std::string& bytes, std::string& error) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '6' && bytes[1] != '3')) {
        error = "not a PPM image (P6 or P3)";
        return nullptr;
    }
    const bool binary = bytes[1] == '6';
    PpmReader r(bytes);
    r.pos_ = 2;
    long w = 0, h = 0, maxval = 0;
    if (!r.Number(w) || !r.Number(h) || !r.Number(maxval)) {
        error = "bad PPM header";
        return nullptr;
    }
    // The casts to int lose nothing, because Number refuses values above 1,000,000.
    if (!Texture2D::ValidSize(static_cast<int>(w), static_cast<int>(h))) {
        error = "PPM size " + std::to_string(w) + " x " + std::to_string(h) + " is not supported";
        return nullptr;
    }
    if (maxval < 1 || maxval > 65535) {
        error = "bad PPM maximum value " + std::to_string(maxval);
        return nullptr;
    }
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    std::vector<float> samples(count);
    const float scale = 1.0f / static_cast<float>(maxval);
    if (binary) {
        // Number stopped right after the last digit. Exactly one byte is skipped, as the first
        // sample may itself have the value of a blank, such as 10 or 32.
        ++r.pos_;  // the single blank after the header
        const size_t width = maxval > 255 ? 2 : 1;
        if (bytes.size() < r.pos_ + count * width) {
            error = "PPM pixel data is truncated";
            return nullptr;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + r.pos_);
        for (size_t i = 0; i < count; ++i) {
            // Two-byte samples have the high byte first: bytes 1 and 44 give 1 * 256 + 44 = 300.
            unsigned v = width == 2 ? (p[2 * i] << 8 | p[2 * i + 1]) : p[i];
            // A sample can exceed the declared maximum: 200 with a maximum of 100 would give 2.0
            // and is held at 1.
            samples[i] = std::min(1.0f, static_cast<float>(v) * scale);
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            long v = 0;
            if (!r.Number(v)) {
                error = "PPM pixel data is truncated";
                return nullptr;
            }
            samples[i] = std::min(1.0f, static_cast<float>(v) * scale);
        }
    }
    auto tex = std::make_shared<Texture2D>(static_cast<int>(w), static_cast<int>(h));
    std::vector<Color> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    // With three rows, y = 0 takes file row 2 and y = 2 takes file row 0.
    for (long y = 0; y < h; ++y) {
        // The file lists the top row first.
        const float* row = &samples[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 3];
        for (long x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y * w + x)] = {row[x * 3], row[x * 3 + 1], row[x * 3 + 2],
                                                      1};
    }
    tex->SetPixels(std::move(pixels));
    tex->Apply();
    return tex;
}

std::shared_ptr<Texture2D> MakeBuiltInTexture(const std::string& name) {
    std::shared_ptr<Texture2D> tex;
    if (name == "white") {
        tex = std::make_shared<Texture2D>(4, 4, Color::White());
    } else if (name == "black") {
        tex = std::make_shared<Texture2D>(4, 4, Color::Black());
    } else if (name == "checker") {
        tex = std::make_shared<Texture2D>(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Squares of 8 pixels: (0, 0) sums to 0 and is 0.75, (8, 0) sums to 1 and is
                // white, (8, 8) sums to 2 and is 0.75 again. The pattern repeats every 16 pixels,
                // which divides 64, so it tiles without a seam.
                float v = ((x / 8 + y / 8) % 2) ? 1.0f : 0.75f;
                tex->SetPixel(x, y, {v, v, v, 1});
            }
    } else if (name == "stripes") {
        // Vertical bands; scrolled sideways they read as motion.
        tex = std::make_shared<Texture2D>(64, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 64; ++x) {
                // Bands 16 pixels wide, starting with 0.8. Two bands make 32, which divides the
                // width, so the texture wraps without a seam.
                float v = (x / 16) % 2 ? 1.0f : 0.8f;
                tex->SetPixel(x, y, {v, v, v, 1});
            }
    } else {
        // Leaves before Apply, where tex would still be null.
        return nullptr;
    }
    tex->Apply();
    return tex;
}

}  // namespace crowdrun
