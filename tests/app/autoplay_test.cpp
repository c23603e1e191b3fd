#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/autoplay_bot.h"
#include "app/game_registration.h"
#include "core/kaleo_tool.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/asset.h"
#include "platform/scene/scene_file.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"

namespace crowdrun {
namespace {

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("crowdrun-autoplay-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        Prefs::Install(SettingsStore::Open((dir / "settings.db").string()));
        RegisterGameComponents();
        std::string error;
        ASSERT_TRUE(InstallJsonScenes("scenes/build_list.json", error)) << error;
        Random::Seed(3);
    }
    void TearDown() override {
        Prefs::Install(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(AutoplayTest, PlaysLevelsFromTheStartSceneAndEveryCoinLandsInTheBalance) {
    Engine engine;
    InstallGameServices(engine, AppOptions{});
    ASSERT_TRUE(engine.LoadSceneNow(0));
    AutoplayBot bot(engine, 4);
    std::vector<LevelResult> results;
    ASSERT_TRUE(bot.Run([&](const LevelResult& r) { results.push_back(r); }));
    ASSERT_EQ(results.size(), 4u);
    int paid = 0, wins = 0;
    for (const auto& r : results) {
        paid += r.coinsPaid;
        wins += r.won;
        if (r.won) {
            EXPECT_GT(r.crowdAtFinish, 0);
            EXPECT_GE(r.coinsPaid, r.crowdAtFinish) << "one coin per runner, and more from the panels";
        }
    }
    EXPECT_GE(wins, 3) << "the first levels are easy for a bot that picks the better gate";
    EXPECT_EQ(KaleoTool::GetCoin(), paid);
    EXPECT_EQ(results.back().balance, paid);
    EXPECT_EQ(Prefs::GetInt("lvlCount", 0), wins);
    // Levels are played in build order while fewer than 20 are won.
    EXPECT_EQ(results[0].buildIndex, 1);
    EXPECT_EQ(results[0].level, 1);
}

TEST(AutoplayFormat, OneLinePerLevel) {
    LevelResult won{3, 3, true, 24, 27, 112, 9.5f};
    EXPECT_EQ(FormatLevelResult(won), "level 3: won with 24 runners at the finish, +27 coins, balance 112");
    LevelResult lost{4, 4, false, 0, 0, 112, 5};
    EXPECT_EQ(FormatLevelResult(lost), "level 4: lost, +0 coins, balance 112");
}

}  // namespace
}  // namespace crowdrun
