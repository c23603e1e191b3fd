// The CPU mipmap filter that replaces the driver's: every level a rounded 2x2 mean, channel by
// channel, with sides of 1 and odd sides handled as halving does.
#include "platform/desktop/mip_chain.h"

#include <gtest/gtest.h>

#include <vector>

namespace crowdrun {
namespace {

struct HalveCase {
    const char* what;
    int width, height, channels;
    std::vector<uint8_t> in;
    int outWidth, outHeight;
    std::vector<uint8_t> out;
};

TEST(MipChain, HalveLevelAveragesEachChannelOverTwoByTwo) {
    const HalveCase cases[] = {
        {"mean of four", 2, 2, 1, {0, 4, 8, 12}, 1, 1, {6}},
        {"rounds half up", 2, 2, 1, {0, 0, 1, 1}, 1, 1, {1}},
        {"rounds down below half", 2, 2, 1, {0, 0, 0, 1}, 1, 1, {0}},
        {"full white stays white", 2, 2, 1, {255, 255, 255, 255}, 1, 1, {255}},
        {"channels apart", 2, 1, 4, {10, 20, 30, 255, 30, 40, 50, 0}, 1, 1, {20, 30, 40, 128}},
        {"a column of one repeats", 1, 4, 1, {0, 10, 20, 30}, 1, 2, {5, 25}},
        {"a row of one repeats", 4, 1, 1, {0, 10, 20, 30}, 2, 1, {5, 25}},
        {"odd side drops its last", 3, 2, 1, {0, 4, 200, 8, 12, 200}, 1, 1, {6}},
        {"four texels of a 4x4",
         4,
         4,
         1,
         {0, 0, 100, 100, 0, 0, 100, 100, 50, 50, 255, 255, 50, 50, 255, 255},
         2,
         2,
         {0, 100, 50, 255}},
    };
    for (const HalveCase& c : cases) {
        SCOPED_TRACE(c.what);
        const MipLevel level = HalveLevel(c.in.data(), c.width, c.height, c.channels);
        EXPECT_EQ(level.width, c.outWidth);
        EXPECT_EQ(level.height, c.outHeight);
        EXPECT_EQ(level.pixels, c.out);
    }
}

}  // namespace
}  // namespace crowdrun
