#pragma once
// The desktop front end's entry point: a window over the running engine until it is closed
// or the game quits. The app fills DesktopOptions from its command line.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/engine/engine.h"

namespace crowdrun {

struct DesktopOptions {
    int width = 540;  // window points; a phone held upright
    int height = 960;
    std::string title = "crowdrun";
    bool vsync = true;
    bool hidden = false;  // no window on screen (screenshots)
    int msaaSamples = 4;
    bool preferEs = false;  // an OpenGL ES 3.0 context where the driver offers one
    bool audio = true;
    // Where the glyph scan reads the assets in use; empty: AssetRegistry::AssetsRoot().
    std::string assetsRoot;
    // Characters the font holds besides those of the assets: what the build found in the code.
    std::span<const uint32_t> textCodepoints;
    // Non-empty: run `frames` frames of 1/60 s, write the screen to this PNG and return.
    std::string screenshotPath;
    // With a screenshot: frames before the capture. Otherwise frames to run before returning,
    // 0 for as long as the window stays open.
    int frames = 0;
    // Called after each frame of a window that is not taking a screenshot; false ends the run.
    std::function<bool()> afterFrame;
};

// Returns the process exit code: 0, or 1 if the window or the screenshot failed.
int RunDesktop(Engine& engine, const DesktopOptions& options);

}  // namespace crowdrun
