/*
 * Holds the process-wide lists of retained singletons and scene objects and takes them down
 * together. Release lets the singletons go first, then destroys the scene objects, and unloads
 * unused assets last.
 */
#include "core/global_object.h"

#include <utility>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/asset.h"
#include "platform/scene/scene.h"

namespace crowdrun {

void GlobalObjectManager::Retain(std::shared_ptr<IGlobalObject> go) {
    if (!go) {
        Log::Error("GlobalObjectManager: a null global object cannot be retained");
        return;
    }
    _globalObjects.push_back(std::move(go));
}

void GlobalObjectManager::Retain(GameObject* go) {
    if (!go) {
        Log::Error("GlobalObjectManager: a null scene object cannot be retained");
        return;
    }
    SceneManager::DontDestroyOnLoad(*go);
    _sceneObjects.emplace_back(go);
}

std::vector<GameObject*> GlobalObjectManager::RetainedSceneObjects() {
    std::vector<GameObject*> out;
    for (auto& ref : _sceneObjects)
        if (ref) out.push_back(ref.Get());
    return out;
}

void GlobalObjectManager::Release() {
    // Taken out first: a Release() that touches another singleton retains it anew, and that
    // must not disturb the walk.
    auto globals = std::exchange(_globalObjects, {});
    auto scene = std::exchange(_sceneObjects, {});
    // The singleton clears its class slot here; the local list still owns it, so it outlives its
    // own Release call.
    for (auto& go : globals) go->Release();
    if (Engine* engine = Engine::TryCurrent()) {
        for (auto& ref : scene)
            if (ref) engine->Destroy(ref.Get());
    }
    // Without these clears the local lists would keep their contents until the function ends,
    // after the asset cleanup.
    globals.clear();
    scene.clear();
    ResourcesCleanUp();
}

void GlobalObjectManager::ResourcesCleanUp() {
    AssetRegistry::UnloadUnused();
}

}  // namespace crowdrun
