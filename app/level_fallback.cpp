/*
 * Reacts when the engine reports that a scene failed to load. The constructor hooks OnLoadFailed
 * into the engine; it notes the index in failed_, then either quits or has NextCandidate pick a
 * level to load instead. If that level fails too, the handler runs again, and the growing failed_
 * set is what ends the chain.
 */
#include "app/level_fallback.h"

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "sdk/toast_mgr.h"

namespace crowdrun {
namespace {

constexpr int kMainMenuIndex = 1;  // "1MainMenu": the start scene is never a fallback

std::string Describe(int buildIndex) {
    const auto& list = SceneManager::BuildList();
    std::string out = "build index " + std::to_string(buildIndex);
    if (buildIndex >= 0 && buildIndex < static_cast<int>(list.size()))
        out += " (\"" + list[static_cast<size_t>(buildIndex)].name + "\")";
    return out;
}

}  // namespace

LevelFallback::LevelFallback(Engine& engine, Mode mode) : engine_(engine), mode_(mode) {
    engine_.SetLoadFailureHandler(
        [this](int buildIndex, const std::string& reason) { OnLoadFailed(buildIndex, reason); });
}

LevelFallback::~LevelFallback() {
    // The installed lambda captures this, so it has to go before the object does; the engine must
    // outlive both.
    engine_.SetLoadFailureHandler(nullptr);
}

int LevelFallback::NextCandidate(int failed) const {
    const int count = SceneManager::numberedSceneCount();  // never a demo scene
    if (count <= kMainMenuIndex) return -1;
    // After the last level, or from outside the list, the main menu comes next.
    int at = failed >= kMainMenuIndex && failed < count ? failed + 1 : kMainMenuIndex;
    // Visits each index from 1 to count - 1 at most once: with 4 scenes and a failure at 3, it
    // wraps and tries 1, 2, then 3.
    for (int tried = 0; tried < count - kMainMenuIndex; ++tried) {
        if (at >= count) at = kMainMenuIndex;
        if (!failed_.count(at)) return at;
        ++at;
    }
    return -1;
}

void LevelFallback::OnLoadFailed(int buildIndex, const std::string& reason) {
    const bool first = failure_.empty();
    if (first) failure_ = reason;
    // Must precede NextCandidate, or the level that just failed could be picked again.
    failed_.insert(buildIndex);
    if (mode_ == Mode::Stop) {
        if (!first) return;  // the run is ending already
        Log::Error("level flow: " + Describe(buildIndex) + " cannot be loaded; the run ends");
        engine_.Quit();
        return;
    }
    const int next = NextCandidate(buildIndex);
    if (next < 0) {
        Log::Error("level flow: " + Describe(buildIndex) +
                   " cannot be loaded, and no other level loads either; staying in \"" +
                   engine_.activeScene().name() + "\"");
        return;
    }
    Log::Error("level flow: " + Describe(buildIndex) + " cannot be loaded; going on with " +
               Describe(next));
    ToastMgr::ShowFromAnyThread("关卡加载失败，进入下一关");
    SceneManager::LoadScene(next);
}

}  // namespace crowdrun
