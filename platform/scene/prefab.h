#pragma once
// Prefabs: reusable object trees, one file each, assets/prefabs/<name>.json, holding one root
// object in the scene file object format (see scene_file.h); a prefab may place other prefabs.
//
// A Prefab asset owns a dormant template tree that belongs to no scene: no hook runs on it,
// Find and FindObjectOfType never see it, and scene loads leave it alone. Game code makes
// live copies with Instantiate(*prefab->Root()); a Ref field written "prefab:<name>" in a
// scene file holds that template root. The template belongs to the running engine; under a
// later engine (tests) it is built again from the file's text on first use.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/asset.h"
#include "platform/scene/object.h"

namespace crowdrun {

class Engine;
class GameObject;
class Transform;

class Prefab : public Asset {
public:
    static constexpr const char* kAssetKind = "prefabs";

    // Parses and builds a prefab; `label` names the text in errors. Null on any error.
    static std::shared_ptr<Prefab> FromJson(std::string_view text, const std::string& label,
                                            std::string& error);
    ~Prefab() override;

    // The dormant template root. Null if it cannot be built: the reason goes to `error`, or
    // to the log when no `error` is given.
    GameObject* Root(std::string* error = nullptr);
    GameObject* Instantiate(Transform* parent = nullptr);
    GameObject* Instantiate(Vec3 position, Quat rotation, Transform* parent = nullptr);

private:
    struct Source;
    Prefab() = default;
    bool Build(std::string& error);

    std::shared_ptr<const Source> source_;
    std::string label_;
    Ref<GameObject> root_;
    Engine* engine_ = nullptr;
    // Prefabs this one places or refers to, kept loaded as long as it is.
    std::vector<std::shared_ptr<Prefab>> uses_;
};

// Registers the "prefabs" loader reading <assets>/prefabs/<name>.json.
void InstallPrefabLoader();

}  // namespace crowdrun
