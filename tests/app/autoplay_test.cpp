/*
 * Lets the bot play real levels in the engine and compares what it reports with what the settings
 * store holds afterwards. Play loads the start scene, runs the bot and collects one result per
 * level; the tests add these up and check balances, wins and purchases against the totals. The
 * last test needs no engine and checks only the text made from a result.
 */
#include <gtest/gtest.h>

#include "app/autoplay_bot.h"
#include "app/game_registration.h"
#include "core/kaleo_tool.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/asset.h"
#include "platform/scene/scene_file.h"
#include "platform/storage/prefs.h"
#include "tests/support/game_test.h"

namespace crowdrun {
namespace {

class AutoplayTest : public GameTest {
protected:
    void SetUp() override {
        RegisterGameComponents();
        std::string error;
        ASSERT_TRUE(InstallJsonScenes("scenes/build_list.json", error)) << error;
        // A fixed seed makes the levels repeatable, which the minimum numbers of wins and upgrades
        // below rely on.
        Random::Seed(3);
    }
    // The bot's lines for `levels` levels from the start scene.
    std::vector<LevelResult> Play(int levels) {
        InstallGameServices(engine, AppOptions{});
        std::vector<LevelResult> results;
        EXPECT_TRUE(engine.LoadSceneNow(0));
        AutoplayBot bot(engine, levels);
        EXPECT_TRUE(bot.Run([&](const LevelResult& r) { results.push_back(r); }));
        return results;
    }
};

TEST_F(AutoplayTest, PlaysLevelsFromTheStartSceneAndEveryCoinLandsInTheBalance) {
    std::vector<LevelResult> results = Play(4);
    ASSERT_EQ(results.size(), 4u);
    int paid = 0, spent = 0, wins = 0;
    for (const auto& r : results) {
        paid += r.coinsPaid;
        spent += r.coinsSpent;
        wins += r.won;
        if (r.won) {
            EXPECT_GT(r.crowdAtFinish, 0);
            EXPECT_GE(r.coinsPaid, r.crowdAtFinish)
                << "one coin per runner, and more from the panels";
        }
    }
    EXPECT_GE(wins, 3) << "the first levels are easy for a bot that picks the better gate";
    // Holds only because the balance starts at zero: all that is left is what was paid minus what
    // was spent.
    EXPECT_EQ(KaleoTool::GetCoin(), paid - spent);
    EXPECT_EQ(results.back().balance, paid - spent);
    EXPECT_EQ(Prefs::GetInt("lvlCount", 0), wins);
    // Levels are played in build order while fewer than 20 are won.
    EXPECT_EQ(results[0].buildIndex, 1);
    EXPECT_EQ(results[0].level, 1);
    EXPECT_EQ(results[0].scene, "1MainMenu");
    EXPECT_GT(results[0].seconds, 5.0f);
}

// What the bot says it bought is what the store holds afterwards.
TEST_F(AutoplayTest, ThePurchasesTheBotReportsShowInTheStore) {
    std::vector<LevelResult> results = Play(5);
    ASSERT_EQ(results.size(), 5u);
    int characterUps = 0, coinUps = 0, colours = 0, parcels = 0, coinLocks = 0, spent = 0;
    int lastColour = 0;
    // Purchases are recognised by the start of their text, so rewording them in the bot means
    // changing these prefixes too.
    auto starts = [](const std::string& s, const char* p) { return s.rfind(p, 0) == 0; };
    for (const LevelResult& r : results) {
        spent += r.coinsSpent;
        for (const std::string& b : r.bought) {
            characterUps += starts(b, "character level ");
            coinUps += starts(b, "coin level ");
            parcels += starts(b, "parcel +500");
            coinLocks += starts(b, "coin lock ");
            if (starts(b, "colour ")) {
                ++colours;
                // "colour " is 7 characters long, so "colour 2" gives 2. Results come in playing
                // order, and the last colour bought is the one in use.
                lastColour = std::stoi(b.substr(7));
            }
        }
        // With nothing bought this searches for an empty string, which is always found, so only
        // levels with purchases are really checked.
        EXPECT_NE(FormatLevelResult(r).find(r.bought.empty() ? "" : "; bought "),
                  std::string::npos);
    }
    EXPECT_GE(characterUps + coinUps, 2) << "upgrades are cheap next to a won level";
    // Levels start at 1 and each purchase adds one, so two upgrades leave level 3.
    EXPECT_EQ(Prefs::GetInt("CharacterLv", 1), 1 + characterUps);
    EXPECT_EQ(Prefs::GetInt("CoinLv", 1), 1 + coinUps);
    // Colour changes are free three times; the bot takes them and no more.
    EXPECT_EQ(colours, 3);
    EXPECT_EQ(Prefs::GetInt("ChangeColorCount", 0), 3);
    EXPECT_EQ(Prefs::GetInt("SkinIndex", 0), lastColour);
    EXPECT_EQ(parcels, 1);
    EXPECT_EQ(Prefs::GetString("meta.parcel.welcome"), "Collected");
    // The parcel's 500 paid for the 300 lock from the wallet, once.
    EXPECT_EQ(coinLocks, 1);
    EXPECT_EQ(Prefs::GetString("meta.lock.coin"), "ok");
    // 500 from the parcel minus 300 for the lock.
    EXPECT_EQ(Prefs::GetInt("Coin", 0), 200);
    int cost = 0;
    // Adds the price of leaving each level: two upgrades from level 1 cost the prices for levels 1
    // and 2. The total must equal coinsSpent, so the 300 for the lock is not counted there.
    for (int l = 1; l < 1 + characterUps; ++l) cost += KaleoTool::GetCharacterUpGradeCostByLevel(l);
    for (int l = 1; l < 1 + coinUps; ++l) cost += KaleoTool::GetCoinUpGradeByLv(l);
    EXPECT_EQ(spent, cost);
}

TEST(AutoplayFormat, OneLinePerLevel) {
    // Filled by position, so the order of the fields in LevelResult matters. 19.46 seconds must
    // print as 19.5.
    LevelResult won{3, 3, "3Level", true, 24, 27, 0, 112, 19.46f, {}};
    EXPECT_EQ(
        FormatLevelResult(won),
        "level 3 (3Level, 19.5 s): won with 24 runners at the finish, +27 coins, balance 112");
    // The 300 spent has no place of its own in the line; it shows only through the purchase text.
    LevelResult lost{4, 4,   "4Level", false, 0,
                     0, 300, 112,      5,     {"colour 2", "coin level 3 for 300 coins"}};
    EXPECT_EQ(FormatLevelResult(lost),
              "level 4 (4Level, 5.0 s): lost, +0 coins, balance 112; bought colour 2, coin level 3 "
              "for 300 coins");
}

}  // namespace
}  // namespace crowdrun
