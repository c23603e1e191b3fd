#include "sdk/texture_scale.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/log/log.h"

namespace crowdrun {
namespace {

using Slices = std::vector<TextureScale::ThreadData>;

Texture2D Gradient(int w, int h) {
    Texture2D tex(w, h);
    std::vector<Color> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back({float(x) / float(w), float(y) / float(h),
                          float((x * 7 + y * 3) % 11) / 10.0f, float((x + y) % 5) / 4.0f});
    tex.SetPixels(std::move(px));
    tex.Apply();
    return tex;
}

void ExpectColorNear(Color got, Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

TEST(TextureScale, RowSlicesPerProcessor) {
    EXPECT_EQ(TextureScale::Slices(8, 20),
              (Slices{{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}, {10, 12}, {12, 14}, {14, 20}}));
    EXPECT_EQ(TextureScale::Slices(8, 3), (Slices{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(TextureScale::Slices(1, 1920), (Slices{{0, 1920}}));
    EXPECT_EQ(TextureScale::Slices(2, 1), (Slices{{0, 1}}));
}

TEST(TextureScale, ThreadsStartedBesidesTheCaller) {
    const std::pair<int, int> cases[] = {{8, 7}, {1, 0}, {3, 2}};
    for (auto [processors, workers] : cases) {
        Texture2D tex = Gradient(4, 4);
        int started = -1;
        ASSERT_TRUE(TextureScale::ThreadedScale(tex, 5, 20, true, processors, &started));
        EXPECT_EQ(started, workers) << processors;
    }
    Texture2D tex = Gradient(4, 4);
    int started = -1;
    TextureScale::ThreadedScale(tex, 5, 3, false, 8, &started);
    EXPECT_EQ(started, 2);
}

TEST(TextureScale, BilinearThreeToFive) {
    Texture2D tex = Gradient(3, 3);
    const std::vector<Color> src = tex.GetPixels();
    ASSERT_TRUE(TextureScale::Bilinear(tex, 5, 5));
    ASSERT_EQ(tex.width(), 5);
    ASSERT_EQ(tex.height(), 5);
    // ratio 0.4: result (4, 4) sits at 1.6 in the source, between pixels 1 and 2 of rows 1, 2.
    auto lerp = TextureScale::ColorLerpUnclamped;
    const Color want = lerp(lerp(src[1 * 3 + 1], src[1 * 3 + 2], 0.6f),
                            lerp(src[2 * 3 + 1], src[2 * 3 + 2], 0.6f), 0.6f);
    ExpectColorNear(tex.GetPixel(4, 4), want, "(4,4)");
    ExpectColorNear(tex.GetPixel(0, 0), src[0], "(0,0)");
}

TEST(TextureScale, PointFourToTwo) {
    Texture2D tex = Gradient(4, 4);
    const Color src22 = tex.GetPixel(2, 2);
    const Color src00 = tex.GetPixel(0, 0);
    ASSERT_TRUE(TextureScale::Point(tex, 2, 2));
    EXPECT_EQ(tex.GetPixel(1, 1), src22);
    EXPECT_EQ(tex.GetPixel(0, 0), src00);
}

TEST(TextureScale, AnyThreadCountGivesTheSameImage) {
    for (bool bilinear : {true, false}) {
        Texture2D one = Gradient(37, 23);
        TextureScale::ThreadedScale(one, 61, 45, bilinear, 1);
        for (int processors : {2, 3, 8, 64}) {
            Texture2D many = Gradient(37, 23);
            TextureScale::ThreadedScale(many, 61, 45, bilinear, processors);
            EXPECT_EQ(many.pixels(), one.pixels())
                << processors << (bilinear ? " bilinear" : " point");
        }
    }
}

TEST(TextureScale, ScalingsOnTwoThreadsKeepApart) {
    Texture2D wantA = Gradient(64, 64);
    Texture2D wantB = Gradient(16, 40);
    TextureScale::ThreadedScale(wantA, 200, 150, true, 1);
    TextureScale::ThreadedScale(wantB, 90, 300, false, 1);
    for (int round = 0; round < 5; ++round) {
        Texture2D a = Gradient(64, 64);
        Texture2D b = Gradient(16, 40);
        std::thread ta([&] { TextureScale::ThreadedScale(a, 200, 150, true, 4); });
        std::thread tb([&] { TextureScale::ThreadedScale(b, 90, 300, false, 4); });
        ta.join();
        tb.join();
        EXPECT_EQ(a.pixels(), wantA.pixels());
        EXPECT_EQ(b.pixels(), wantB.pixels());
    }
}

TEST(TextureScale, OutOfLimitsIsRefusedAndLeavesTheTexture) {
    CapturingLogSink log;
    struct Case {
        int w, h, newW, newH;
        bool bilinear;
    };
    const Case cases[] = {
        {1, 4, 8, 8, true},
        {4, 1, 8, 8, true},
        {4, 4, 0, 8, true},
        {4, 4, 8, -1, false},
        {4, 4, Texture2D::kMaxSize + 1, 4, false},
    };
    for (const Case& c : cases) {
        log.Clear();
        Texture2D tex = Gradient(c.w, c.h);
        const auto before = tex.pixels();
        EXPECT_FALSE(TextureScale::ThreadedScale(tex, c.newW, c.newH, c.bilinear));
        EXPECT_EQ(tex.width(), c.w);
        EXPECT_EQ(tex.pixels(), before);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
    Texture2D single = Gradient(1, 1);
    EXPECT_TRUE(TextureScale::Point(single, 3, 2)) << "nearest pixel copes with one pixel";
    EXPECT_EQ(single.GetPixel(2, 1), Gradient(1, 1).GetPixel(0, 0));
}

}  // namespace
}  // namespace crowdrun
