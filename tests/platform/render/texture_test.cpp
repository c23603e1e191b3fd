/*
 * Pins down how a texture stores its pixels and publishes changes, how PPM data turns into
 * textures, and how textures are found by name or captured from the screen. Pixel order is the
 * thread through these tests: index 0 is the bottom left, while PPM data starts at the top, so
 * decoding has to flip the rows. The asset and capture tests work on global state, namely the
 * registry and the running engine, and so set up their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/render/render_components.h"
#include "tests/platform/render/temp_assets.h"

namespace crowdrun {
namespace {

TEST(Texture2D, PixelsRoundTripRowByRowFromTheBottom) {
    // Width and height differ, so code that swaps x and y or uses the wrong stride gives a wrong
    // pixel here.
    Texture2D tex(3, 2);
    EXPECT_EQ(tex.width(), 3);
    EXPECT_EQ(tex.height(), 2);
    ASSERT_EQ(tex.GetPixels().size(), 6u);
    EXPECT_EQ(tex.GetPixel(1, 1), Color::Clear());

    std::vector<Color> colors;
    for (int i = 0; i < 6; ++i) colors.push_back({i * 0.1f, 1 - i * 0.1f, 0.5f, i * 0.2f});
    ASSERT_TRUE(tex.SetPixels(colors));
    EXPECT_EQ(tex.GetPixels(), colors);
    // index = y * width + x
    EXPECT_EQ(tex.GetPixel(2, 0), colors[2]);
    EXPECT_EQ(tex.GetPixel(0, 1), colors[3]);
    // Outside reads clamp to the edge.
    EXPECT_EQ(tex.GetPixel(-5, 7), colors[3]);
    // x 9 clamps to 2 and y -1 clamps to 0, which gives index 0 * 3 + 2 = 2.
    EXPECT_EQ(tex.GetPixel(9, -1), colors[2]);

    tex.SetPixel(1, 1, {0.25f, 0.5f, 0.75f, 1});
    // Pixel (1, 1) sits at index 1 * 3 + 1 = 4.
    EXPECT_EQ(tex.GetPixels()[4], (Color{0.25f, 0.5f, 0.75f, 1}));
    // Float channels keep values outside [0, 1] (blends may overshoot).
    tex.SetPixel(0, 0, {1.5f, -0.25f, 0, 2});
    EXPECT_EQ(tex.GetPixel(0, 0), (Color{1.5f, -0.25f, 0, 2}));
}

TEST(Texture2D, ResizeReallocatesAndApplyPublishes) {
    Texture2D tex(2, 2, Color::White());
    // Versions are compared with this starting value, since only the step per Apply matters.
    // Resize and SetPixels mark the texture dirty without raising the version.
    uint64_t v0 = tex.version();
    EXPECT_TRUE(tex.dirty());
    tex.Apply();
    EXPECT_FALSE(tex.dirty());
    EXPECT_EQ(tex.version(), v0 + 1);

    ASSERT_TRUE(tex.Resize(5, 3));
    EXPECT_EQ(tex.width(), 5);
    EXPECT_EQ(tex.height(), 3);
    EXPECT_EQ(tex.GetPixels(), std::vector<Color>(15, Color::Clear()));
    EXPECT_TRUE(tex.dirty());
    // The resampler's last step: resize, set the new pixels, apply.
    std::vector<Color> fresh(15, Color{0.1f, 0.2f, 0.3f, 1});
    ASSERT_TRUE(tex.SetPixels(fresh));
    tex.Apply();
    EXPECT_EQ(tex.GetPixels(), fresh);
    EXPECT_EQ(tex.version(), v0 + 2);
    EXPECT_FALSE(tex.dirty());
}

TEST(Texture2D, BadWritesAreRefusedAndChangeNothing) {
    CapturingLogSink log;
    Log::SetConsoleEnabled(false);
    Texture2D tex(2, 2, Color::White());
    // Clears the dirty flag first, so that the later check proves that no refused write has set
    // it.
    tex.Apply();
    const auto before = tex.GetPixels();

    EXPECT_FALSE(tex.SetPixels(std::vector<Color>(3, Color::Black())));
    EXPECT_FALSE(tex.SetPixels(std::vector<Color>(5, Color::Black())));
    tex.SetPixel(2, 0, Color::Black());
    tex.SetPixel(0, -1, Color::Black());
    EXPECT_FALSE(tex.Resize(0, 4));
    EXPECT_FALSE(tex.Resize(4, Texture2D::kMaxSize + 1));
    EXPECT_EQ(tex.GetPixels(), before);
    EXPECT_EQ(tex.width(), 2);
    EXPECT_FALSE(tex.dirty());
    // One error for each refused call: two pixel lists of the wrong length (a 2 x 2 texture needs
    // 4), two SetPixel calls outside the texture and two bad sizes.
    EXPECT_EQ(log.Count(LogLevel::Error), 6u);
    EXPECT_TRUE(log.Contains("SetPixels"));

    // A negative size leaves an empty texture. It has no edge pixel to clamp to, so a read gives
    // the clear colour.
    Texture2D bad(-1, 3);
    EXPECT_EQ(bad.width(), 0);
    EXPECT_TRUE(bad.GetPixels().empty());
    EXPECT_EQ(bad.GetPixel(0, 0), Color::Clear());
    Log::SetConsoleEnabled(true);
}

TEST(Texture2D, PpmDecodesWithTheTopRowLast) {
    std::string error;
    // 2 x 2: top row red, green; bottom row blue, white.
    auto text =
        DecodePpm("P3\n# comment\n2 2\n255\n255 0 0  0 255 0\n0 0 255  255 255 255\n", error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(text->GetPixel(0, 0), (Color{0, 0, 1, 1}));
    EXPECT_EQ(text->GetPixel(1, 0), (Color{1, 1, 1, 1}));
    EXPECT_EQ(text->GetPixel(0, 1), (Color{1, 0, 0, 1}));

    std::string bin = "P6 1 2 255\n";
    // The length is passed because the data holds zero bytes; without it the string would end at
    // the first one.
    bin += std::string("\xff\x00\x00\x00\x00\xff", 6);
    auto binary = DecodePpm(bin, error);
    ASSERT_TRUE(binary) << error;
    EXPECT_EQ(binary->GetPixel(0, 0), (Color{0, 0, 1, 1}));
    EXPECT_EQ(binary->GetPixel(0, 1), (Color{1, 0, 0, 1}));

    // In order: a wrong signature, 2 of 12 pixel bytes, 3 of 12 text samples, a zero width, a huge
    // width and a zero maximum value.
    for (const char* broken : {"GIF89a", "P6 2 2 255\n\x01\x02", "P3 2 2 255\n1 2 3",
                               "P6 0 2 255\n", "P6 99999999 2 255\n", "P3 1 1 0\n0 0 0"}) {
        // Emptied each time, so a message left by the previous input cannot pass for this one.
        error.clear();
        EXPECT_EQ(DecodePpm(broken, error), nullptr) << broken;
        EXPECT_FALSE(error.empty());
    }
}

TEST(TextureAssets, LoadFromFilesOrBuiltInsWithClearErrors) {
    RegisterRenderComponents();
    TempAssets assets;
    assets.Write("textures/sky.ppm", "P3 1 1 255\n0 128 255\n");
    // The header promises one pixel but no samples follow, which is what the "truncated" error
    // below is about.
    assets.Write("textures/broken.ppm", "P3 1 1 255\n");

    auto sky = AssetRef<Texture2D>::Load("sky");
    ASSERT_TRUE(sky);
    EXPECT_NEAR(sky->GetPixel(0, 0).g, 128.0f / 255.0f, 1e-6f);
    // No file of this name was written, so it has to come from the built-in textures.
    auto checker = AssetRef<Texture2D>::Load("checker");
    ASSERT_TRUE(checker);
    EXPECT_GT(checker->width(), 1);
    EXPECT_NE(checker->GetPixel(0, 0), checker->GetPixel(8, 0));

    std::string error;
    EXPECT_EQ(AssetRegistry::Find(Texture2D::kAssetKind, "broken", &error), nullptr);
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
    EXPECT_EQ(AssetRegistry::Find(Texture2D::kAssetKind, "nothing", &error), nullptr);
    EXPECT_NE(error.find("nothing"), std::string::npos) << error;
    // Joined to the textures folder, this path would lead back to the sky file that does exist.
    // The refusal therefore has to come from the name itself.
    EXPECT_EQ(AssetRegistry::Find(Texture2D::kAssetKind, "../textures/sky", &error), nullptr);
    EXPECT_NE(error.find("not a valid asset name"), std::string::npos) << error;
}

TEST(ScreenCapture, NullRendererGivesTheScreenInTheBackgroundColour) {
    Engine engine;
    auto& render = engine.System<RenderSystem>();
    render.SetScreenSize(64, 32);
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    engine.RunFrame(0.02f);

    auto shot = Texture2D::CaptureScreen();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 64);
    EXPECT_EQ(shot->height(), 32);
    EXPECT_EQ(shot->GetPixel(10, 20), cam->backgroundColor);
    // The captured texture arrives already applied, so the caller need not call Apply.
    EXPECT_FALSE(shot->dirty());
}

// No Engine is created in this test, which is the condition under test.
TEST(ScreenCapture, WithoutAnEngineLogsAndReturnsNull) {
    CapturingLogSink log;
    Log::SetConsoleEnabled(false);
    EXPECT_EQ(ScreenCapture::CaptureScreenshotAsTexture(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no engine"));
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace crowdrun
