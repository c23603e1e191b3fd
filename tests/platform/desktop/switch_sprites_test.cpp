// The settings switches draw their on and off faces from image files: without them both faces
// were the same generated tile and a switch looked dead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/desktop/sprite_images.h"
#include "platform/render/texture.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

// The environment variable wins only when set and not empty; otherwise the assets folder next to
// the tests folder is used.
fs::path AssetsRoot() {
    if (const char* env = std::getenv("CROWDRUN_ASSETS"); env && *env) return env;
    return fs::path(CROWDRUN_TESTS_DIR).parent_path() / "assets";
}

// Averages only pixels at least half opaque, so the clear margin around a face doesn't pull both
// means together. With no such pixel it returns transparent black instead of dividing by zero.
Color MeanOpaqueColour(const Texture2D& t) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            Color c = t.GetPixel(x, y);
            if (c.a < 0.5f) continue;
            r += c.r, g += c.g, b += c.b, ++n;
        }
    return n ? Color(float(r / n), float(g / n), float(b / n)) : Color(0, 0, 0, 0);
}

TEST(SwitchSprites, OnAndOffFacesOfBothSwitchesLookClearlyDifferent) {
    for (const char* name : {"sound", "vibration"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto on = LoadImageFile(
            (AssetsRoot() / "sprites" / ("button_" + std::string(name) + "_on.png")).string(),
            error);
        ASSERT_TRUE(on) << error;
        auto off = LoadImageFile(
            (AssetsRoot() / "sprites" / ("button_" + std::string(name) + "_off.png")).string(),
            error);
        ASSERT_TRUE(off) << error;
        const Color a = MeanOpaqueColour(*on), b = MeanOpaqueColour(*off);
        // Sum of the three channel differences, from 0 to 3. Means of (0.5, 0.5, 0.5) and (0.6,
        // 0.6, 0.55) give 0.25 and fail; a difference of 0.2 in two channels gives 0.4 and passes.
        const float distance = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        EXPECT_GT(distance, 0.3f) << "the two faces are too alike to tell on from off";
    }
}

}  // namespace
}  // namespace crowdrun
