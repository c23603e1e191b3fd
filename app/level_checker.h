#pragma once
// The level checker: loads every scene of the build list the way the game loads it and reports,
// per level, what the game code relies on (tags, gates at child indexes 3 and 4, texts, panels,
// camera, finish), whether the arithmetic lets a crowd of one through, the level's length in
// seconds, its gate pairs, obstacles and enemy crowds, and the autoplay bot's win rate over a
// few seeds. `crowdrun --check-levels` prints it; the level tests assert on the same reports.
//
// The rules, one problem line each:
//   - every level: loads without an error line, holds what InspectLevel asks for, is not
//     shorter than the level before it, can be finished from one runner with the best draws
//     of its random gates, and starts with a crowd of one on a fresh store;
//   - tutorial levels (the first kTutorialLevels): a crowd of one is sure to finish even with
//     the worst draws, and the bot wins on every seed.
// Later levels may be lost by good play on bad draws: that is the difficulty ramp, and the
// bot's win rate there is reported, not held to a figure a few seeds cannot show.
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_options.h"

namespace crowdrun {

class Engine;

// What a gate does, as far as the scene decides it. Random gates draw their kind before their
// first frame, so the checker treats them as unknown.
enum class GateKind { Add, Sub, Mul, Div, Random, Nothing };
const char* KindName(GateKind kind);

// One thing the crowd meets on its way: a gate pair, a row of obstacles or an enemy crowd.
struct TrackStep {
    enum Type { Pair, Row, Enemies } type = Pair;
    float z = 0;
    GateKind left = GateKind::Random;
    GateKind right = GateKind::Random;
    int enemies = 0;  // Enemies: runners in the block
    std::string name;
};

struct Verdict {
    bool winnable = true;
    int64_t finishCrowd = 0;  // the crowd brought to the finish
    std::string why;
};

// A crowd of one takes, at every pair, the gate whose draw leaves more runners; it must never
// drop to zero on the way. Worst: random gates and operands at their worst, one runner per
// obstacle row, an enemy crowd costs its size. Best: the best draws, obstacle rows passed
// untouched, enemy crowds still fought.
Verdict JudgeTrack(std::vector<TrackStep> steps);
Verdict JudgeBestCase(std::vector<TrackStep> steps);

// Everything a level scene must hold for the gameplay code; one line per problem found.
struct LevelReport {
    std::vector<std::string> problems;
    std::vector<TrackStep> steps;
    float trackLength = 0;  // from the crowd's start to the finish line
    int obstacles = 0;      // obstacle pieces (a row may hold several)
    int enemyRunners = 0;

    int Count(TrackStep::Type type) const;
    float RunSeconds() const;  // the track at the crowd's running speed
    void Fail(std::string line) { problems.push_back(std::move(line)); }
    std::string Text() const;
};

// Loads a scene by build index, as the level flow does, and runs frames until it is active;
// returns the error lines logged on the way (and one if it never became active).
std::vector<std::string> LoadBuildScene(Engine& engine, int index);

// Inspects the scene loaded in `engine`, before the gates' first frame (while their kinds are
// as authored).
LevelReport InspectLevel(Engine& engine);

struct LevelCheck {
    int buildIndex = 0;
    std::string name;
    LevelReport report;
    Verdict worst, best;
    int botRuns = 0, botWins = 0;
    float botSeconds = 0;  // mean game time of the bot's runs, to the win panel or the loss
    std::vector<std::string> problems;  // the report's and the rules'
};

struct LevelCheckOptions {
    int seeds = 5;
    bool botSteers = true;
};

constexpr int kTutorialLevels = 5;

// Every level of the installed build list, in `engine` (with the game's services installed),
// starting from the start scene; the settings store is wiped before each level and bot run.
std::vector<LevelCheck> CheckLevels(Engine& engine, const LevelCheckOptions& options);
std::string FormatLevelCheck(const LevelCheck& check);

// `crowdrun --check-levels`: on a temporary settings store, so the player's progress is never
// touched. Returns the exit code: 0 when no level has a problem.
int RunCheckLevels(const AppOptions& options);

}  // namespace crowdrun
