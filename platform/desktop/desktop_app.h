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
    // With a screenshot: every this many frames also `NumberedShotPath(screenshotPath, frame)`.
    int screenshotEvery = 0;
    // With a screenshot: plays the frames instead of running a fixed count (the autoplay bot).
    // `step` runs one frame of 1/60 s, writes the numbered shot that falls on it and returns
    // false once `frames` (when above 0) have run or the window is gone. Returns false if the
    // play failed; the screenshot is written either way.
    std::function<bool(const std::function<bool()>& step)> drive;
    // Called after each frame of a window that is not taking a screenshot; false ends the run.
    std::function<bool()> afterFrame;
};

// "shots/run.png" and 7 give "shots/run-0007.png": a frame sequence that lists in order.
std::string NumberedShotPath(const std::string& path, int frame);

// Returns the process exit code: 0, or 1 if the window or the screenshot failed.
int RunDesktop(Engine& engine, const DesktopOptions& options);

}  // namespace crowdrun
