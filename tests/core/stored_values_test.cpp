/*
 * Writes good and bad values into the preference store and checks what StoredValues hands back: a
 * usable number or text, one warning for a bad value however often it is read, and a store left as
 * it was. A table covers the integer keys; the other tests cover a bad value that changes and keys
 * that hold texts.
 */
#include "core/stored_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "core/kaleo_tool.h"
#include "platform/log/log.h"
#include "platform/storage/prefs.h"
#include "tests/support/core_test.h"

namespace crowdrun {
namespace {

class StoredValuesTest : public CoreTest {};

// What a damaged, tampered or older store may hold, and what the game takes instead.
TEST_F(StoredValuesTest, EveryKeyReadsWithinWhatTheGameCanReachWithOneLine) {
    struct Case {
        const char* key;
        std::optional<int32_t> number;  // unset: the text below is stored
        const char* text;
        int32_t defaultValue;
        int32_t expected;
        const char* logged;  // empty: no line
    };
    // What replaces a bad number depends on the key. CharacterLv goes to the nearer end of its
    // range, so 1000000 gives 500 and 0 gives 1, while SkinIndex 99 gives 0 and not the upper end
    // 6.
    const Case cases[] = {
        {"lvlCount", -5, "", 0, 0, "\"lvlCount\" holds -5, outside 0..2147483647; using 0"},
        {"lvlCount", INT_MAX, "", 0, INT_MAX, ""},
        {"lvlCount", 4, "", 1, 4, ""},
        {"CharacterLv", 1'000'000, "", 1, KaleoTool::kMaxCharacterLv,
         "\"CharacterLv\" holds 1000000, outside 1..500; using 500"},
        {"CharacterLv", INT_MAX, "", 1, KaleoTool::kMaxCharacterLv, "holds 2147483647"},
        {"CharacterLv", 0, "", 1, 1, "\"CharacterLv\" holds 0, outside 1..500; using 1"},
        {"SkinIndex", 99, "", 0, 0, "\"SkinIndex\" holds 99, outside 0..6; using 0"},
        {"SkinIndex", -1, "", 0, 0, "holds -1"},
        {"SkinIndex", 6, "", 0, 6, ""},
        {"GameCoin", std::nullopt, "abc", 0, 0,
         "\"GameCoin\" holds the text \"abc\" where a number belongs; using 0"},
        {"GameCoin", -20, "", 0, 0, "holds -20"},
        {"CoinLv", std::nullopt, "7", 1, 1, "holds the text \"7\""},
        {"SetSignSelected", 5, "", 0, 1, "outside 0..1; using 1"},
        {"Coin", INT_MIN, "", 0, INT_MIN, ""},  // the coin counter may run below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::string(" ") + (c.number ? std::to_string(*c.number) : c.text));
        if (c.number)
            Prefs::SetInt(c.key, *c.number);
        else
            Prefs::SetString(c.key, c.text);
        // Cleared after the write, so the lines counted below can only come from the reads.
        log.Clear();
        for (int read = 0; read < 3; ++read)
            EXPECT_EQ(StoredValues::ReadInt(c.key, c.defaultValue), c.expected);
        if (*c.logged) {
            EXPECT_EQ(log.Lines().size(), 1u) << "one line, not one per read";
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.logged));
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
        // Read back past StoredValues: a stored -5 must still be -5 although the reads gave 0.
        EXPECT_TRUE(c.number ? Prefs::GetInt(c.key) == *c.number
                             : Prefs::GetString(c.key) == c.text)
            << "the store keeps what it held";
        // Keys recur in the table, so each row removes its own value before the next one starts.
        Prefs::DeleteKey(c.key);
    }
}

// A report depends on the value as well as the key: 99 logs a line, 42 logs another, and reading
// 42 again adds none, which makes two.
TEST_F(StoredValuesTest, AnotherBadValueOfTheSameKeyIsReportedAgain) {
    Prefs::SetInt("SkinIndex", 99);
    StoredValues::ReadInt("SkinIndex", 0);
    Prefs::SetInt("SkinIndex", 42);
    StoredValues::ReadInt("SkinIndex", 0);
    StoredValues::ReadInt("SkinIndex", 0);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("holds 42"));
}

TEST_F(StoredValuesTest, TextsReadAsTextsAndANumberInTheirPlaceTakesTheDefault) {
    Prefs::SetString("user_feedback", "done");
    EXPECT_EQ(StoredValues::ReadString("user_feedback"), "done");
    EXPECT_EQ(StoredValues::ReadString("absent", "dflt"), "dflt");
    Prefs::SetInt("chest_reward", 3);
    EXPECT_EQ(StoredValues::ReadString("chest_reward"), "");
    EXPECT_EQ(StoredValues::ReadString("chest_reward"), "");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "\"chest_reward\" holds the number 3 where a text belongs"));
    // A long text is cut in the line.
    Prefs::SetString("GameCoin", std::string(500, 'x'));
    // The line gives the full length of 500 bytes, so the size of the text is still known after
    // the cut.
    EXPECT_EQ(StoredValues::ReadInt("GameCoin", 0), 0);
    EXPECT_TRUE(log.Contains("(500 bytes)"));
}

}  // namespace
}  // namespace crowdrun
