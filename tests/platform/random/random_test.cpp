/*
 * Checks that two entropy seedings return different seeds and that passing the first one back to
 * Random::Seed repeats its sixteen draws. The draws must directly follow each seeding, since they
 * read the shared generator.
 */
#include "platform/random/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace crowdrun {
namespace {

std::vector<int> Draws() {
    std::vector<int> out;
    for (int i = 0; i < 16; ++i) out.push_back(Random::Range(0, 1000000));
    return out;
}

TEST(Random, EntropySeedsDifferFromLaunchToLaunchAndReplayTheirDraws) {
    const uint64_t first = Random::SeedFromEntropy();
    const std::vector<int> drawn = Draws();
    const uint64_t second = Random::SeedFromEntropy();
    EXPECT_NE(first, second);
    EXPECT_NE(Draws(), drawn);

    Random::Seed(first);
    EXPECT_EQ(Draws(), drawn) << "the printed seed plays the same draws again";
}

}  // namespace
}  // namespace crowdrun
