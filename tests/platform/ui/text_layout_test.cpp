/*
 * Checks line breaking and the UTF-8 helpers on plain strings, with no scene or engine. The caller
 * passes in a function for the width of one character, so the tests choose widths that make the
 * expected breaks easy to count. Lines come back as byte ranges into the source text together with
 * their width.
 */
#include "platform/ui/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/utf8.h"

namespace crowdrun {
namespace {

// Gives each character a width of 1, so maxWidth reads as characters per line. The end offset is
// exclusive, and the slices are copied into strings.
std::vector<std::string> Lines(std::string_view text, float maxWidth, bool wrap) {
    std::vector<std::string> out;
    for (const TextLine& l : LayoutTextLines(text, maxWidth, wrap, [](char32_t) { return 1.0f; }))
        out.emplace_back(text.substr(l.begin, l.end - l.begin));
    return out;
}

TEST(TextLayout, BreaksLinesLikeTheGameTextsNeed) {
    struct Case {
        const char* text;
        float width;
        bool wrap;
        std::vector<std::string> lines;
    };
    // A line that fills the width exactly still fits, as "hi 你" does at 4. The space at a wrap
    // belongs to neither line, and a final newline opens one more, empty line.
    const std::vector<Case> cases = {
        {"", 10, true, {""}},
        {"a\nb", 10, false, {"a", "b"}},
        {"a\r\nb\n", 10, true, {"a", "b", ""}},
        {"ab cd", 3.5f, true, {"ab", "cd"}},
        {"ab cd ef", 5.5f, true, {"ab cd", "ef"}},
        {"你好世界", 2.5f, true, {"你好", "世界"}},
        {"请输入身份证号", 3, true, {"请输入", "身份证", "号"}},
        {"abcdef", 2.5f, true, {"ab", "cd", "ef"}},  // a word too long is cut
        {"abcdef", 2.5f, false, {"abcdef"}},
        {"hi 你好", 4, true, {"hi 你", "好"}},
        {"ab你", 2, true, {"ab", "你"}},
        {"abc", 0, true, {"a", "b", "c"}},  // always progress
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lines(c.text, c.width, c.wrap), c.lines);
    }
}

TEST(TextLayout, WidthsAreTheSumOfAdvances) {
    auto lines =
        LayoutTextLines("金币 99", 100, true, [](char32_t cp) { return EstimateAdvance(cp, 20); });
    ASSERT_EQ(lines.size(), 1u);
    // At font size 20 the two Chinese characters take 20 each, the space 6 and the digits 11 each.
    // The sum is 68, so the text stays on one line of 100.
    EXPECT_NEAR(lines[0].width, 20 + 20 + 6 + 11 + 11, 1e-4f);
}

TEST(Utf8, DecodesAndRefusesBadSequences) {
    struct Case {
        std::string bytes;
        size_t codePoints;
    };
    // A bad byte counts as one code point by itself, so a refused three-byte surrogate gives 3 and
    // decoding still moves forward.
    const Case cases[] = {
        {"abc", 3},          {"你好", 2}, {"\xF0\x9F\x98\x80", 1},  // an emoji, four bytes
        {"\xC0\xAF", 2},                                            // overlong '/': two bad bytes
        {"\xED\xA0\x80", 3},                                        // a surrogate
        {"\xE4\xBD", 2},                                            // cut short
        {"\x80", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountCodePoints(c.bytes), c.codePoints) << c.bytes.size() << " bytes";
    }
    std::string s = "a你";
    // The string is 4 bytes long, and stepping back from its end must skip the whole three-byte
    // character to reach offset 1.
    EXPECT_EQ(PreviousCodePointStart(s, s.size()), 1u);
    std::string round;
    AppendUtf8(round, U'好');
    AppendUtf8(round, U'\U0001F600');
    EXPECT_EQ(round, "好\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace crowdrun
