/*
 * Runs the engine in an SDL window and turns the outcome into an exit code. With a screenshot path
 * it advances in fixed steps, by count or under the caller's drive function, and saves the picture
 * at the end; otherwise it steps the session until that ends, afterFrame declines or the frame
 * limit is reached.
 */
#include "platform/desktop/desktop_app.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/desktop/desktop_session.h"
#include "platform/log/log.h"

namespace crowdrun {
namespace {

// A variable that is set but empty counts as unset.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

int RunWindow(Engine& engine, const DesktopOptions& options) {
    // A hidden window needs no display: SDL can draw off-screen (llvmpipe and the like).
    if (options.hidden && !EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") &&
        !EnvSet("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DesktopSession session(engine);
    if (!session.Open(options)) return 1;
    if (!options.screenshotPath.empty()) {
        // Fixed steps, so the same scene and frame count give the same picture.
        const int frames = options.frames > 0 ? options.frames : options.drive ? 0 : 60;
        int ran = 0;
        bool shotsOk = true;
        const auto step = [&] {
            if (frames > 0 && ran >= frames) return false;
            if (!session.StepFixed(1.0f / 60.0f)) return false;
            ++ran;
            const bool numbered = options.screenshotEvery > 0 && ran % options.screenshotEvery == 0;
            // A failed numbered shot does not stop the run, but it makes the exit code 1.
            if (numbered && !session.SaveScreenshot(NumberedShotPath(options.screenshotPath, ran)))
                shotsOk = false;
            return true;
        };
        bool played = true;
        if (options.drive) {
            played = options.drive(step);
        } else {
            while (step()) {
            }
        }
        const DesktopFrameStats& s = session.lastStats();
        Log::Info("desktop: last frame: " + std::to_string(s.scene.drawCalls) +
                  " scene draw calls for " + std::to_string(s.scene.items) + " items, " +
                  std::to_string(s.uiDrawCalls) + " UI draw calls");
        // The save comes first in the condition, so the final picture is attempted even after an
        // earlier failure.
        return session.SaveScreenshot(options.screenshotPath) && shotsOk && played ? 0 : 1;
    }
    int frames = 0;
    while (session.Step()) {
        if (options.afterFrame && !options.afterFrame()) break;
        if (options.frames > 0 && ++frames >= options.frames) break;
    }
    return 0;
}

}  // namespace

std::string NumberedShotPath(const std::string& path, int frame) {
    const std::filesystem::path p(path);
    char number[16];
    // Zero-padded to four digits; longer numbers are written in full, so 12345 gives "-12345".
    std::snprintf(number, sizeof number, "-%04d", frame);
    std::filesystem::path out = p;
    out.replace_filename(p.stem().string() + number + p.extension().string());
    return out.string();
}

int RunDesktop(Engine& engine, const DesktopOptions& options) {
    // The session is local to RunWindow, so it is destroyed before SDL_Quit shuts SDL down.
    const int code = RunWindow(engine, options);
    SDL_Quit();
    return code;
}

}  // namespace crowdrun
