#pragma once
// The autoplay bot: plays levels from the start scene through the same paths a player uses.
//
// Each frame it looks ahead along the track, picks the better gate of the next pair by its
// arithmetic, steers around obstacles and enemy crowds between here and there, and turns the
// wanted sideways move into a horizontal pointer drag fed to the engine's input, exactly like a
// finger. Before a run it spends as a player would, through the menus: the parcel and the
// timed and coin locks of the extras panel, a free colour change, one affordable upgrade. It
// starts a run with the menu's start button (or the StartGame event where the level has no
// menu), and after each level takes the win panel's path to the next level or replays a loss.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "platform/math/vec.h"

namespace crowdrun {

class Engine;

struct LevelResult {
    int64_t level = 0;   // the level number the player sees: levels won + 1, past int32 too
    int buildIndex = 0;  // the scene played
    std::string scene;   // its name in the build list
    bool won = false;
    int crowdAtFinish = 0;
    int coinsPaid = 0;   // everything the level and its panels paid (reward, video, chest)
    int coinsSpent = 0;  // game coins spent in the menu before the run
    int balance = 0;
    float seconds = 0;                // game time of the run
    std::vector<std::string> bought;  // what the bot took in the menus, in order
};

struct BotOptions {
    bool steer = true;    // false: the crowd runs straight down the middle
    bool economy = true;  // spend and claim in the menus before each run
    // Runs one frame of 1/60 s in place of the engine's own step (a window's frames); false
    // ends the play as if the game had quit.
    std::function<bool()> frame;
};

class AutoplayBot {
public:
    AutoplayBot(Engine& engine, int levels, BotOptions options = {});
    // Plays until `levels` levels have ended (won or lost) or the game quits; calls `onLevel`
    // after each. Returns false if the game got stuck (no level loaded, a run that never ends).
    bool Run(const std::function<void(const LevelResult&)>& onLevel);

    // Where the bot wants the crowd root's X to be now, given what lies ahead.
    static float ChooseTargetX(float crowdX, float crowdZ, int crowd, float minX, float maxX);

    // Plays the level scene that is loaded now, from its menu to the end of the run; the win
    // panel is left open. False if the run never ended.
    bool PlayLevel(LevelResult& out);

    // One frame's finger: a horizontal drag that moves the crowd root towards `targetX`.
    // The benchmarks steer with it between frames they time themselves.
    void Steer(float targetX);
    void ReleasePointer();
    // While a full-screen ad covers the game, does what a player does about it this frame
    // (finger off the track, a placeholder closed) and returns true; the frame is the caller's.
    bool HandleFullScreenAd();

private:
    bool WaitForLevel();
    void Shop(LevelResult& out);
    void ClaimExtras(LevelResult& out);
    bool LeaveLevel(bool won);
    // HandleFullScreenAd, then the frame.
    bool SitOutFullScreenAd();
    void Frame();

    Engine& engine_;
    int levels_;
    BotOptions options_;
    bool pressed_ = false;
    float pointerX_ = 0;
};

// Autoplay entry: prints one line per level. Returns the exit code. `frame`, when given, runs
// each frame (BotOptions::frame); otherwise the engine steps headless.
int RunAutoplay(Engine& engine, const AppOptions& options, std::function<bool()> frame = {});
std::string FormatLevelResult(const LevelResult& r);

}  // namespace crowdrun
