#pragma once
// Reads one text the way the game reads a scene file and a prefab file, as the fuzzer drives
// the reader and the corpus replay test checks it. Nothing it builds comes to life: the scene
// is built inside a construction scope that is then abandoned, and the prefab's template is
// dormant by nature, so no game hook runs on fuzzed data.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/scene/prefab.h"
#include "platform/scene/scene_file.h"

namespace crowdrun {

struct SceneTextOutcome {
    bool sceneBuilt = false;
    std::string sceneError;
    bool prefabBuilt = false;
    std::string prefabError;
};

inline constexpr const char* kFuzzSceneLabel = "fuzz_scene.json";
inline constexpr const char* kFuzzPrefabLabel = "fuzz_prefab.json";

inline SceneTextOutcome ReadSceneText(Engine& engine, std::string_view text) {
    SceneTextOutcome out;
    {
        ConstructionScope scope(engine);
        out.sceneBuilt = BuildSceneFromJson(text, kFuzzSceneLabel, out.sceneError);
        scope.Abandon();
    }
    if (auto prefab = Prefab::FromJson(text, kFuzzPrefabLabel, out.prefabError))
        out.prefabBuilt = prefab->Root(&out.prefabError) != nullptr;
    return out;
}

}  // namespace crowdrun
