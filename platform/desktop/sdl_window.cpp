/*
 * Opens an SDL window with a GL context, trying desktop GL and ES in the preferred order, and
 * reports its sizes and the state it got. Open closes what was there before, starts SDL video if
 * needed, and creates a window and context for each attempt until one works. After that it pins
 * the loaded driver and settles vsync. Close undoes this and also serves as the clean-up when both
 * attempts fail.
 */
#include "platform/desktop/sdl_window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>

#include <fstream>
#include <string>

#include "platform/log/log.h"

namespace crowdrun {
namespace {

void RequestContext(bool es) {
    // Attributes are global to SDL, so they are reset to keep the first attempt's values out of
    // the second.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Everything is drawn off-screen with its own depth buffer; the window only shows it.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// SDL unloads the GL driver with each closed window, and Mesa's driver leaves a few blocks
// behind when unloaded, which LeakSanitizer reports as the process's leaks. Kept loaded until
// the process ends, the driver's blocks stay reachable, and nothing else changes.
void KeepGlDriverLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // The columns before the path hold no slash, so the rest of the line from the first one is
        // the library's path.
        const size_t slash = line.find('/');
        if (slash == std::string::npos || line.find("_dri.so") == std::string::npos) continue;
        // RTLD_NOLOAD finds just a library that is already loaded, and RTLD_NODELETE keeps it
        // mapped afterwards. The handle is not needed, and repeating the call for further mappings
        // of the same file does no harm.
        dlopen(line.c_str() + slash, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace

bool SdlGlWindow::Open(const WindowConfig& config) {
    Close();
    // Touches arrive as finger events; SDL's mouse copies of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // initedVideo_ is set only if Open itself started video, so Close does not shut down a
    // subsystem that other code began.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("desktop: no video: ") + SDL_GetError());
            return false;
        }
        initedVideo_ = true;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    std::string why;
    const bool order[2] = {config.preferEs, !config.preferEs};
    for (bool es : order) {
        // SDL reads these attributes when it creates the window, so each attempt sets them first
        // and makes a new window.
        RequestContext(es);
        window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
        if (!window_) {
            why = SDL_GetError();
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            es_ = es;
            break;
        }
        // The error text is copied before SDL_DestroyWindow, which could change it.
        why = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!window_) {
        Log::Error("desktop: no OpenGL 3.3 or OpenGL ES 3.0 window: " + why);
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    KeepGlDriverLoaded();
    // vsync_ tells what was granted and not what was asked: it stays false if the driver refuses
    // the interval.
    vsync_ = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!config.vsync) SDL_GL_SetSwapInterval(0);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    glVersion_ = version ? version : "?";
    int dw = 0, dh = 0;
    DrawableSize(dw, dh);
    Log::Info("desktop: " + std::string(SDL_GetCurrentVideoDriver()) + " window " +
              std::to_string(dw) + "x" + std::to_string(dh) + ", " + glVersion_ + " on " +
              (renderer ? renderer : "?") + (vsync_ ? ", vsync" : ", no vsync"));
    return true;
}

void SdlGlWindow::Close() {
    // The context goes before the window it was made for. Nulling both lets Close run again, as it
    // does from Open and the destructor.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    if (initedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    initedVideo_ = false;
}

void SdlGlWindow::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void SdlGlWindow::WindowSize(int& w, int& h) const {
    // With no window the size reads 1x1, so callers can still divide by it.
    w = h = 1;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

void SdlGlWindow::DrawableSize(int& w, int& h) const {
    w = h = 1;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

float SdlGlWindow::pixelRatio() const {
    int ww, wh, dw, dh;
    WindowSize(ww, wh);
    DrawableSize(dw, dh);
    // A 540-point window with a 1080-pixel drawable gives 2; a closed window gives 1.
    return ww > 0 ? float(dw) / float(ww) : 1.0f;
}

}  // namespace crowdrun
