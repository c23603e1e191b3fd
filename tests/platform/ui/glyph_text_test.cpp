// Which characters the game's texts use: UTF-8, JSON strings and C++ source escapes.
#include "platform/ui/glyph_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

TEST(GlyphTextTest, DecodesUtf8AndSkipsMalformedBytes) {
    struct Case {
        std::string text;
        std::u32string expected;
        // The expected return value: false once a malformed byte was met, even if the characters
        // around it were collected.
        bool clean;
    };
    const Case cases[] = {
        {"a金币", U"a金币", true},
        {"\xE9\x87", U"", false},                   // truncated sequence
        {"x\xC0\xAFy", U"xy", false},               // overlong '/'
        {"\xED\xA0\x80z", U"z", false},             // a surrogate
        {"\xF0\x9F\x8E\x89", U"\U0001F389", true},  // beyond the BMP
    };
    for (const Case& c : cases) {
        CodepointSet set;
        EXPECT_EQ(AddUtf8Codepoints(c.text, set), c.clean) << c.text;
        // Compared as sets, so order and repeated characters do not matter.
        EXPECT_EQ(set, CodepointSet(c.expected.begin(), c.expected.end())) << c.text;
    }
}

TEST(GlyphTextTest, ReadsJsonStringsAndSourceEscapes) {
    CodepointSet json;
    std::string error;
    ASSERT_TRUE(
        AddJsonStringCodepoints(R"({"关卡": ["\u91d1", 3, {"t": "胜"}]})", "a.json", json, error));
    EXPECT_EQ(json, (CodepointSet{U'关', U'卡', U'金', U't', U'胜'}));
    // Comments are allowed, as in every JSON file of the game; their text is no game text.
    CodepointSet commented;
    ASSERT_TRUE(AddJsonStringCodepoints("// 注\n{\"t\": \"赢\"}", "b.json", commented, error))
        << error;
    EXPECT_EQ(commented, (CodepointSet{U't', U'赢'}));
    EXPECT_FALSE(AddJsonStringCodepoints("{\"a\": ", "c.json", json, error));
    // The message opens with the name passed in, so a problem can be traced to its file.
    EXPECT_EQ(error.rfind("c.json: malformed JSON: ", 0), 0u) << error;

    CodepointSet code;
    AddSourceCodepoints(
        R"(auto s = u8"开始"; auto t = "\u5931\U00008d25"; int x = 1; // \uZZ not one)", code);
    // Characters come from string literals, with both escape lengths decoded. Keywords, names and
    // the broken escape in the trailing comment leave nothing behind.
    EXPECT_EQ(code, (CodepointSet{U'开', U'始', U'失', U'败'}));
}

TEST(GlyphTextTest, BrokenAssetFilesAreReportedAndStillScanned) {
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("crowdrun_broken_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // scan. The JSON breaks off after the comma.
    std::ofstream(dir / "bad.json") << "{\"t\": \"胜利\",";
    CodepointSet set;
    std::string problems;
    AddAssetFolderCodepoints(dir.string(), set, &problems);
    fs::remove_all(dir);
    EXPECT_NE(problems.find("bad.json"), std::string::npos);
    // The file cannot be parsed, yet its characters are still collected, so a syntax error does
    // not also cost glyphs.
    EXPECT_TRUE(set.count(U'胜') && set.count(U'利'));
}

}  // namespace
}  // namespace crowdrun
