// The autoplay bot from the command line, as `crowdrun --headless --autoplay ...` runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/game_app.h"
#include "core/global_object.h"
#include "platform/log/log.h"
#include "platform/storage/prefs.h"
#include "sdk/sdk_setup.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

// The code stays -1 until RunGame returns, so it cannot be mistaken for the success value 0.
struct CommandRun {
    int code = -1;
    std::vector<std::string> lines;
};

// Runs the game with `args` and a settings store of its own, and returns what it printed.
CommandRun RunCommandLine(std::vector<std::string> args) {
    // Together with the process id this gives each run its own folder, so coins and levels won in
    // one run cannot influence the next, nor a test process running alongside.
    static int runs = 0;
    const fs::path dir =
        fs::temp_directory_path() /
        ("crowdrun-autoplay-run-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    // A process id can be reused, so a folder left behind by an earlier process is cleared first.
    fs::remove_all(dir);
    args.insert(args.end(), {"--data-dir", dir.string()});
    AppOptions o;
    std::string error;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(ParseAppOptions(args, o, error)) << error;
    CommandRun run;
    // Starts after the parse check, so that a failure reported there is not captured among the
    // game's lines.
    testing::internal::CaptureStdout();
    run.code = RunGame(o);
    std::istringstream out(testing::internal::GetCapturedStdout());
    for (std::string line; std::getline(out, line);) run.lines.push_back(line);
    // What the run left in the process goes with it.
    Prefs::Install(nullptr);
    ResetSdkForTesting();
    GlobalObjectManager::Release();
    Log::SetConsoleMinLevel(LogLevel::Info);
    fs::remove_all(dir);
    return run;
}

int LevelLines(const CommandRun& run) {
    int n = 0;
    // rfind with position 0 matches only at the start of the line; each match adds 1.
    for (const std::string& l : run.lines) n += l.rfind("level ", 0) == 0;
    return n;
}

TEST(AutoplayRun, PrintsTheSeedItDrewAndThatSeedReplaysTheRun) {
    CapturingLogSink log;
    CommandRun first = RunCommandLine({"--headless", "--autoplay", "--levels", "2"});
    ASSERT_EQ(first.code, 0);
    ASSERT_FALSE(first.lines.empty());
    const std::string& seedLine = first.lines.front();
    ASSERT_EQ(seedLine.rfind("autoplay: seed ", 0), 0u) << seedLine;
    // Takes the whole rest of the line, so nothing may be printed after the number: it goes back
    // in as the value of --seed.
    const std::string seed = seedLine.substr(std::string("autoplay: seed ").size());

    CommandRun second = RunCommandLine({"--headless", "--autoplay", "--levels", "2"});
    ASSERT_FALSE(second.lines.empty());
    EXPECT_NE(second.lines.front(), seedLine) << "each launch draws a seed of its own";

    // Comparing all lines includes the first, so the seed line must also be printed when the seed
    // is given.
    CommandRun replay =
        RunCommandLine({"--headless", "--autoplay", "--levels", "2", "--seed", seed});
    EXPECT_EQ(replay.code, 0);
    EXPECT_EQ(replay.lines, first.lines) << "the same seed plays the same levels";
}

TEST(AutoplayRun, ThirtyLevelsOnTheSimulatedChannelSdkPlayToTheEnd) {
    CapturingLogSink log;
    CommandRun run = RunCommandLine(
        {"--headless", "--autoplay", "--sdk", "simulated", "--levels", "30", "--seed", "1"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(LevelLines(run), 30);
    for (const LogLine& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace crowdrun
