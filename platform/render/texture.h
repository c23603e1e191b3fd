#pragma once
// Textures with float RGBA pixels kept in memory, readable and writable by game code.
//
// Pixels are stored row after row from the bottom row up: index = y * width + x, and row 0
// is what uv v = 0 samples (the layout glTexImage2D takes as it is). Writes change the
// memory copy only; Apply() publishes them, and a backend re-uploads a texture whose
// version() moved since its last upload.
//
// Assets of kind "textures" load from assets/textures/<name>.ppm (binary P6 or text P3),
// or are generated when the name is a built-in one: "white", "black", "checker", "stripes".
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/asset.h"

namespace crowdrun {

// Pixel storage whose growth leaves new pixels unwritten until someone writes them, so that
// a large result buffer is first touched by whoever fills it (TextureScale's workers), not
// cleared beforehand on the calling thread. Every other way in writes a value.
template <class T>
struct UnclearedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <class U>
    UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U*) noexcept {}  // default-insertion: left for the writer
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelBuffer = std::vector<Color, UnclearedAllocator<Color>>;

enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear };

class Texture2D : public Asset {
public:
    static constexpr const char* kAssetKind = "textures";
    // Largest width or height accepted; bigger sizes are refused with an error.
    static constexpr int kMaxSize = 8192;

    Texture2D() = default;
    // Cleared to transparent black. A size outside 1..kMaxSize logs an error and gives 0 x 0.
    Texture2D(int width, int height);
    Texture2D(int width, int height, Color fill);

    int width() const { return width_; }
    int height() const { return height_; }

    // A copy of every pixel, row after row.
    std::vector<Color> GetPixels() const { return {pixels_.begin(), pixels_.end()}; }
    // The pixels without a copy.
    const PixelBuffer& pixels() const { return pixels_; }
    // Needs exactly width * height colours; otherwise logs an error and changes nothing.
    bool SetPixels(const std::vector<Color>& colors);
    bool SetPixels(const PixelBuffer& colors);
    // A new size and its pixels in one go, without clearing first; the buffer must hold
    // exactly width * height written colours. False (logged, texture unchanged) otherwise.
    bool AdoptPixels(int width, int height, PixelBuffer&& colors);
    // Coordinates outside the texture are clamped to the nearest edge pixel.
    Color GetPixel(int x, int y) const;
    // Outside the texture: logs an error and changes nothing.
    void SetPixel(int x, int y, Color c);
    // New size, every pixel cleared to transparent black. A bad size logs an error, returns
    // false and leaves the texture as it was.
    bool Resize(int width, int height);
    // Publishes the pixel writes: bumps version() and clears dirty().
    void Apply();

    uint64_t version() const { return version_; }
    // Written since the last Apply().
    bool dirty() const { return dirty_; }

    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

    // What the screen shows, through the installed render backend; see ScreenCapture.
    static std::shared_ptr<Texture2D> CaptureScreen();

    static bool ValidSize(int width, int height);

private:
    int width_ = 0;
    int height_ = 0;
    PixelBuffer pixels_;
    uint64_t version_ = 1;
    bool dirty_ = false;
};

// Screen capture seam: asks the render backend of the running engine for the last frame it
// drew. The null (headless) backend returns a texture of the screen size filled with the
// main camera's background colour of the last frame (black before any frame). Null, with
// an error logged, when no engine is running.
class ScreenCapture {
public:
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
};

// Reads a PPM image (P6 or P3, 8 or 16 bits); rows are flipped so that row 0 is the bottom.
std::shared_ptr<Texture2D> DecodePpm(const std::string& bytes, std::string& error);
// A generated texture by built-in name; null for an unknown name.
std::shared_ptr<Texture2D> MakeBuiltInTexture(const std::string& name);

}  // namespace crowdrun
