/*
 * Checks that a texture is resized in place to the right pixels, however many threads share the
 * work. The result is cut into blocks of whole rows, which the calling thread and its helpers
 * fill. Small cases compare single pixels with values worked out by hand, and larger ones compare
 * the whole picture with a plain loop over the same formulas. The sources come from one
 * deterministic generator, so a test can build the same picture again whenever it needs an
 * unscaled copy.
 */
#include "sdk/texture_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/log/log.h"

namespace crowdrun {
namespace {

using Blocks = std::vector<TextureScale::ThreadData>;

// Pixels are pushed row by row, so pixel (x, y) has index y * w + x, which the index sums in the
// tests below rely on. Red and green rise smoothly, while blue and alpha jump between neighbours,
// so a sample taken one pixel off gives a different colour.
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

// Allows a small rounding difference, because the expected colours are blended with weights
// written by hand, not with the fractions the scaler computes.
void ExpectColorNear(Color got, Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

TEST(TextureScale, BlocksCoverEveryRowOnce) {
    struct Case {
        int width, height;
        Blocks want;
    };
    const Case cases[] = {
        {5, 3, {{0, 3}}},                                    // one block holds the whole result
        {4096, 5, {{0, 2}, {2, 4}, {4, 5}}},                 // two rows a block, the rest last
        {Texture2D::kMaxSize, 3, {{0, 1}, {1, 2}, {2, 3}}},  // never less than a row
    };
    for (const Case& c : cases) EXPECT_EQ(TextureScale::Blocks(c.width, c.height), c.want);

    const Blocks screen = TextureScale::Blocks(1080, 1920);
    ASSERT_EQ(screen.size(), 275u);  // 7 rows of 1080 a block; the last one 2 rows
    // Each block has to start where the one before it ended, which rules out gaps and overlaps;
    // reaching the full height at the end proves that no row is left over.
    int next = 0;
    for (const auto& b : screen) {
        EXPECT_EQ(b.start, next);
        next = b.end;
    }
    EXPECT_EQ(next, 1920);
    // 274 full blocks cover 274 x 7 = 1918 rows, so the last block holds rows 1918 and 1919; the
    // end of a block is exclusive.
    EXPECT_EQ(screen.back(), (TextureScale::ThreadData{1918, 1920}));
}

TEST(TextureScale, HelpersAskedBesidesTheCaller) {
    // 200 x 400 makes ten blocks of 40 rows: helpers are one fewer than the processors, and
    // never more than the blocks the caller leaves.
    const std::pair<int, int> cases[] = {{8, 7}, {1, 0}, {3, 2}, {64, 9}};
    for (auto [processors, helpers] : cases) {
        Texture2D tex = Gradient(4, 4);
        // No expected count is negative, so a count that was never written fails the comparison.
        int asked = -1;
        ASSERT_TRUE(TextureScale::ThreadedScale(tex, 200, 400, true, processors, &asked));
        EXPECT_EQ(asked, helpers) << processors;
    }
    Texture2D tex = Gradient(4, 4);
    int asked = -1;
    TextureScale::ThreadedScale(tex, 5, 3, false, 8, &asked);
    EXPECT_EQ(asked, 0) << "a result of one block is made by the caller alone";
}

TEST(TextureScale, BilinearThreeToFive) {
    Texture2D tex = Gradient(3, 3);
    // Taken before the scaling, which replaces the pixels of the same texture.
    const std::vector<Color> src = tex.GetPixels();
    ASSERT_TRUE(TextureScale::Bilinear(tex, 5, 5));
    ASSERT_EQ(tex.width(), 5);
    ASSERT_EQ(tex.height(), 5);
    // ratio 0.4: result (4, 4) sits at 1.6 in the source, between pixels 1 and 2 of rows 1, 2.
    auto lerp = TextureScale::ColorLerpUnclamped;
    // Blends along x in both rows first, then between the rows. 4 x 0.4 = 1.6 gives pixel 1 and
    // weight 0.6 on both axes.
    const Color want = lerp(lerp(src[1 * 3 + 1], src[1 * 3 + 2], 0.6f),
                            lerp(src[2 * 3 + 1], src[2 * 3 + 2], 0.6f), 0.6f);
    ExpectColorNear(tex.GetPixel(4, 4), want, "(4,4)");
    ExpectColorNear(tex.GetPixel(0, 0), src[0], "(0,0)");
}

TEST(TextureScale, PointFourToTwo) {
    Texture2D tex = Gradient(4, 4);
    // Halving makes the ratio 4 / 2 = 2, so result (1, 1) takes source pixel (2, 2) unchanged,
    // with no blending.
    const Color src22 = tex.GetPixel(2, 2);
    const Color src00 = tex.GetPixel(0, 0);
    ASSERT_TRUE(TextureScale::Point(tex, 2, 2));
    EXPECT_EQ(tex.GetPixel(1, 1), src22);
    EXPECT_EQ(tex.GetPixel(0, 0), src00);
}

// Every result pixel straight from the formulas, one at a time.
std::vector<Color> Reference(const Texture2D& src, int w2, int h2, bool bilinear) {
    const int w = src.width(), h = src.height();
    const std::vector<Color> px = src.GetPixels();
    std::vector<Color> out;
    auto lerp = TextureScale::ColorLerpUnclamped;
    if (bilinear) {
        // The division is kept in this form on purpose: (w - 1) / w2 is equal on paper but may
        // round differently, and the results are compared without a tolerance. Using w - 1 also
        // leaves room for the right-hand neighbour: from 37 to 61 pixels the last position is 60 x
        // 36 / 61 = 35.4, so pixels 35 and 36 are read, and 36 is the last one.
        const float rx = 1.0f / (float(w2) / float(w - 1)), ry = 1.0f / (float(h2) / float(h - 1));
        for (int y = 0; y < h2; ++y) {
            const int yf = int(std::floor(float(y) * ry));
            const float yl = float(y) * ry - float(yf);
            for (int x = 0; x < w2; ++x) {
                const int xf = int(std::floor(float(x) * rx));
                const float xl = float(x) * rx - float(xf);
                const Color* r1 = &px[size_t(yf * w)];
                // The row above in index order; it exists because the ratio for y is built from h
                // - 1 in the same way.
                const Color* r2 = r1 + w;
                out.push_back(lerp(lerp(r1[xf], r1[xf + 1], xl), lerp(r2[xf], r2[xf + 1], xl), yl));
            }
        }
    } else {
        // Point sampling uses the full size, since it reads no neighbour: from 300 to 97 the last
        // position is 96 x 300 / 97 = 296.9, which is cut to 296.
        const float rx = float(w) / float(w2), ry = float(h) / float(h2);
        for (int y = 0; y < h2; ++y) {
            // The row is cut to a whole number before it is multiplied by the width. Otherwise a
            // fraction of a row would become a shift along x.
            const int rowStart = int(ry * float(y)) * w;
            for (int x = 0; x < w2; ++x)
                out.push_back(px[size_t(int(float(rowStart) + rx * float(x)))]);
        }
    }
    return out;
}

TEST(TextureScale, EveryThreadCountGivesTheFormulasExactly) {
    struct Case {
        int w, h, w2, h2;
    };
    // Up and down, odd sizes, results of one block and of many (a ragged last one), and one
    // big enough (9.8 MB) to go out through streaming stores.
    const Case cases[] = {
        {37, 23, 61, 45}, {64, 48, 301, 277}, {300, 200, 97, 130}, {16, 16, 1024, 600}};
    for (bool bilinear : {true, false}) {
        for (const Case& c : cases) {
            const std::vector<Color> want = Reference(Gradient(c.w, c.h), c.w2, c.h2, bilinear);
            // One processor means the caller works alone, while 64 is more than some of these
            // results have blocks, so both ends of the helper count are covered.
            for (int processors : {1, 2, 3, 8, 64}) {
                Texture2D tex = Gradient(c.w, c.h);
                ASSERT_TRUE(TextureScale::ThreadedScale(tex, c.w2, c.h2, bilinear, processors));
                EXPECT_EQ(tex.GetPixels(), want) << c.w2 << " x " << c.h2 << " on " << processors
                                                 << (bilinear ? " bilinear" : " point");
            }
        }
    }
}

TEST(TextureScale, ScalingsOnTwoThreadsKeepApart) {
    Texture2D wantA = Gradient(64, 64);
    Texture2D wantB = Gradient(16, 40);
    TextureScale::ThreadedScale(wantA, 200, 150, true, 1);
    TextureScale::ThreadedScale(wantB, 90, 300, false, 1);
    // Repeated because the threads interleave differently from run to run. The two jobs differ in
    // size and filter, so state leaking from one to the other would change the pixels. The
    // expected pictures were made one after the other with a single processor.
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
    // Bilinear sampling needs two pixels each way, so a source one pixel wide or high is refused.
    // The oversized case uses point sampling on a valid source, so that only the size limit can be
    // the reason.
    const Case cases[] = {
        {1, 4, 8, 8, true},
        {4, 1, 8, 8, true},
        {4, 4, 0, 8, true},
        {4, 4, 8, -1, false},
        {4, 4, Texture2D::kMaxSize + 1, 4, false},
    };
    for (const Case& c : cases) {
        // The sink keeps its lines across cases, so the count of one error per refusal needs an
        // empty start.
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
    // Both coordinates are cut to 0 here: 2 x 1/3 = 0.67 and 1 x 1/2 = 0.5.
    EXPECT_EQ(single.GetPixel(2, 1), Gradient(1, 1).GetPixel(0, 0));
}

}  // namespace
}  // namespace crowdrun
