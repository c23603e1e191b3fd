#include "platform/desktop/desktop_session.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <thread>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/desktop/audio_sdl.h"
#include "platform/desktop/png_file.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_screen.h"

namespace crowdrun {
namespace {

double NowSeconds() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

}  // namespace

DesktopSession::DesktopSession(Engine& engine) : engine_(engine) {}

DesktopSession::~DesktopSession() {
    Close();
}

bool DesktopSession::Open(const DesktopOptions& options) {
    Close();
    options_ = options;
    const std::string root =
        options.assetsRoot.empty() ? AssetRegistry::AssetsRoot() : options.assetsRoot;
    // The glyph atlas needs no GL: it is rasterised while the window and its context come up.
    // No ImGui context exists meanwhile, so nothing else touches ImGui's allocator.
    constexpr float kGuessedPixelRatio = 1;
    fontAtlas_ = std::make_unique<ImFontAtlas>();
    std::thread fontWorker([this, root, baked = options.textCodepoints, &fontsBuilt = fontsBuilt_] {
        fontsBuilt = fonts_.Build(*fontAtlas_, GameTextCodepoints(root, baked), kGuessedPixelRatio);
    });
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } join{fontWorker};
    WindowConfig wc;
    wc.width = std::max(options.width, 64);
    wc.height = std::max(options.height, 64);
    wc.title = options.title;
    wc.hidden = options.hidden;
    wc.vsync = options.vsync;
    wc.preferEs = options.preferEs;
    if (!window_.Open(wc)) return false;

    auto renderer = std::make_unique<GlRenderer>();
    int dw = 1, dh = 1;
    window_.DrawableSize(dw, dh);
    renderer->SetTargetSize(dw, dh);
    if (!renderer->Init(options.msaaSamples)) {
        renderer.reset();
        window_.Close();
        return false;
    }

    fontWorker.join();
    if (window_.pixelRatio() != kGuessedPixelRatio)
        fontsBuilt_ = fonts_.Build(*fontAtlas_, GameTextCodepoints(root, options.textCodepoints),
                                   window_.pixelRatio());
    imgui_ = ImGui::CreateContext(fontAtlas_.get());
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    io.LogFilename = nullptr;
    io.BackendRendererName = "crowdrun-gl";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    if (!imguiGl_.Init() || !fontsBuilt_) {
        imguiGl_.Release();
        ImGui::DestroyContext(imgui_);
        imgui_ = nullptr;
        fontAtlas_.reset();
        renderer.reset();
        window_.Close();
        return false;
    }
    imguiGl_.UploadFontAtlas(*io.Fonts);
    io.Fonts->ClearTexData();  // the GPU has it now
    Log::Info("desktop: font atlas " + std::to_string(io.Fonts->TexWidth) + "x" +
              std::to_string(io.Fonts->TexHeight) + " from " +
              (fonts_.fontFile().empty() ? std::string("the built-in font") : fonts_.fontFile()));

    sprites_ = std::make_unique<SpriteImages>(renderer->textures(), root);
    drawer_ = std::make_unique<UiDrawer>(fonts_);
    drawer_->SetSprites(sprites_.get());
    renderer_ = renderer.get();
    engine_.System<RenderSystem>().SetBackend(std::move(renderer));
    pixelW_ = pixelH_ = 0;
    ApplySize();
    SDL_StopTextInput();  // on only while an input field has focus
    textInput_ = false;
    OpenAudio();
    open_ = true;
    quit_ = false;
    paused_ = false;
    lastTick_ = NowSeconds();
    return true;
}

void DesktopSession::Close() {
    if (!open_) return;
    open_ = false;
    if (audioOpen_) {
        // The mixer needs SDL; the engine goes on with the silent backend.
        engine_.System<AudioSystem>().SetBackend(std::make_unique<NullAudioBackend>());
        audioOpen_ = false;
    }
    if (textInput_) SDL_StopTextInput();
    textInput_ = false;
    drawer_.reset();
    sprites_.reset();
    worldTexts_.reset();
    imguiGl_.Release();
    if (imgui_) ImGui::DestroyContext(imgui_);
    imgui_ = nullptr;
    fontAtlas_.reset();  // shared with the context, so it goes after it
    if (RenderSystem* rs = engine_.FindSystem<RenderSystem>();
        rs && rs->BackendAs<GlRenderer>() == renderer_)
        rs->SetBackend(nullptr);  // GL objects go while the context is still current
    renderer_ = nullptr;
    window_.Close();
}

void DesktopSession::OpenAudio() {
    audioOpen_ = false;
    if (!options_.audio) return;
    // Probe first, so a machine without sound says so in one line and runs silent.
    const bool had = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (!had && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("desktop: no sound output (") + SDL_GetError() +
                     "); running silent");
        return;
    }
    SDL_AudioSpec want{}, got{};
    want.freq = AudioSystem::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = AudioSystem::kChannels;
    want.samples = 1024;
    const SDL_AudioDeviceID dev =
        SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (!dev)
        Log::Warning(std::string("desktop: no sound output (") + SDL_GetError() +
                     "); running silent");
    else
        SDL_CloseAudioDevice(dev);
    if (!had) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (!dev) return;
    audioOpen_ = engine_.System<AudioSystem>().SetBackend(std::make_unique<SdlAudioBackend>());
}

void DesktopSession::ApplySize() {
    int pw = 1, ph = 1, xw = 1, xh = 1;
    window_.WindowSize(pw, ph);
    window_.DrawableSize(xw, xh);
    // A minimised window may report nothing; the frame keeps a size of at least a pixel.
    pw = std::max(pw, 1);
    ph = std::max(ph, 1);
    xw = std::max(xw, 1);
    xh = std::max(xh, 1);
    input_.SetWindowSize(pw, ph, xw, xh);
    if (xw == pixelW_ && xh == pixelH_) return;
    pixelW_ = xw;
    pixelH_ = xh;
    if (renderer_) renderer_->SetTargetSize(xw, xh);
    engine_.System<RenderSystem>().SetScreenSize(xw, xh);
    // The canvases re-scale from the new screen size at their next layout.
    UiScreen::SetSize(xw, xh);
}

void DesktopSession::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (!paused) resumed_ = true;
    engine_.SetApplicationPaused(paused);
    // No frames run while away, so the mixer is held here; coming back restores whatever the
    // game says (the player's switch, a full-screen ad still covering the game).
    if (audioOpen_) {
        AudioSystem& audio = engine_.System<AudioSystem>();
        audio.backend().PauseAll(paused || audio.outputPaused());
    }
}

bool DesktopSession::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (input_.Handle(e)) {
            case DesktopInput::Action::Quit:
                quit_ = true;
                break;
            case DesktopInput::Action::Resized:
                ApplySize();
                break;
            case DesktopInput::Action::FocusLost:
                SetPaused(true);
                break;
            case DesktopInput::Action::FocusGained:
                SetPaused(false);
                break;
            case DesktopInput::Action::None:
                break;
        }
    }
    return !quit_;
}

void DesktopSession::UpdateTextInput() {
    InputField* field = UiSystem::FindRuntime() ? UiSystem::focusedInputField() : nullptr;
    if (field && !textInput_) {
        if (RectTransform* rt = field->gameObject().GetComponent<RectTransform>()) {
            // Where an input method may put its candidate window: below the field, in points.
            const float k = window_.pixelRatio() > 0 ? 1.0f / window_.pixelRatio() : 1.0f;
            const UiRect r = rt->screenRect().FlippedY(float(pixelH_));
            SDL_Rect rect{int(r.x * k), int(r.y * k), int(r.width * k), int(r.height * k)};
            SDL_SetTextInputRect(&rect);
        }
        SDL_StartTextInput();
        textInput_ = true;
    } else if (!field && textInput_) {
        SDL_StopTextInput();
        textInput_ = false;
    }
}

void DesktopSession::DrawUi(float dt) {
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(pixelW_), float(pixelH_));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.DeltaTime = std::max(dt, 1e-4f);
    // Characters the atlas lacks (typed by the player) get glyphs before the frame is drawn.
    UiSystem::CollectDrawList(elements_);
    for (const UiElementView& e : elements_)
        if (!e.text.empty()) fonts_.Want(e.text);
    if (fonts_.wanting() && fonts_.RebuildIfWanted(*io.Fonts)) {
        imguiGl_.UploadFontAtlas(*io.Fonts);
        io.Fonts->ClearTexData();
    }
    ImGui::NewFrame();
    const float h = float(pixelH_);
    renderer_->BindTarget();
    stats_.uiDrawCalls = 0;
    stats_.textMeshes = 0;
    if (Camera* cam = Camera::main()) {
        // World texts first, against the scene's depth; the canvases go over everything.
        if (!worldTexts_)
            worldTexts_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        ImDrawList& list = *worldTexts_;
        list._ResetForNewFrame();
        list.Flags = ImDrawListFlags_AllowVtxOffset;
        list.PushTextureID(io.Fonts->TexID);
        list.PushClipRect(ImVec2(0, 0), io.DisplaySize);
        worldDepth_.clear();
        drawer_->DrawTextMeshes(list, UiSystem::CollectTextMeshes(), *cam, h, &worldDepth_);
        stats_.textMeshes = drawer_->textMeshesDrawn();
        stats_.uiDrawCalls += imguiGl_.RenderWithDepth(list, worldDepth_, pixelW_, pixelH_);
    }
    drawer_->DrawElements(*ImGui::GetForegroundDrawList(), elements_, h,
                          double(SDL_GetTicks()) / 1000.0);
    ImGui::Render();
    stats_.uiDrawCalls += imguiGl_.Render(ImGui::GetDrawData(), pixelW_, pixelH_);
    stats_.uiElements = drawer_->elementsDrawn();
}

bool DesktopSession::Frame(float dt, bool timed) {
    if (!open_) return false;
    const double start = NowSeconds();
    if (!PumpEvents()) return false;
    if (paused_) {
        // Away from the window the game holds still; the last frame stays on screen.
        renderer_->Present(pixelW_, pixelH_);
        window_.Swap();
        SDL_Delay(50);
        return true;
    }
    const uint64_t scene = engine_.activeScene().id();
    if (!timed || resumed_ || dynamic_cast<ManualClock*>(&engine_.clock())) {
        engine_.RunFrame(dt);
    } else {
        engine_.RunFrameFromClock();
    }
    resumed_ = false;
    if (!open_) return false;  // a handler closed the session
    if (engine_.activeScene().id() != scene) {
        // A scene that came in at the end of this frame has not run its start hooks yet
        // (panels that hide themselves, texts they rewrite): the screen keeps the last frame
        // until they have, first thing in the next one.
        elements_.clear();
        ++heldFrames_;
    } else {
        stats_.scene = renderer_->lastStats();
        UpdateTextInput();
        DrawUi(dt);
        renderer_->Present(pixelW_, pixelH_);
        window_.Swap();
    }
    if (timed) {
        // Drivers without a real vsync (Xvfb, off-screen) would spin: hold 60 frames a second.
        const double took = NowSeconds() - start;
        if (!limitFrames_ && (!window_.vsync() || (took < 0.004 && ++fastFrames_ > 30)))
            limitFrames_ = true;
        if (took >= 0.004) fastFrames_ = 0;
        if (limitFrames_ && took < 1.0 / 60) SDL_Delay(Uint32((1.0 / 60 - took) * 1000));
    }
    return !engine_.quitRequested();
}

bool DesktopSession::Step() {
    const double now = NowSeconds();
    const float dt = float(now - lastTick_);
    lastTick_ = now;
    const bool wasPaused = paused_;
    const bool more = Frame(dt, true);
    if (wasPaused) lastTick_ = NowSeconds();  // time away is not game time
    return more;
}

bool DesktopSession::StepFixed(float dt) {
    lastTick_ = NowSeconds();
    return Frame(dt, false);
}

bool DesktopSession::SaveScreenshot(const std::string& path) {
    if (!renderer_) {
        Log::Error("desktop: no screenshot: the window is not open");
        return false;
    }
    auto tex = renderer_->Capture();
    std::string error;
    if (!tex || !WritePng(*tex, path, error)) {
        Log::Error("desktop: screenshot " + path + " not written: " + (tex ? error : "no capture"));
        return false;
    }
    Log::Info("desktop: screenshot " + path + " (" + std::to_string(tex->width()) + "x" +
              std::to_string(tex->height()) + ")");
    return true;
}

}  // namespace crowdrun
