#include "platform/desktop/desktop_app.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/desktop/desktop_session.h"
#include "platform/log/log.h"

namespace crowdrun {
namespace {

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
        const int frames = options.frames > 0 ? options.frames : 60;
        for (int i = 0; i < frames; ++i)
            if (!session.StepFixed(1.0f / 60.0f)) break;
        const DesktopFrameStats& s = session.lastStats();
        Log::Info("desktop: last frame: " + std::to_string(s.scene.drawCalls) +
                  " scene draw calls for " + std::to_string(s.scene.items) + " items, " +
                  std::to_string(s.uiDrawCalls) + " UI draw calls");
        return session.SaveScreenshot(options.screenshotPath) ? 0 : 1;
    }
    int frames = 0;
    while (session.Step()) {
        if (options.afterFrame && !options.afterFrame()) break;
        if (options.frames > 0 && ++frames >= options.frames) break;
    }
    return 0;
}

}  // namespace

int RunDesktop(Engine& engine, const DesktopOptions& options) {
    const int code = RunWindow(engine, options);
    SDL_Quit();
    return code;
}

}  // namespace crowdrun
