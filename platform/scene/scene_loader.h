#pragma once
// Scene switching: builds a scene from the build list and makes it the active one.
//
// A requested load completes at the scene-switch stage of the frame: the new scene is built
// dormant first; a failed build logs one line and leaves the game where it was. An
// asynchronous load shows its progress for one frame before the switch. The switch destroys
// the old scene's objects and brings the new ones to life (see scene.h).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace crowdrun {

class AsyncOperation;
class Engine;
class GameObject;
class Scene;

class SceneLoader {
public:
    explicit SceneLoader(Engine& engine);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // Replaces any load under way; `async` (may be null) reports its progress.
    void RequestLoad(int buildIndex, std::shared_ptr<AsyncOperation> async);
    // Loads the scene now, outside the frame loop (start-up).
    bool LoadNow(int buildIndex);
    // The scene-switch stage: a requested load completes or advances.
    void Step();
    // Drops a load under way; its objects never came to life.
    void AbandonPending();
    // Called for each requested load that cannot be done (an index outside the build list, a
    // scene that fails to build), after its error line, with the index and that line. It may
    // request another load. LoadNow reports through its result instead.
    using FailureHandler = std::function<void(int buildIndex, const std::string& reason)>;
    void SetFailureHandler(FailureHandler handler) { failure_ = std::move(handler); }

private:
    struct PendingLoad;

    bool BuildScene(int buildIndex, Scene& into, std::vector<GameObject*>& built);
    void SwitchTo(std::unique_ptr<Scene> scene, std::vector<GameObject*>& built);

    Engine& engine_;
    std::unique_ptr<PendingLoad> pending_;
    FailureHandler failure_;
    std::string lastError_;  // the line of the last scene that failed to build
};

}  // namespace crowdrun
