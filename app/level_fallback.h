#pragma once
// What happens when a level cannot be loaded as the level flow reaches it (an index outside
// the build list, a truncated file, a file naming a missing prefab): the game must not stay
// stuck on the scene before it.
//
// FallBack (a window): one line and one toast say so, then the next level in build order that
// loads comes up, the main menu "1MainMenu" after the last level (and first, for an index
// outside the list). Levels that failed are not tried again. Stop (headless): the run ends at
// once; failure() holds the reason, and the caller exits non-zero with it.
#include <set>
#include <string>

namespace crowdrun {

class Engine;

class LevelFallback {
public:
    enum class Mode { FallBack, Stop };

    // Installs itself as the engine's load-failure handler until destroyed.
    LevelFallback(Engine& engine, Mode mode);
    ~LevelFallback();
    LevelFallback(const LevelFallback&) = delete;
    LevelFallback& operator=(const LevelFallback&) = delete;

    // The first load that failed, empty while none has.
    const std::string& failure() const { return failure_; }

private:
    void OnLoadFailed(int buildIndex, const std::string& reason);
    // The next build index to try after `failed`, or -1 when every level has failed.
    int NextCandidate(int failed) const;

    Engine& engine_;
    Mode mode_;
    std::set<int> failed_;
    std::string failure_;
};

}  // namespace crowdrun
