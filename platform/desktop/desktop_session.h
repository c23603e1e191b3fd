#pragma once
// Everything the desktop front end holds while it runs: the window and GL context, the GL
// render backend (installed into the engine's RenderSystem), Dear ImGui with the game font,
// the UI drawing, input and the SDL2_mixer audio backend. RunDesktop drives one; tests
// drive one frame at a time.
//
// One frame (Step): window events to input; the engine's frame (the RenderSystem draws the
// scene into the backend's target at its end); the world texts and the canvas UI over it;
// then present. A frame at whose end a new scene came in is not presented: that scene is
// first drawn once its start hooks have run. Closing hands the engine back its null render and
// audio backends, so the engine may outlive the session.
#include <memory>
#include <string>

#include "platform/desktop/desktop_app.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/game_fonts.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/imgui_gl.h"
#include "platform/desktop/sdl_window.h"
#include "platform/desktop/sprite_images.h"
#include "platform/desktop/ui_draw.h"

struct ImDrawList;
struct ImGuiContext;

namespace crowdrun {

struct DesktopFrameStats {
    GlFrameStats scene;
    int uiDrawCalls = 0;
    int uiElements = 0;
    int textMeshes = 0;
};

class DesktopSession {
public:
    explicit DesktopSession(Engine& engine);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // False (logged) when there is no window or GL; the engine is then left as it was.
    bool Open(const DesktopOptions& options);
    void Close();
    bool isOpen() const { return open_; }

    // One frame timed by the clock; false once the window is closed or the game quit.
    bool Step();
    // One frame of exactly `dt` seconds (screenshots, tests).
    bool StepFixed(float dt);

    // The last presented frame as a PNG; false (logged) if it cannot be written.
    bool SaveScreenshot(const std::string& path);

    const DesktopFrameStats& lastStats() const { return stats_; }
    GlRenderer* renderer() const { return renderer_; }
    SdlGlWindow& window() { return window_; }
    DesktopInput& input() { return input_; }
    const GameFonts& fonts() const { return fonts_; }
    bool audioOpen() const { return audioOpen_; }
    bool paused() const { return paused_; }
    // The canvas elements the last presented frame drew (valid until the next Step).
    const std::vector<UiElementView>& drawnUi() const { return elements_; }
    // Frames not presented because a scene came in at their end.
    int heldFrames() const { return heldFrames_; }

private:
    bool Frame(float dt, bool timed);
    bool PumpEvents();
    void ApplySize();
    void DrawUi(float dt);
    void SetPaused(bool paused);
    void OpenAudio();
    void UpdateTextInput();

    Engine& engine_;
    DesktopOptions options_;
    SdlGlWindow window_;
    GlRenderer* renderer_ = nullptr;  // owned by the engine's RenderSystem while open
    ImGuiContext* imgui_ = nullptr;
    ImGuiGlRenderer imguiGl_;
    GameFonts fonts_;
    std::unique_ptr<ImFontAtlas> fontAtlas_;  // the context's, built before it exists
    bool fontsBuilt_ = false;
    std::unique_ptr<SpriteImages> sprites_;
    std::unique_ptr<UiDrawer> drawer_;
    DesktopInput input_;
    DesktopFrameStats stats_;
    std::vector<UiElementView> elements_;
    std::unique_ptr<ImDrawList> worldTexts_;  // drawn with depth, apart from ImGui's own lists
    std::vector<float> worldDepth_;
    bool open_ = false;
    bool quit_ = false;
    bool paused_ = false;
    bool resumed_ = false;
    bool audioOpen_ = false;
    bool textInput_ = false;
    double lastTick_ = 0;
    int fastFrames_ = 0;
    int heldFrames_ = 0;
    bool limitFrames_ = false;
    int pixelW_ = 0, pixelH_ = 0;
};

}  // namespace crowdrun
