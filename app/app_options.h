#pragma once
// The crowdrun command line.
//
//   crowdrun [--window | --headless] [--autoplay] [--levels N] [--seed S] [--frames N]
//            [--sdk default|simulated|jni] [--sdk-script FILE] [--offline] [--data-dir DIR]
//            [--assets DIR] [--screenshot FILE.png] [--scene NAME] [--size WxH]
//            [--log-level debug|info|warning|error] [--log-file PATH] [--no-steer]
//            [--screenshot-every K]
//   crowdrun --check-levels [--seeds N] [--assets DIR]
//
// --no-steer: the autoplay bot never steers (how much a level asks of the player).
// --check-levels: loads every scene of the build list, reports per level what the game relies
// on, its length, gates and obstacles and the bot's win rate over --seeds seeds (default 5);
// exits with 1 if a level has a problem.
//
// --log-level sets the lowest level shown on stderr (default info; warning with --autoplay,
// whose one line per level would drown otherwise) and written to --log-file. --sdk-script
// gives the simulated channel SDK a script of answers (sdk/sdk_script.h, README).
// With neither --window nor --headless the game opens a window when a display is there.
// --screenshot implies --window: it runs --frames frames (60 unless given) of 1/60 s, writes
// the screen to the PNG and quits; without a display it draws off-screen.
// --screenshot-every K also writes every K-th of those frames as FILE-0001.png, ... (the
// number is the frame's), a sequence at the game's own 1/60 s steps. With --autoplay the bot
// plays in that window: the run lasts --levels levels, or --frames frames when given.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace crowdrun {

enum class RunMode { Auto, Window, Headless };
enum class SdkMode { Default, Simulated, Jni };

struct AppOptions {
    RunMode mode = RunMode::Auto;
    bool autoplay = false;
    bool botSteers = true;
    bool checkLevels = false;
    int seeds = 5;
    int levels = 3;
    std::optional<uint64_t> seed;
    // Headless without the bot: frames to run before quitting (0: until the game quits).
    // In a window only when given: frames before quitting (or before the screenshot).
    int frames = 600;
    bool framesGiven = false;
    SdkMode sdk = SdkMode::Default;
    bool offline = false;
    std::string dataDir;
    std::string assetsDir;
    bool help = false;
    std::string screenshot;
    // With a screenshot: every this many frames also a numbered PNG (0: none).
    int screenshotEvery = 0;
    // A scene of the build list to start in instead of the first one.
    std::string scene;
    // In a window: quit after the first frame in which the main menu's start button would take
    // a tap, and print how long the start took (the start-up benchmark).
    bool exitWhenInteractive = false;
    // Window size in points, each side from kMinSide to kMaxSide.
    static constexpr int kMinSide = 64;
    static constexpr int kMaxSide = 8192;
    int width = 540;
    int height = 960;
    // Unset: info, or warning with --autoplay.
    std::optional<LogLevel> logLevel;
    std::string logFile;
    std::string sdkScript;
};

// Returns false and fills `error` on a bad command line; `options` is then unspecified.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& options, std::string& error);
const char* AppUsage();

}  // namespace crowdrun
