/*
 * Follows a screenshot from the texture to the share dialog: an overlay is scaled and combined
 * with it, the result is written as a JPEG into the data folder, and an intent pointing at the
 * file is started over the bridge. The fixture gives each test a temporary data folder, so files
 * are really written and can be decoded again. Failures are provoked stage by stage, in the order
 * in which sharing reaches them. The combining step and the encoder are also tested on their own.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <turbojpeg.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sdk/application.h"
#include "sdk/jpeg_encoder.h"
#include "sdk/sdk_manager.h"
#include "tests/sdk/sdk_fixture.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

// A single colour makes the expected result independent of where a pixel is sampled and of the
// scaling.
std::shared_ptr<Texture2D> Filled(int w, int h, Color c) {
    return std::make_shared<Texture2D>(w, h, c);
}

// Sharing in a data folder of its own, over the simulated Android side.
class ShareScreenshotTest : public SdkFixture {
protected:
    ShareScreenshotTest() {
        std::string pattern = (fs::temp_directory_path() / "crowdrun-share-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer; afterwards pattern
        // holds the real folder name.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        const char* old = std::getenv("CROWDRUN_DATA_DIR");
        // Copied before setenv, which may invalidate the pointer from getenv. The optional also
        // tells a variable that was unset from one that was empty.
        if (old) oldDataDir_ = old;
        setenv("CROWDRUN_DATA_DIR", dir_.c_str(), 1);
        UseSimulatedSdk();
        facade = &SDKManager::Instance();
        sim->ClearRecord();
    }
    ~ShareScreenshotTest() override {
        if (oldDataDir_)
            setenv("CROWDRUN_DATA_DIR", oldDataDir_->c_str(), 1);
        else
            unsetenv("CROWDRUN_DATA_DIR");
        // The overload with an error code does not throw, which matters in a destructor: a folder
        // that cannot be removed must not end the test run.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path Shared() const { return fs::path(dir_) / "Pictures" / "sharedScreenshot.jpg"; }

    std::string dir_;
    std::optional<std::string> oldDataDir_;
    SDKManager* facade = nullptr;
};

TEST_F(ShareScreenshotTest, WritesTheJpegAndOpensTheShareDialog) {
    // Sharing does not make this folder itself, so the test has to.
    fs::create_directories(fs::path(dir_) / "Pictures");
    EXPECT_EQ(Application::persistentDataPath(), dir_);
    // Smaller than the screenshot, so it must be scaled first. The expected 0.75 is 191.25 of 255,
    // checked as 191 with room for JPEG loss.
    facade->img_vignetting = Filled(4, 4, Color(0, 0, 0, 0.5f));
    // Width and height differ so that swapping them would show in the decoded header.
    facade->ShareScreenshot(Filled(32, 48, Color(1, 1, 1, 1)));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    std::ifstream in(Shared(), std::ios::binary);
    ASSERT_TRUE(in) << Shared();
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, space = 0;
    ASSERT_EQ(tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size(), &w, &h, &sub, &space),
              0);
    // Three bytes a pixel without padding; the pitch of 0 passed below stands for the same tight
    // layout.
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    ASSERT_EQ(tjDecompress2(tj, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                            rgb.data(), w, 0, h, TJPF_RGB, 0),
              0);
    tjDestroy(tj);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 48);
    // White under a black overlay of alpha 0.5: 1 * 0.75 + 0 = 0.75.
    EXPECT_NEAR(rgb[(h / 2 * w + w / 2) * 3], 191, 3);

    std::vector<std::string> steps;
    for (const BridgeCall& c : sim->bridge().Calls()) {
        // Keeps only the calls that succeeded and, of their arguments, only the strings; object
        // arguments leave no trace in a step.
        if (!c.ok()) continue;
        std::string step = c.member;
        for (const BridgeValue& a : c.args)
            if (auto* s = std::get_if<std::string>(&a)) step += " " + *s;
        steps.push_back(step);
    }
    const std::vector<std::string> want = {
        "<init>",
        "ACTION_SEND",
        "setAction android.intent.action.SEND",
        "parse file://" + Shared().string(),
        "EXTRA_STREAM",
        "putExtra android.intent.extra.STREAM",
        "setType image/png",
        "EXTRA_TEXT",
        "putExtra android.intent.extra.TEXT ShareText",
        "createChooser Share",
        "currentActivity",
        "startActivity",
    };
    // The whole sequence is compared, so the chooser must be made from the finished intent and
    // started last.
    EXPECT_EQ(steps, want);
}

TEST_F(ShareScreenshotTest, FailuresEndTheSharingWithOneLine) {
    auto screenshot = Filled(8, 8, Color(0.2f, 0.4f, 0.6f, 1));
    facade->ShareScreenshot(screenshot);  // no overlay
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "ShareScreenshot aborded => no vignetting overlay image"));

    log.Clear();
    // Fully transparent: it gets past the overlay check, so the next failure is the missing
    // folder.
    facade->img_vignetting = Filled(4, 4, Color(0, 0, 0, 0));
    facade->ShareScreenshot(screenshot);  // no "Pictures" folder: it is not made here
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ShareScreenshot aborded => cannot write"));
    EXPECT_FALSE(fs::exists(fs::path(dir_) / "Pictures"));

    fs::create_directories(fs::path(dir_) / "Pictures");
    {
        // The inner scope closes the stream, so the old text is on disk before sharing starts.
        std::ofstream old(Shared());
        old << "an older screenshot";
    }
    log.Clear();
    sim->ClearRecord();
    // Fails the last call of the sequence, when the file has already been written. The old text is
    // 19 bytes long, so a size above 100 means a picture took its place.
    sim->bridge().FailCalls("startActivity", "android.content.ActivityNotFoundException");
    facade->ShareScreenshot(screenshot);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ShareScreenshot aborded => "));
    EXPECT_TRUE(log.Contains("ActivityNotFoundException"));
    EXPECT_GT(fs::file_size(Shared()), 100u) << "the file was replaced before the bridge failed";
    // No partly written file may stay behind under the working name.
    EXPECT_FALSE(fs::exists(Shared().string() + ".part"));
}

TEST_F(ShareScreenshotTest, OverlayWeighsByItsAlphaTwice) {
    facade->img_vignetting = Filled(2, 2, Color(1, 1, 1, 0.5f));
    // White at alpha 0.5 adds 0.5 to a black base, while the first test's black overlay leaves
    // 0.75 of a white one. In a plain blend both would be 0.5.
    auto base = Filled(6, 4, Color(0, 0, 0, 1));
    auto combined = facade->CombineTextures(base, facade->img_vignetting);
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(combined->width(), 6);
    EXPECT_EQ(combined->height(), 4);
    const Color c = combined->GetPixel(3, 2);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_EQ(base->GetPixel(3, 2), Color(0, 0, 0, 1)) << "the base is not changed";
    ASSERT_NE(facade->tempVignetting, nullptr);
    EXPECT_EQ(facade->tempVignetting->width(), 6) << "the working copy was scaled";
    // The original keeps its size, so it can be scaled afresh for a screenshot of other
    // dimensions.
    EXPECT_EQ(facade->img_vignetting->width(), 2);

    // An overlay too thin to scale bilinearly is refused, not read past its end.
    EXPECT_EQ(facade->CombineTextures(base, Filled(1, 5, Color::White())), nullptr);
}

// Texture rows count from the bottom and JPEG rows from the top, so the encoder has to turn them
// over. Blue is painted at y 8 to 15 and must come out first.
TEST(JpegEncoder, TopRowOfTheTextureComesFirst) {
    Texture2D tex(16, 16, Color(1, 0, 0, 1));
    for (int y = 8; y < 16; ++y)
        for (int x = 0; x < 16; ++x) tex.SetPixel(x, y, Color(0, 0, 1, 1));  // the upper half
    std::string error;
    std::vector<unsigned char> jpeg = EncodeToJPG(tex, 75, error);
    ASSERT_FALSE(jpeg.empty()) << error;
    tjhandle tj = tjInitDecompress();
    std::vector<unsigned char> rgb(16 * 16 * 3);
    ASSERT_EQ(tjDecompress2(tj, jpeg.data(), jpeg.size(), rgb.data(), 16, 0, 16, TJPF_RGB, 0), 0);
    tjDestroy(tj);
    // rgb[2] is the blue of the first pixel and index 15 * 16 * 3 the red of the last row's first
    // pixel. The wide limits allow for lossy compression.
    EXPECT_GT(rgb[2], 200) << "first row blue";
    EXPECT_LT(rgb[0], 60);
    EXPECT_GT(rgb[15 * 16 * 3], 200) << "last row red";
}

// A texture without pixels gives an empty result together with an error text, so callers can test
// the vector alone.
TEST(JpegEncoder, RefusesAnEmptyTexture) {
    std::string error;
    EXPECT_TRUE(EncodeToJPG(Texture2D(), 75, error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace crowdrun
