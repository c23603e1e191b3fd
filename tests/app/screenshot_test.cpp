// The first level as a player sees it: the real game, rendered with a real GL context (SDL's
// offscreen driver where there is no display), written to a PNG and read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/app_options.h"
#include "app/game_app.h"
#include "platform/log/log.h"
#ifdef HAVE_CROWDRUN_DESKTOP
#include "platform/desktop/desktop_app.h"
#endif

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define CROWDRUN_LSAN 1
#endif

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

bool Near(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

#ifdef HAVE_CROWDRUN_DESKTOP
// Runs the game as the command line would; `noGl` says it failed for want of an OpenGL context.
int RunGameInAWindow(const AppOptions& o, bool& noGl) {
    CapturingLogSink log;
#ifdef CROWDRUN_LSAN
    // Mesa's driver and SDL_mixer leave a few blocks behind when SDL unloads them; the desktop
    // tests keep the driver loaded and check the front end's own allocations.
    __lsan_disable();
#endif
    const int code = RunGame(o);
#ifdef CROWDRUN_LSAN
    __lsan_enable();
#endif
    noGl = code != 0 &&
           (log.Contains("OpenGL") || log.Contains("GL context") || log.Contains("video"));
    return code;
}

TEST(Screenshot, FirstLevelShowsTheTrackTheCrowdAndTheMainMenu) {
    const fs::path dir =
        fs::temp_directory_path() / ("crowdrun-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path png = dir / "first_level.png";

    AppOptions o;
    o.mode = RunMode::Window;
    o.screenshot = png.string();
    // Before the level's interstitial placeholder, which comes 0.8 s after the level starts.
    o.frames = 30;
    o.framesGiven = true;
    o.dataDir = (dir / "data").string();
    bool noGl = false;
    const int code = RunGameInAWindow(o, noGl);
    if (noGl) GTEST_SKIP() << "no OpenGL context could be had here: the screenshot cannot be taken";
    ASSERT_EQ(code, 0);
    std::printf("[ shot     ] %s\n", png.c_str());

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << "the screenshot is not a readable PNG";
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    auto at = [&](int x, int y) {
        const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
        return Rgb{p[0], p[1], p[2]};
    };

    std::set<int> colours;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            Rgb c = at(x, y);
            colours.insert((c.r / 16) << 8 | (c.g / 16) << 4 | (c.b / 16));
        }
    EXPECT_GT(colours.size(), 60u) << "a blank or flat image";

    // The leading runner in skin 0 near the middle of the screen, where the camera frames it.
    const Rgb skin0{0x2f, 0x7d, 0xf6};
    int crowdPixels = 0;
    for (int y = h * 45 / 100; y < h * 75 / 100; ++y)
        for (int x = w * 35 / 100; x < w * 65 / 100; ++x)
            crowdPixels += Near(at(x, y), skin0, 70) ? 1 : 0;
    EXPECT_GT(crowdPixels, 40) << "no runner in the crowd's colour near the screen centre";

    // The main menu's start button, green, in the lower part of the screen.
    const Rgb startGreen{0x35, 0xc7, 0x5a};
    int buttonPixels = 0;
    for (int y = h / 2; y < h; ++y)
        for (int x = 0; x < w; ++x) buttonPixels += Near(at(x, y), startGreen, 40) ? 1 : 0;
    EXPECT_GT(buttonPixels, 5000) << "the main menu's start button is missing";

    // The grey track fills the lower middle of the view.
    int trackPixels = 0;
    for (int y = h * 35 / 100; y < h * 60 / 100; ++y) {
        Rgb c = at(w / 2, y);
        trackPixels += (std::abs(c.r - c.g) < 20 && std::abs(c.g - c.b) < 20 && c.r > 90) ? 1 : 0;
    }
    EXPECT_GT(trackPixels, h / 10) << "no track under the crowd";
    stbi_image_free(px);
}

// Pixels of the main menu's green start button in a screenshot; -1 if it is no readable PNG.
int StartButtonPixels(const fs::path& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    if (!px) return -1;
    const Rgb startGreen{0x35, 0xc7, 0x5a};
    int count = 0;
    for (int y = h / 2; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
            count += Near(Rgb{p[0], p[1], p[2]}, startGreen, 40) ? 1 : 0;
        }
    stbi_image_free(px);
    return count;
}

TEST(Screenshot, EveryKthFrameOfARunTheBotPlaysIsWrittenInOrder) {
    const fs::path dir =
        fs::temp_directory_path() / ("crowdrun-shots-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    AppOptions o;
    o.mode = RunMode::Window;
    o.screenshot = (dir / "run.png").string();
    o.screenshotEvery = 10;
    o.autoplay = true;
    o.seed = 1;
    o.frames = 30;  // the frame count ends the bot's play; the level is not over yet
    o.framesGiven = true;
    o.dataDir = (dir / "data").string();
    bool noGl = false;
    const int code = RunGameInAWindow(o, noGl);
    if (noGl)
        GTEST_SKIP() << "no OpenGL context could be had here: the screenshots cannot be taken";
    ASSERT_EQ(code, 0);
    for (const char* name : {"run-0010.png", "run-0020.png", "run-0030.png", "run.png"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_FALSE(fs::exists(dir / "run-0040.png")) << "more frames ran than were asked for";
    EXPECT_EQ(fs::file_size(dir / "run-0030.png"), fs::file_size(dir / "run.png"))
        << "the last numbered shot is the final frame";
    // Without the bot the menu's button (over 5,000 pixels) still shows at this frame (the test
    // above); the bot tapped it, and what is left of that green is grass.
    const int green = StartButtonPixels(dir / "run-0030.png");
    EXPECT_GE(green, 0) << "run-0030.png is no readable PNG";
    EXPECT_LT(green, 5000) << "the bot did not start the run";
    fs::remove_all(dir);
}
#else
TEST(Screenshot, FirstLevelShowsTheTrackTheCrowdAndTheMainMenu) {
    GTEST_SKIP() << "this build has no desktop front end (CROWDRUN_BUILD_DESKTOP=OFF)";
}
#endif

TEST(Screenshot, NumberedShotsSitBesideTheScreenshot) {
#ifdef HAVE_CROWDRUN_DESKTOP
    EXPECT_EQ(NumberedShotPath("shots/run.png", 7), "shots/run-0007.png");
    EXPECT_EQ(NumberedShotPath("/tmp/a.b/run.png", 12345), "/tmp/a.b/run-12345.png");
    EXPECT_EQ(NumberedShotPath("run", 1), "run-0001");
#else
    GTEST_SKIP() << "this build has no desktop front end";
#endif
}

}  // namespace
}  // namespace crowdrun
