// The desktop front end with a real GL context on SDL's off-screen driver (no X server
// needed): screenshots of a scene built in code, draw calls against crowd size, window
// events. Without a GL context the tests are skipped, never passed.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/desktop/desktop_session.h"
#include "platform/desktop/png_file.h"
#include "platform/log/log.h"
#include "platform/render/render_components.h"
#include "platform/ui/text_mesh.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_screen.h"
#include "tests/platform/desktop/test_scene.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

using namespace desktop_test;

struct Rgb {
    float r, g, b;
};

// Rows count from the bottom of the picture, which the sky and crowd checks below rely on.
Rgb At(const Texture2D& t, int x, int y) {
    const Color c = t.GetPixel(x, y);
    return {c.r, c.g, c.b};
}

// Each channel has to be within tol on its own; alpha is not compared.
bool Near(Rgb a, Color b, float tol) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

// Gives each test its own session on the engine of the base fixture. A test calls Open first and
// skips with skipReason_ if that fails. TearDown drops the session while the engine it refers to
// still exists.
class DesktopWindowTest : public EngineTest {
protected:
    static void SetUpTestSuite() {
        // Off-screen: no display is needed, and a developer's desktop gets no windows.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The dummy driver takes sound without a device. The final 1 overwrites a value already
        // set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void SetUp() override {
        RegisterRenderComponents();
        RegisterUiComponents();
    }
    void TearDown() override { session_.reset(); }

    // Opens the session or says why the test cannot run.
    bool Open(DesktopOptions o = {}) {
        // Forced whatever the caller asked for; the other options are passed on as given.
        o.hidden = true;
        session_ = std::make_unique<DesktopSession>(engine);
        if (session_->Open(o)) return true;
        skipReason_ = "no OpenGL context on SDL's offscreen driver";
        // The logged errors go into the skip message, so the test report shows what went wrong.
        for (const auto& e : log.Lines())
            if (e.level == LogLevel::Error) skipReason_ += ": " + e.text;
        return false;
    }

    // Names the file in the temporary directory, and both records and prints the path, so it is
    // found in the report and on the console. If a test calls this twice, the property keeps the
    // later path.
    std::string PngPath(const std::string& name) {
        const std::string path = ::testing::TempDir() + "crowdrun_" + name + ".png";
        RecordProperty("screenshot", path);
        std::printf("screenshot: %s\n", path.c_str());
        return path;
    }

    std::unique_ptr<DesktopSession> session_;
    std::string skipReason_;
};

// Options for tests that look only at pictures and events, with no audio opened.
DesktopOptions Silent() {
    DesktopOptions o;
    o.audio = false;
    return o;
}

// What every frame of the test scene must show; `path` names the PNG in failure messages.
void ExpectGameFrame(const Texture2D& shot, const TestScene& scene, const std::string& path) {
    const int w = shot.width(), h = shot.height();
    std::set<int> colours;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const Rgb p = At(shot, x, y);
            // Packs each channel into five bits, 0 to 31, so nearly equal shades count as one
            // colour. For example (1, 0.5, 0) gives 31 << 10 | 15 << 5 | 0 = 32224.
            colours.insert(int(p.r * 31) << 10 | int(p.g * 31) << 5 | int(p.b * 31));
        }
    EXPECT_GT(colours.size(), 60u) << "the frame is nearly flat: " << path;

    // Sky beside the far end of the track: bright and blue.
    int skyPixels = 0, topPixels = 0;
    // Rows from 85% to 95% of the height, in the left sixth of the width; at a height of 1000
    // these are rows 850 to 949. topPixels grows in the loop header, so it counts exactly the
    // pixels that were tested.
    for (int y = h * 85 / 100; y < h * 95 / 100; ++y)
        for (int x = 0; x < w / 6; ++x, ++topPixels) {
            const Rgb p = At(shot, x, y);
            // Blue must also stand clearly above red, or white and light grey would pass: (0.9,
            // 0.9, 0.9) is bright enough but fails the second condition.
            skyPixels += p.b > 0.75f && p.b > p.r + 0.12f;
        }
    EXPECT_GT(skyPixels, topPixels / 2) << "no sky at the top: " << path;

    // The crowd in the lower middle, in its skin colour (lit, so only roughly).
    int skin = 0;
    for (int y = h / 5; y < h / 2; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) {
            const Rgb p = At(shot, x, y);
            // Red above green and little blue make an orange tone. Sky and white pixels both fail
            // on the blue limit.
            skin += p.r > 0.55f && p.g > 0.35f && p.g < p.r && p.b < 0.3f;
        }
    EXPECT_GT(skin, 400) << "no runners where the crowd stands: " << path;

    // The middle of the screen is not sky: the track, gates and obstacles are there.
    int notSky = 0, samples = 0;
    for (int x = 0; x < w; x += 3, ++samples) {
        const Rgb p = At(shot, x, h / 2);
        // The sky test from above, inverted, along a single row at half height. More than half of
        // the samples must be something other than sky.
        notSky += !(p.b > 0.75f && p.b > p.r + 0.12f);
    }
    EXPECT_GT(notSky, samples / 2) << path;

    // The button in its colour, with its (white) label drawn on it.
    const UiRect b = scene.button->gameObject().GetComponent<RectTransform>()->screenRect();
    // Sampled 12 pixels in from the left edge at mid height, past the border and expected to be
    // beside the label rather than on it.
    EXPECT_TRUE(Near(At(shot, int(b.x + 12), int(b.center().y)), kButton, 0.1f)) << path;
    int white = 0;
    for (int y = int(b.y); y < int(b.yMax()); ++y)
        for (int x = int(b.x); x < int(b.xMax()); ++x) {
            const Rgb p = At(shot, x, y);
            white += p.r > 0.9f && p.g > 0.9f && p.b > 0.9f;
        }
    EXPECT_GT(white, 200) << "the button's label is missing: " << path;
}

TEST_F(DesktopWindowTest, ScreenshotOfTheSceneShowsSkyTrackCrowdAndUi) {
    if (!Open(Silent())) GTEST_SKIP() << skipReason_;
    TestScene scene = BuildTestScene(50);
    // StepFixed moves time by a given amount instead of by the clock, so the moment captured does
    // not depend on the speed of the machine.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(session_->StepFixed(1.0f / 60));

    // Through the engine's capture seam, as game code would.
    std::shared_ptr<Texture2D> shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_NE(shot, nullptr);
    int w = 0, h = 0;
    // The drawable size is in pixels and can differ from the window size on a high-DPI screen; the
    // capture has to match the pixels.
    session_->window().DrawableSize(w, h);
    ASSERT_EQ(shot->width(), w);
    ASSERT_EQ(shot->height(), h);
    std::string error;
    const std::string path = PngPath("desktop_scene");
    ASSERT_TRUE(WritePng(*shot, path, error)) << error;
    ExpectGameFrame(*shot, scene, path);
    EXPECT_EQ(session_->lastStats().textMeshes, 3);
    // An error logged at any point in the test fails it, even if the picture looks right.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // The session's own way to a file, tried besides the capture and WritePng used above.
    EXPECT_TRUE(session_->SaveScreenshot(PngPath("desktop_scene_session")));
}

TEST_F(DesktopWindowTest, TheSameSceneDrawsOnOpenGlEs3) {
    DesktopOptions o = Silent();
    o.preferEs = true;
    if (!Open(o)) GTEST_SKIP() << skipReason_;
    // preferEs is a wish, not a demand: the window may open with desktop GL instead. Passing then
    // would say nothing about ES, so the test skips.
    if (!session_->window().es()) GTEST_SKIP() << "the driver offers no OpenGL ES 3.0 context";
    TestScene scene = BuildTestScene(50);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(session_->StepFixed(1.0f / 60));
    std::shared_ptr<Texture2D> shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_NE(shot, nullptr);
    const std::string path = PngPath("desktop_scene_es3");
    std::string error;
    ASSERT_TRUE(WritePng(*shot, path, error)) << error;
    ExpectGameFrame(*shot, scene, path);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "shaders or GL calls that ES 3.0 refuses";
}

TEST_F(DesktopWindowTest, DrawCallsDoNotGrowWithTheCrowd) {
    if (!Open(Silent())) GTEST_SKIP() << skipReason_;
    int calls[2] = {};
    const int sizes[2] = {10, 10000};
    for (int k = 0; k < 2; ++k) {
        TestScene scene = BuildTestScene(sizes[k]);
        // Drawn before the timer starts, so that one-time work for a new scene stays out of the
        // measured frame.
        ASSERT_TRUE(session_->StepFixed(1.0f / 60));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(session_->StepFixed(1.0f / 60));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        const GlFrameStats& s = session_->lastStats().scene;
        // Copied out now, because the clean-up step below draws another frame and the two counts
        // are compared only after the loop.
        calls[k] = s.drawCalls;
        // At least one item per runner, so the draw calls cannot stay equal just because runners
        // were left out.
        EXPECT_GE(s.items, size_t(sizes[k]));
        EXPECT_EQ(s.shadowCalls, 1);
        std::printf(
            "%5d runners: %d scene draw calls (%d batches, %zu items), %d UI draw calls, frame "
            "%.1f ms\n",
            sizes[k], s.drawCalls, s.batches, s.items, session_->lastStats().uiDrawCalls, ms);
        if (k == 1) session_->SaveScreenshot(PngPath("desktop_crowd_10000"));
        // Only root objects are destroyed here, since children go with their parents. The step
        // after it gives the engine a frame without the crowd before the next scene is built.
        engine.ForEachObject(
            [&](GameObject& o) {
                if (!o.transform().parent()) Destroy(&o);
            },
            true);
        ASSERT_TRUE(session_->StepFixed(1.0f / 60));
    }
    EXPECT_EQ(calls[0], calls[1]);
}

TEST_F(DesktopWindowTest, WorldTextsHideBehindNearerGeometry) {
    if (!Open(Silent())) GTEST_SKIP() << skipReason_;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->backgroundColor = kSky;
    GameObject* label = MakeLabel("Label", "+10", {0, 0, 12}, 1.2f);
    // Magenta is far from the wall's blue, so counting magenta pixels counts what can be seen of
    // the label.
    label->GetComponent<TextMesh>()->SetColor({1, 0, 1, 1});
    // The wall at depth 6 stands between the camera and the label at depth 12, and its 8 x 8 face
    // is wide enough to cover it. Unlit keeps its colour as given, so no light can tint it towards
    // magenta.
    GameObject* wall = MakeBox("Wall", Named(MakeBoxMesh(), "box"),
                               MakeMaterial("wall", {0.2f, 0.3f, 0.9f, 1}, MaterialShader::Unlit),
                               {0, 0, 6}, {8, 8, 0.5f});
    // Draws one frame with the scene as it stands and counts the pixels strong in red and blue but
    // weak in green.
    auto magenta = [&] {
        EXPECT_TRUE(session_->StepFixed(1.0f / 60));
        auto shot = ScreenCapture::CaptureScreenshotAsTexture();
        int n = 0;
        for (const Color& c : shot->pixels()) n += c.r > 0.8f && c.g < 0.2f && c.b > 0.8f;
        return n;
    };
    EXPECT_EQ(magenta(), 0) << "the label shows through the wall in front of it";
    wall->SetActive(false);
    // Without this second count the zero above would prove little: the label might never have been
    // drawn at all.
    EXPECT_GT(magenta(), 300);
}

TEST_F(DesktopWindowTest, RunnersSwingTheirLimbsWithTheRunCycle) {
    if (!Open(Silent())) GTEST_SKIP() << skipReason_;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().SetPosition({0, 0.6f, -2.2f});
    cam->AddComponent<Camera>()->backgroundColor = kSky;
    GameObject* runner = GameObject::Create("Runner");
    runner->transform().SetEulerAngles({0, 90, 0});  // side on, where legs swing widest
    auto* smr = runner->AddComponent<SkinnedMeshRenderer>();
    smr->mesh = AssetRef<Mesh>(Named(MakeRunnerMesh(), "runner"));
    // Unlit, so the runner appears in exactly kSkin and can be picked out by colour within a
    // narrow tolerance.
    smr->SetSharedMaterial(AssetRef<Material>(MakeMaterial("skin0", kSkin, MaterialShader::Unlit)));
    // Keeps the renderer from moving the phase by itself; figure sets it for each picture.
    smr->animate = false;
    // Draws the runner at the given phase and returns one flag per pixel, true where the picture
    // has the skin colour in red and green.
    auto figure = [&](float phase) {
        smr->animationPhase = phase;
        EXPECT_TRUE(session_->StepFixed(1.0f / 60));
        std::vector<bool> mask;
        // Held in a variable so that the texture, and with it the pixels, lives through the whole
        // loop.
        const std::shared_ptr<Texture2D> shot = ScreenCapture::CaptureScreenshotAsTexture();
        for (const Color& c : shot->pixels())
            mask.push_back(std::abs(c.r - kSkin.r) < 0.05f && std::abs(c.g - kSkin.g) < 0.05f);
        return mask;
    };
    // A phase of 1 is one full cycle, so the first and last masks must agree in every pixel, while
    // a quarter cycle must show a different pose.
    const std::vector<bool> a = figure(0), b = figure(0.25f), c = figure(1.0f);
    size_t changed = 0, area = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        changed += a[i] != b[i];
        area += a[i];
    }
    EXPECT_GT(area, 2000u) << "the runner is not on screen";
    // The threshold grows with the figure: for an area of 3000 pixels more than 150 must have
    // changed, so a few flickering edge pixels are not enough.
    EXPECT_GT(changed, area / 20) << "a quarter cycle later the figure looks the same";
    EXPECT_EQ(a, c) << "a full cycle later the pose differs";
}

TEST_F(DesktopWindowTest, FocusPausesTheGameAndClosingQuits) {
    if (!Open(Silent())) GTEST_SKIP() << skipReason_;
    BuildTestScene(10);
    ASSERT_TRUE(session_->StepFixed(1.0f / 60));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // SDL copies the event into its queue, so e can be altered and pushed again further down.
    SDL_PushEvent(&e);
    const long long framesBefore = engine.time().frameCount;
    // Step still returns true here: a paused session has run no game frame, but it is not over.
    ASSERT_TRUE(session_->Step());
    EXPECT_TRUE(engine.applicationPaused());
    EXPECT_EQ(engine.time().frameCount, framesBefore) << "no game frames while the window is away";
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    ASSERT_TRUE(session_->Step());
    EXPECT_FALSE(engine.applicationPaused());
    // The step that handles the return of focus also runs a game frame, and only one, however long
    // the pause was.
    EXPECT_EQ(engine.time().frameCount, framesBefore + 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // False is how Step tells its caller that the session should end.
    EXPECT_FALSE(session_->Step());
}

TEST_F(DesktopWindowTest, ResizingRescalesTheScreenAndTheCanvas) {
    if (!Open(Silent())) GTEST_SKIP() << skipReason_;
    TestScene scene = BuildTestScene(10);
    ASSERT_TRUE(session_->StepFixed(1.0f / 60));
    // The size is changed through SDL itself, behind the session's back, so the next step has to
    // notice it.
    SDL_SetWindowSize(session_->window().sdl(), 800, 600);
    ASSERT_TRUE(session_->StepFixed(1.0f / 60));
    int w = 0, h = 0;
    session_->window().DrawableSize(w, h);
    // An assertion, because the later checks mean nothing if the window kept its old size.
    ASSERT_EQ(w, 800) << "the off-screen driver did not resize the window";
    EXPECT_EQ(UiScreen::width(), w);
    EXPECT_EQ(UiScreen::height(), h);
    // The UI, the renderer and the window must agree on the width, or the button would be laid out
    // for one size and drawn at another.
    EXPECT_EQ(engine.System<RenderSystem>().screenWidth(), w);
    ASSERT_TRUE(session_->StepFixed(1.0f / 60));
    const auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), w);
    // The button stays centred at the bottom of the wider screen.
    const UiRect b = scene.button->gameObject().GetComponent<RectTransform>()->screenRect();
    // Half of an 800 pixel width is 400, with one pixel allowed for rounding.
    EXPECT_NEAR(b.center().x, w / 2.0f, 1.0f);
    EXPECT_TRUE(session_->SaveScreenshot(PngPath("desktop_landscape")));
}

TEST_F(DesktopWindowTest, SoundPlaysThroughTheMixerAndTheGlobalPauseHoldsIt) {
    // Default options here, unlike the Silent() of the other tests, so that the session opens
    // audio.
    if (!Open()) GTEST_SKIP() << skipReason_;
    ASSERT_TRUE(session_->audioOpen()) << "SDL_mixer does not open on the dummy driver";
    ASSERT_STREQ(engine.System<AudioSystem>().backend().Name(), "sdl_mixer");
    std::vector<float> tone(44100);
    // One second of a sine at about 421 Hz (0.06 * 44100 / 2 pi), at a fifth of full scale.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.2f * std::sin(float(i) * 0.06f);
    auto clip = std::make_shared<AudioClip>(44100, 1, tone);
    clip->SetName("tone");
    auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
    source->SetClip(AssetRef<AudioClip>(clip));
    // Looped, so that the voice cannot run out before the last mixer check.
    source->SetLoop(true);
    source->Play();
    ASSERT_TRUE(session_->StepFixed(1.0f / 60));
    // With -1 SDL_mixer counts over all channels, so 1 means one voice and no stray ones. A paused
    // channel still counts as playing, hence the separate Mix_Paused checks.
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_Paused(-1), 0);

    AudioListener::pause = true;
    // The flag is only a static value; a step has to run before the mixer is asked about it.
    ASSERT_TRUE(session_->StepFixed(1.0f / 60));
    EXPECT_EQ(Mix_Paused(-1), 1) << "the global pause did not reach the mixer";
    AudioListener::pause = false;
    ASSERT_TRUE(session_->StepFixed(1.0f / 60));
    EXPECT_EQ(Mix_Paused(-1), 0);

    // Away from the window the music holds too, and comes back with it.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    ASSERT_TRUE(session_->Step());
    EXPECT_EQ(Mix_Paused(-1), 1);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    ASSERT_TRUE(session_->Step());
    EXPECT_EQ(Mix_Paused(-1), 0);

    // Closing hands the engine back a silent backend; the source plays on there.
    session_->Close();
    EXPECT_STREQ(engine.System<AudioSystem>().backend().Name(), "null");
}

TEST_F(DesktopWindowTest, WithoutASoundDeviceTheGameRunsSilentAfterOneLine) {
    // SDL knows no driver of this name, so opening audio fails as it would on a machine without
    // sound.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const bool opened = Open();
    // Put back right after Open and before the skip can leave the test, because the environment is
    // shared with tests that run later in this process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!opened) GTEST_SKIP() << skipReason_;
    EXPECT_FALSE(session_->audioOpen());
    EXPECT_STREQ(engine.System<AudioSystem>().backend().Name(), "null");
    size_t audioLines = 0;
    // Counts the warnings and errors that mention sound or audio; Info lines are left out. Exactly
    // one is allowed, so the player's log is not filled with repeated complaints.
    for (const LogLine& l : log.Lines())
        if (l.level != LogLevel::Info && (l.text.find("sound") != std::string::npos ||
                                          l.text.find("audio") != std::string::npos))
            ++audioLines;
    EXPECT_EQ(audioLines, 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "running silent"));
    BuildTestScene(10);
    // A frame of a real scene must still succeed on the null backend, not just the opening of the
    // session.
    EXPECT_TRUE(session_->StepFixed(1.0f / 60));
}

}  // namespace
}  // namespace crowdrun
