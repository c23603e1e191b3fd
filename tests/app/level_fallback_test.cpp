/*
 * Drives the level fallback with small code-built scenes, some of which refuse to build. Each test
 * keeps a fallback object alive, asks the scene manager for a scene and runs frames so that the
 * failure is handled. In fall-back mode the game moves on to another level or stays put; in stop
 * mode it asks to quit and keeps the reason. The outcome is read from the active scene, the log
 * and the recorded failure.
 */
#include "app/level_fallback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// A build list of code-built scenes; the ones named in `broken` fail to build.
void InstallBuildList(const std::vector<std::string>& names, const std::vector<int>& broken) {
    std::vector<SceneEntry> list;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool fails =
            std::find(broken.begin(), broken.end(), static_cast<int>(i)) != broken.end();
        // The flag is captured by value, because the builder runs long after this loop's variable
        // is gone.
        list.push_back({names[i], "", [fails](Scene&, std::string& error) {
                            if (fails) error = "truncated file";
                            return !fails;
                        }});
    }
    SceneManager::SetBuildList(std::move(list));
}

size_t FlowLines(const CapturingLogSink& log) {
    size_t n = 0;
    // Searching backward from position 0 matches just at the start of the text, and each match
    // adds one.
    for (const LogLine& l : log.Lines()) n += l.text.rfind("level flow: ", 0) == 0;
    return n;
}

class LevelFallbackTest : public EngineTest {
protected:
    void SetUp() override {
        InstallBuildList({"Start", "1MainMenu", "2Level", "3Level", "4Level"}, {2, 4});
        ASSERT_TRUE(engine.LoadSceneNow(1));
    }
};

TEST_F(LevelFallbackTest, ABrokenLevelSaysSoOnceAndTheNextLevelThatLoadsComesUp) {
    struct Case {
        int requested;
        const char* landsIn;
        const char* line;
    };
    const Case cases[] = {
        {2, "3Level", "build index 2 (\"2Level\") cannot be loaded; going on with build index 3"},
        // After the last level comes the main menu, and an index outside the list goes there.
        {4, "1MainMenu",
         "build index 4 (\"4Level\") cannot be loaded; going on with build index 1"},
        {-1, "1MainMenu", "build index -1 cannot be loaded; going on with build index 1"},
        {9, "1MainMenu", "build index 9 cannot be loaded; going on with build index 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        LevelFallback fallback(engine, LevelFallback::Mode::FallBack);
        // Every case starts from level 3. The first case also ends there, so its log line, not the
        // scene name, shows that the fallback acted.
        ASSERT_TRUE(engine.LoadSceneNow(3));
        log.Clear();
        SceneManager::LoadScene(c.requested);
        engine.RunFrames(3);
        EXPECT_EQ(SceneManager::GetActiveScene().name(), c.landsIn);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.line));
        EXPECT_EQ(FlowLines(log), 1u);
        EXPECT_FALSE(engine.quitRequested());
        EXPECT_FALSE(fallback.failure().empty());
    }
}

TEST_F(LevelFallbackTest, WhenNothingElseLoadsTheGameStaysWhereItIs) {
    // Replacing the list leaves the scene loaded in SetUp running. The request for 2 fails, the
    // flow wraps to 1, that fails too, and no candidate remains.
    InstallBuildList({"Start", "1MainMenu", "2Level"}, {1, 2});
    LevelFallback fallback(engine, LevelFallback::Mode::FallBack);
    log.Clear();
    SceneManager::LoadScene(2);
    engine.RunFrames(4);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "1MainMenu") << "the scene built before";
    EXPECT_TRUE(log.Contains("no other level loads either"));
    EXPECT_EQ(FlowLines(log), 2u) << "each broken level is tried once";
}

TEST_F(LevelFallbackTest, HeadlessRunsEndWithTheReason) {
    LevelFallback fallback(engine, LevelFallback::Mode::Stop);
    log.Clear();
    SceneManager::LoadScene(2);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(fallback.failure(), "scene \"2Level\" failed to load: truncated file");
    // A second broken level after the stop must neither replace the first reason nor log another
    // flow line.
    SceneManager::LoadScene(4);
    engine.RunFrame(0.02f);
    EXPECT_EQ(fallback.failure(), "scene \"2Level\" failed to load: truncated file")
        << "the first reason";
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "1MainMenu");
    EXPECT_EQ(FlowLines(log), 1u) << "one level flow line for the run";
}

}  // namespace
}  // namespace crowdrun
