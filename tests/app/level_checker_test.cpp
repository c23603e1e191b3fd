// The level checker over the shipped content: the checks themselves live in
// app/level_checker.cpp, where `crowdrun --check-levels` runs them too; these tests hold every
// shipped level to them and show that they catch what they claim to.
#include "app/level_checker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_registration.h"
#include "core/kaleo_tool.h"
#include "gameplay/player_increas_dec.h"
#include "gameplay/skin_manager.h"
#include "gameplay/track_view.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/render/material.h"
#include "platform/scene/asset.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_file.h"
#include "platform/storage/prefs.h"
#include "platform/ui/ui_system.h"
#include "sdk/main_panel.h"
#include "tests/support/game_test.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

// Pins the gate arithmetic on hand-made tracks, without an engine or a scene. A crowd of one
// starts and takes the better side of a pair. The table fixes the draws: an add gives 5 at worst
// and 49 at best, so 1 becomes 6 or 50.
TEST(LevelArithmetic, ACrowdOfOneSurvivesOnlyFairTracks) {
    using K = GateKind;
    auto pair = [](float z, K l, K r) { return TrackStep{TrackStep::Pair, z, l, r, 0, "pair"}; };
    // Rows and enemy crowds have no gate sides, so the kinds here are mere fillers for the
    // aggregate. Rows pass 0 as their size too, since the table charges them one runner whatever
    // that field holds.
    auto row = [](float z) { return TrackStep{TrackStep::Row, z, K::Random, K::Random, 0, "row"}; };
    auto enemies = [](float z, int n) {
        return TrackStep{TrackStep::Enemies, z, K::Random, K::Random, n, "enemies"};
    };
    struct Case {
        const char* what;
        std::vector<TrackStep> steps;
        // The first pair of results is for the worst draws, the second for the best. A track that
        // cannot be won expects a finish crowd of 0, not a negative remainder.
        bool winnable;
        int finishCrowd;
        bool bestWinnable;
        int bestFinishCrowd;
    };
    // The second case shows why order matters. By distance the crowd goes 1, 6, 12 at worst and 1,
    // 50, 100 at best; in file order it would double first and end with 7 or 51. The random gate
    // case reaches 100 from 50, so a best random draw can be a doubling as well as an add. The
    // enemy case with 11 leaves 12 - 11 = 1, which still counts as a win.
    const Case cases[] = {
        {"an add gate first, then a double",
         {pair(30, K::Random, K::Add), pair(60, K::Mul, K::Sub)},
         true,
         12,
         true,
         100},
        {"the steps are taken in track order, not file order",
         {pair(60, K::Mul, K::Sub), pair(30, K::Add, K::Sub)},
         true,
         12,
         true,
         100},
        {"two random gates first may both subtract",
         {pair(30, K::Random, K::Random)},
         false,
         0,
         true,
         50},
        {"a multiply first doubles a crowd of one", {pair(30, K::Mul, K::Div)}, true, 2, true, 2},
        {"an obstacle before any gate knocks the only runner out",
         {row(20), pair(30, K::Add, K::Add)},
         false,
         0,
         true,
         50},
        {"each row costs one runner at worst, none at best",
         {pair(30, K::Add, K::Sub), row(50), row(70), row(90)},
         true,
         3,
         true,
         50},
        {"a divide keeps at least one of a crowd",
         {pair(30, K::Add, K::Sub), pair(60, K::Div, K::Div)},
         true,
         2,
         true,
         25},
        {"a small crowd takes the divide over a big subtract",
         {pair(30, K::Add, K::Add), pair(40, K::Mul, K::Mul), pair(50, K::Sub, K::Div)},
         true,
         3,
         true,
         95},
        {"a random gate is no better than a subtract",
         {pair(30, K::Add, K::Add), pair(40, K::Random, K::Sub)},
         false,
         0,
         true,
         100},
        {"a gate with no kind changes nothing",
         {pair(30, K::Nothing, K::Nothing)},
         true,
         1,
         true,
         1},
        {"an enemy crowd costs its size, best draws or not",
         {pair(30, K::Add, K::Mul), enemies(60, 20)},
         false,
         0,
         true,
         30},
        {"an enemy crowd a grown crowd can take",
         {pair(30, K::Add, K::Add), pair(40, K::Mul, K::Mul), enemies(60, 11)},
         true,
         1,
         true,
         89},
        {"a subtract pair both sides of which cost",
         {pair(30, K::Add, K::Add), pair(40, K::Sub, K::Sub)},
         false,
         0,
         true,
         45},
    };
    for (const Case& c : cases) {
        // Names the failing track in the output, since the expectations below are shared by the
        // whole table.
        SCOPED_TRACE(c.what);
        Verdict worst = JudgeTrack(c.steps);
        EXPECT_EQ(worst.winnable, c.winnable) << worst.why;
        EXPECT_EQ(worst.finishCrowd, c.finishCrowd);
        Verdict best = JudgeBestCase(c.steps);
        EXPECT_EQ(best.winnable, c.bestWinnable) << best.why;
        EXPECT_EQ(best.finishCrowd, c.bestFinishCrowd);
    }
}

// Finds the content to check. The environment variable takes precedence, but an empty value counts
// as unset; otherwise the assets folder beside the tests folder is used.
std::string AssetsDir() {
    if (const char* env = std::getenv("CROWDRUN_ASSETS"); env && *env) return env;
    return (fs::path(CROWDRUN_TESTS_DIR).parent_path() / "assets").string();
}

// Brings up the shipped content as the game does: every module's components, the JSON scene
// reader and the build list from the assets folder.
class LevelCheckerTest : public GameTest {
protected:
    void SetUp() override {
        // The game's own log lines of 25 runs would bury the report; errors are caught below.
        Log::SetConsoleEnabled(false);
        // The root comes before the build list, whose path is relative to it, and the components
        // are registered before a scene is read, because scene files name their component types.
        AssetRegistry::SetAssetsRoot(AssetsDir());
        RegisterGameComponents();
        InstallGameServices(engine, AppOptions{});
        std::string error;
        ASSERT_TRUE(InstallJsonScenes("scenes/build_list.json", error)) << error;
        // A fixed seed makes the random draws repeat from run to run, so a failure can be
        // reproduced.
        Random::Seed(20240611);
    }

    std::vector<std::string> Load(int index) { return LoadBuildScene(engine, index); }

    static constexpr float kFrame = 0.02f;
};

// Turns a list of problems into one string for comparison and display. An empty list gives "",
// while even a single blank entry gives a line break and two spaces, so comparing with "" proves
// that there are no entries.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "\n  " + l;
    return all;
}

TEST_F(LevelCheckerTest, BuildListStartsWithTheStartSceneAndListsTheLevelsInOrder) {
    const std::vector<SceneEntry>& list = SceneManager::BuildList();
    ASSERT_GE(list.size(), 26u);
    EXPECT_EQ(list[0].name, "Start");
    EXPECT_EQ(SceneManager::BuildIndexOf("1MainMenu"), 1);
    // Level k sits at index k, where the level flow loads it after k - 1 wins.
    const size_t levels = static_cast<size_t>(SceneManager::numberedSceneCount());
    // The count includes the start scene at index 0, so 26 numbered scenes mean 25 levels. Index 1
    // has its own name and is checked above, which is why the loop begins at 2.
    ASSERT_GE(levels, 26u);
    for (size_t k = 2; k < levels; ++k)
        EXPECT_EQ(list[k].name, std::to_string(k) + "Level") << "index " << k;
}

// The SDK demo scenes sit after the levels, reached by name only: the level flow never draws
// them, and their buttons lead from one to the other.
TEST_F(LevelCheckerTest, DemoScenesAreReachedByNameAndNeverAsALevel) {
    const std::vector<SceneEntry>& list = SceneManager::BuildList();
    const int levels = SceneManager::numberedSceneCount();
    // Exactly two scenes follow the numbered ones. Together with the name and index checks below,
    // this leaves no room for a further scene outside the level flow.
    ASSERT_EQ(list.size(), static_cast<size_t>(levels) + 2);
    for (const char* name : {"main", "ExampleAD"}) {
        int index = SceneManager::BuildIndexOf(name);
        EXPECT_GE(index, levels) << name;
        EXPECT_TRUE(list[static_cast<size_t>(index)].byNameOnly) << name;
    }
    ASSERT_EQ(Joined(Load(0)), "");
    ASSERT_EQ(Joined(Load(SceneManager::BuildIndexOf("main"))), "");
    ASSERT_EQ(engine.FindObjectsOfType<MainPanel>(true).size(), 1u);
    // Drops what the loads above logged, so the error count at the end covers just the trip
    // between the two demo scenes.
    log.Clear();
    ASSERT_TRUE(UiSystem::ClickByPath("/Canvas/Panel/GoToADPanel"));
    for (int i = 0; i < 5; ++i) engine.RunFrame(kFrame);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "ExampleAD");
    // The ad button and the way back are pressed with no frame between them, so leaving has to
    // work right after the ad was asked for.
    ASSERT_TRUE(UiSystem::ClickByPath("/Canvas/Panel/ShowInters"));
    ASSERT_TRUE(UiSystem::ClickByPath("/Canvas/Panel/BackMainPanel"));
    engine.RunFrame(kFrame);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "main");
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // After twenty wins the next level is drawn at random, from the levels alone.
    Prefs::SetInt(KaleoTool::kLvlCount, 25);
    ASSERT_EQ(Joined(Load(1)), "");
    // Many draws are needed because a stray demo scene would turn up by chance. With 26 numbered
    // scenes and 2 demo scenes drawn evenly, 200 draws would miss both less than once in a
    // million.
    for (int draw = 0; draw < 200; ++draw) {
        // The crowd is looked up again for every draw, since the previous draw may have loaded
        // another level and taken the old crowd with it.
        FindCrowd()->loadRandScene();
        engine.RunFrame(kFrame);
        const int at = SceneManager::GetActiveScene().buildIndex();
        // Index 0 is the start scene, so a valid draw lies from 1 up to, but not including, the
        // numbered count.
        ASSERT_GE(at, 1);
        ASSERT_LT(at, levels) << "draw " << draw;
    }
}

TEST_F(LevelCheckerTest, StartSceneKeepsSevenDistinctSkinsForEveryLevel) {
    ASSERT_EQ(Joined(Load(0)), "");
    std::vector<SkinManager*> managers = engine.FindObjectsOfType<SkinManager>(true);
    ASSERT_EQ(managers.size(), 1u);
    const std::vector<AssetRef<Material>>& skins = managers.front()->skiens;
    ASSERT_GE(skins.size(), 7u);
    for (size_t i = 0; i < skins.size(); ++i) {
        ASSERT_TRUE(skins[i]) << "skin " << i;
        // Compares colors rather than material references, because two different assets with the
        // same color would look like one skin. Each skin is held against those before it, so every
        // pair is checked once: 21 pairs for seven skins.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(skins[i]->color(), skins[j]->color()) << "skins " << j << " and " << i;
    }

    ASSERT_EQ(Joined(Load(1)), "");
    ASSERT_TRUE(SkinManager::_instance) << "the skin manager did not survive the level load";
    // The same pointer as before the load shows that the original manager lived on, not that the
    // level brought a new one.
    EXPECT_EQ(SkinManager::_instance.Get(), managers.front());
}

TEST_F(LevelCheckerTest, EveryLevelPassesTheChecker) {
    LevelCheckOptions options;
    options.seeds = 3;
    std::vector<LevelCheck> checks = CheckLevels(engine, options);
    // One check per level: the start scene is counted among the numbered scenes but is not a
    // level.
    ASSERT_EQ(checks.size(), static_cast<size_t>(SceneManager::numberedSceneCount()) - 1);
    float lastSeconds = 0;
    for (const LevelCheck& c : checks) {
        SCOPED_TRACE(c.name);
        std::printf("%s\n", FormatLevelCheck(c).c_str());
        EXPECT_EQ(Joined(c.problems), "");
        EXPECT_EQ(c.botRuns, options.seeds);
        // Run length may stay equal from one level to the next but may not shrink, so inserting or
        // shortening a level can fail its neighbor's check.
        EXPECT_GE(c.report.RunSeconds(), lastSeconds);
        lastSeconds = c.report.RunSeconds();
    }
    // The ramp: good play loses some of the last levels, not most and not none.
    int runs = 0, wins = 0;
    for (const LevelCheck& c : checks)
        if (c.buildIndex > 15) {
            runs += c.botRuns;
            wins += c.botWins;
        }
    // Percentages are compared by cross-multiplying, which avoids integer division. With ten such
    // levels and three seeds there are 30 runs, and between 9 and 27 of them must be won.
    EXPECT_GE(wins * 100, runs * 30) << wins << " of " << runs << " runs won on levels 16 on";
    EXPECT_LE(wins * 100, runs * 90) << wins << " of " << runs << " runs won on levels 16 on";
    // A short tutorial first, full levels at the end.
    EXPECT_GE(checks.front().report.RunSeconds(), 14.0f);
    EXPECT_LE(checks.front().report.RunSeconds(), 16.0f);
    EXPECT_GE(checks.back().report.RunSeconds(), 37.0f);
    EXPECT_LE(checks.back().report.RunSeconds(), 40.0f);
}

// Steering matters: from level 6 on, a bot that runs straight down the middle loses most runs.
TEST_F(LevelCheckerTest, ABotThatNeverSteersFailsTheLaterLevels) {
    LevelCheckOptions options;
    options.seeds = 2;
    options.botSteers = false;
    std::vector<LevelCheck> checks = CheckLevels(engine, options);
    int lost = 0, runs = 0;
    for (const LevelCheck& c : checks) {
        // The early levels are left out because they are meant to be passable without steering.
        if (c.buildIndex <= kTutorialLevels) continue;
        lost += c.botRuns - c.botWins;
        runs += c.botRuns;
    }
    // More than half must be lost: 10 of 20 fails this check, 11 passes.
    EXPECT_GT(lost * 2, runs) << lost << " of " << runs << " runs lost without steering";
}

// The inspector itself: a level with one fault of each kind gets one line for each.
TEST_F(LevelCheckerTest, InspectorNamesEveryFaultOfABrokenLevel) {
    ASSERT_EQ(Joined(Load(0)), "");
    std::ifstream in(fs::path(CROWDRUN_TESTS_DIR) / "app/fixtures" / "faulty_level.json");
    std::stringstream text;
    text << in.rdbuf();
    // A fixture that cannot be opened leaves the text empty, so this stops the test before a
    // missing file looks like a parse error.
    ASSERT_FALSE(text.str().empty());
    std::string error;
    ASSERT_TRUE(BuildSceneFromJson(text.str(), "faulty_level.json", error)) << error;
    LevelReport report = InspectLevel(engine);
    const char* expected[] = {
        "no object tagged \"man\"",
        "/Crowd/Runner is not tagged \"man\"",
        "Player_increas_dec.winPanel is not set",
        "Player_increas_dec.lossScrene is not set",
        "no object named \"CoinTxt\"",
        "/Gates2: child 4 is not a gate",
        "/Gates3/LeftGate is a gate not tagged \"action\"",
        "/Gates3/LeftGate is a manual gate with 2 kinds set",
        "/Block1/Body is an obstacle without a trigger collider",
        "/Block1/Body is not between the crowd and the finish line",
        "CsmeraFollow.target is not the crowd",
        "the first thing on the track is not a gate pair with a manual add gate",
    };
    std::string all = report.Text();
    for (const char* fragment : expected)
        EXPECT_NE(all.find(fragment), std::string::npos) << fragment << all;
    // The fragments above show that nothing is missed; the count shows that nothing extra is
    // reported. A new inspector rule that this fixture breaks therefore needs its own entry in the
    // list.
    EXPECT_EQ(report.problems.size(), std::size(expected)) << all;
}

}  // namespace
}  // namespace crowdrun
