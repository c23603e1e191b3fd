// The characters the build bakes into the game: every one beyond ASCII that the code or a
// shipped asset holds, so the desktop font has a glyph for each.
#include "app/baked_glyphs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/ui/glyph_text.h"

namespace crowdrun {
namespace {

TEST(BakedGlyphsTest, HoldEveryCharacterOfTheCodeAndTheShippedAssets) {
    const std::string root = std::string(CROWDRUN_TESTS_DIR) + "/..";
    CodepointSet wanted;
    std::string problems;
    for (const char* dir : {"core", "gameplay", "meta", "sdk", "ui", "app", "platform/ui"})
        AddCodeFolderCodepoints(root + "/" + dir, wanted, &problems);
    AddAssetFolderCodepoints(root + "/assets", wanted, &problems);
    EXPECT_EQ(problems, "") << "every shipped text reads cleanly";

    const auto baked = BakedGameCodepoints();
    const CodepointSet have(baked.begin(), baked.end());
    ASSERT_GT(have.size(), 100u);
    std::string missing;
    for (char32_t c : wanted) {
        if (c < 0x80 || have.count(c)) continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, " U+%04X", unsigned(c));
        missing += hex;
    }
    EXPECT_EQ(missing, "");
}

}  // namespace
}  // namespace crowdrun
