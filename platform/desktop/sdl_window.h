#pragma once
// The SDL2 window with its OpenGL context: 3.3 core where the driver has it, else
// OpenGL ES 3.0 (the shaders are written for both). High-DPI aware: sizes in pixels
// (drawable) and in window points differ by pixelRatio().
#include <string>

typedef struct SDL_Window SDL_Window;
typedef void* SDL_GLContext;

namespace crowdrun {

struct WindowConfig {
    int width = 540;  // window points
    int height = 960;
    std::string title = "crowdrun";
    bool resizable = true;
    bool hidden = false;  // screenshots and tests
    bool vsync = true;
    // Ask for OpenGL ES 3.0 first (tests of the phone's GL on a desktop driver).
    bool preferEs = false;
};

class SdlGlWindow {
public:
    SdlGlWindow() = default;
    ~SdlGlWindow() { Close(); }
    SdlGlWindow(const SdlGlWindow&) = delete;
    SdlGlWindow& operator=(const SdlGlWindow&) = delete;

    // False with one log line when SDL video, the window or a context cannot be had.
    bool Open(const WindowConfig& config);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    void Swap();
    // Window size in points and drawable size in pixels, as of now.
    void WindowSize(int& w, int& h) const;
    void DrawableSize(int& w, int& h) const;
    float pixelRatio() const;
    bool vsync() const { return vsync_; }
    bool es() const { return es_; }
    const std::string& glVersion() const { return glVersion_; }
    SDL_Window* sdl() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool vsync_ = false;
    bool es_ = false;
    bool initedVideo_ = false;
    std::string glVersion_;
};

}  // namespace crowdrun
