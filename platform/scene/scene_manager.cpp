/*
 * Holds the build list and the scene file reader, and gives game code static calls for loading
 * scenes. Names are turned into build indices here, and the load itself is handed to the current
 * engine's SceneLoader, so LoadScene returns before the switch happens. The list and reader are
 * process-wide, not tied to an engine.
 */
#include <memory>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"

namespace crowdrun {
namespace {

struct BuildState {
    std::vector<SceneEntry> list;
    std::shared_ptr<SceneFileReader> reader;
};

// Built on first use, so it is ready even when called from another static's initializer.
BuildState& B() {
    static BuildState b;
    return b;
}

}  // namespace

void SceneManager::SetBuildList(std::vector<SceneEntry> entries) {
    B().list = std::move(entries);
}
const std::vector<SceneEntry>& SceneManager::BuildList() {
    return B().list;
}
int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(B().list.size());
}

// Counts the entries ahead of the first byNameOnly one: two numbered scenes followed by a demo
// give 2. A numbered entry after a demo would not be counted.
int SceneManager::numberedSceneCount() {
    const auto& list = B().list;
    size_t n = 0;
    while (n < list.size() && !list[n].byNameOnly) ++n;
    return static_cast<int>(n);
}

// With duplicate names the first entry wins; -1 means not found.
int SceneManager::BuildIndexOf(const std::string& name) {
    for (size_t i = 0; i < B().list.size(); ++i)
        if (B().list[i].name == name) return static_cast<int>(i);
    return -1;
}

void SceneManager::SetFileReader(std::shared_ptr<SceneFileReader> reader) {
    B().reader = std::move(reader);
}

bool SceneManager::ReadFile(const SceneEntry& entry, Scene& into, std::string& error) {
    if (!B().reader) {
        error = "no scene file reader is installed";
        return false;
    }
    return B().reader->Build(entry, into, error);
}

void SceneManager::LoadScene(int buildIndex) {
    Engine::Current().sceneLoader().RequestLoad(buildIndex, nullptr);
}

// An unknown name stops here, so the loader's failure handler is not called and a pending load
// stays.
void SceneManager::LoadScene(const std::string& name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("scene \"" + name + "\" is not in the build list");
        return;
    }
    LoadScene(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    Engine::Current().sceneLoader().RequestLoad(buildIndex, op);
    return op;
}

// An unknown name passes on -1, which RequestLoad refuses, so the caller still gets an operation,
// already done and failed.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    return LoadSceneAsync(BuildIndexOf(name));
}

Scene& SceneManager::GetActiveScene() {
    return Engine::Current().activeScene();
}

void SceneManager::DontDestroyOnLoad(GameObject& root) {
    Engine::Current().MarkPersistent(root);
}

}  // namespace crowdrun
