/*
 * Carries out scene loads in two steps: BuildScene fills a separate Scene with dormant objects,
 * then SwitchTo destroys the active scene's objects and wakes the new ones. RequestLoad only
 * records a load, and a later Step performs it, while LoadNow does both steps at once. Since the
 * old scene is untouched until the build has succeeded, a failed build leaves the game running as
 * it was. One pending load is held at a time.
 */
#include "platform/scene/scene_loader.h"

#include <exception>
#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"

namespace crowdrun {

// Stage 0 means not built yet; stage 1 means built and waiting for the next Step, which only a
// load with an AsyncOperation reaches. The pointers in built do not own the objects.
struct SceneLoader::PendingLoad {
    int buildIndex;
    std::shared_ptr<AsyncOperation> async;
    int stage = 0;
    std::unique_ptr<Scene> building;
    std::vector<GameObject*> built;
};

SceneLoader::SceneLoader(Engine& engine) : engine_(engine) {}

SceneLoader::~SceneLoader() = default;

void SceneLoader::RequestLoad(int buildIndex, std::shared_ptr<AsyncOperation> async) {
    const auto& list = SceneManager::BuildList();
    // A bad index is refused before AbandonPending, so a load already under way goes on. The
    // operation is marked finished before the handler runs.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        const std::string line = "cannot load scene with build index " +
                                 std::to_string(buildIndex) + ": the build has " +
                                 std::to_string(list.size()) + " scenes";
        Log::Error(line);
        if (async) {
            async->failed_ = true;
            async->done_ = true;
        }
        if (failure_) failure_(buildIndex, line);
        return;
    }
    AbandonPending();
    pending_ = std::make_unique<PendingLoad>();
    pending_->buildIndex = buildIndex;
    pending_->async = std::move(async);
}

void SceneLoader::AbandonPending() {
    if (!pending_) return;
    // Its objects never came to life; they go before the scene they point at.
    if (pending_->building) {
        // The loop ends only because DestroyNow takes the object out of roots_.
        while (!pending_->building->roots_.empty())
            engine_.DestroyNow(*pending_->building->roots_.back());
    }
    if (pending_->async) pending_->async->done_ = pending_->async->failed_ = true;
    pending_.reset();
}

// Indexes the build list unchecked; RequestLoad and LoadNow have tested the range.
bool SceneLoader::BuildScene(int buildIndex, Scene& into, std::vector<GameObject*>& built) {
    const SceneEntry& entry = SceneManager::BuildList()[buildIndex];
    into.name_ = entry.name;
    into.buildIndex_ = buildIndex;
    // While the build runs, new objects go into this scene and batch. The previous values are put
    // back even after a std::exception, or later objects would land in a scene that is being
    // thrown away.
    Scene* prevScene = engine_.creationScene_;
    auto* prevBatch = engine_.constructionBatch_;
    engine_.creationScene_ = &into;
    engine_.constructionBatch_ = &built;
    std::string error;
    bool ok = false;
    try {
        if (entry.build)
            ok = entry.build(into, error);
        else
            ok = SceneManager::ReadFile(entry, into, error);
    } catch (const std::exception& e) {
        error = e.what();
        ok = false;
    }
    engine_.creationScene_ = prevScene;
    engine_.constructionBatch_ = prevBatch;
    if (!ok) {
        lastError_ = "scene \"" + entry.name +
                     "\" failed to load: " + (error.empty() ? "unknown error" : error);
        Log::Error(lastError_);
        // Nothing here ever came to life, so no hook runs.
        while (!into.roots_.empty()) engine_.DestroyNow(*into.roots_.back());
        // The pointers dangle once the roots are destroyed.
        built.clear();
    }
    return ok;
}

void SceneLoader::SwitchTo(std::unique_ptr<Scene> scene, std::vector<GameObject*>& built) {
    engine_.StageDestruction();
    while (!engine_.activeScene_->roots_.empty())
        engine_.DestroyNow(*engine_.activeScene_->roots_.back());
    // Invokes and routines of the old scene died with their behaviours.
    engine_.activeScene_ = std::move(scene);
    engine_.activeScene_->loaded_ = true;
    // The whole batch is woken before the first RefreshTree, so code run by one object's refresh
    // does not meet others still dormant.
    for (GameObject* o : built) o->dormant_ = false;
    // Refreshing one root can destroy another, so the roots are held as Ref and a dead one is
    // skipped. Children are reached through their root's tree.
    std::vector<Ref<GameObject>> roots;
    for (GameObject* o : built)
        if (!o->transform().parent()) roots.emplace_back(o);
    for (auto& r : roots)
        if (GameObject* o = r.Get()) engine_.RefreshTree(*o);
}

// Leaves a pending load alone and does not call the failure handler; false means the active scene
// was kept.
bool SceneLoader::LoadNow(int buildIndex) {
    const auto& list = SceneManager::BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        Log::Error("cannot load scene with build index " + std::to_string(buildIndex));
        return false;
    }
    auto scene = std::make_unique<Scene>();
    std::vector<GameObject*> built;
    if (!BuildScene(buildIndex, *scene, built)) return false;
    SwitchTo(std::move(scene), built);
    return true;
}

void SceneLoader::Step() {
    if (!pending_) return;
    PendingLoad& p = *pending_;
    if (p.stage == 0) {
        p.building = std::make_unique<Scene>();
        if (!BuildScene(p.buildIndex, *p.building, p.built)) {
            if (p.async) p.async->failed_ = p.async->done_ = true;
            // Copied out because p refers into pending_. The reset comes before the handler so
            // that a load it requests is not wiped afterwards.
            const int failed = p.buildIndex;
            pending_.reset();
            if (failure_) failure_(failed, lastError_);
            return;
        }
        if (p.async) {
            // An asynchronous load shows its progress for a frame before the switch.
            p.async->progress_ = 0.9f;
            p.stage = 1;
            return;
        }
    }
    // Taken out of pending_ first: a load requested while the new objects come to life would
    // otherwise abandon the one being switched to.
    auto load = std::move(pending_);
    SwitchTo(std::move(load->building), load->built);
    if (load->async) {
        load->async->progress_ = 1.0f;
        load->async->done_ = true;
    }
}

}  // namespace crowdrun
