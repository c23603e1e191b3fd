/*
 * Turns prefab JSON into a dormant template tree and clones that tree on request. Loading by name
 * checks the name and guards against cycles, then parses the text and builds the template at once,
 * so content errors surface at load. The parsed document is kept beside the template, because the
 * template belongs to one engine and has to be built again when that engine is gone. Instantiation
 * always goes through Root(), which does this rebuild when needed.
 */
#include "platform/scene/prefab.h"

#include <algorithm>
#include <exception>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/json_text.h"
#include "platform/scene/scene_file_builder.h"

namespace crowdrun {

using nlohmann::json;

struct Prefab::Source {
    json doc;
};

// Builds template trees: new objects go into a holder scene nobody walks and a batch nobody
// brings to life, whatever scene load or Instantiate is under way around the build.
class PrefabBuilder {
public:
    // Redirects the engine's creation scene and batch to locals for the length of the build, then
    // puts the previous values back. Saving them lets builds nest, as when a prefab is loaded in
    // the middle of a scene load. On success the caller gets the single root; on failure whatever
    // was made is destroyed.
    static bool BuildTemplate(Engine& engine, const json& doc, const std::string& label,
                              GameObject*& root, std::vector<std::shared_ptr<Prefab>>& used,
                              std::string& error) {
        Scene holder;
        std::vector<GameObject*> batch;
        Scene* prevScene = engine.creationScene_;
        std::vector<GameObject*>* prevBatch = engine.constructionBatch_;
        engine.creationScene_ = &holder;
        engine.constructionBatch_ = &batch;
        std::vector<GameObject*> roots;
        bool ok = false;
        // An exception must not skip the restore below, or the engine would keep pointers to this
        // function's locals.
        try {
            ok = scene_file_detail::BuildObjects({&doc}, label, roots, used, error);
        } catch (const std::exception& e) {
            error = label + ": " + e.what();
        }
        engine.creationScene_ = prevScene;
        engine.constructionBatch_ = prevBatch;
        // Asks the holder rather than `roots`, so that objects left by a build that failed halfway
        // are found as well.
        std::vector<GameObject*> made = holder.GetRootGameObjects();
        // The holder dies on return, so no root may go on pointing at it.
        for (GameObject* r : made) r->scene_ = nullptr;
        if (!ok || made.size() != 1) {
            // A failed build has already set its own error; this one covers zero roots or several.
            if (ok) error = label + ": a prefab has one root object";
            // Nothing of a template ever came to life, so this runs no hook.
            for (GameObject* r : made) engine.DestroyImmediate(r);
            return false;
        }
        root = made.front();
        return true;
    }
};

std::shared_ptr<Prefab> Prefab::FromJson(std::string_view text, const std::string& label,
                                         std::string& error) {
    json doc;
    if (!ParseJsonText(text, label, doc, error)) return nullptr;
    if (!doc.is_object()) {
        error = label + ": expected one root object";
        return nullptr;
    }
    std::shared_ptr<Prefab> prefab(new Prefab());
    prefab->label_ = label;
    prefab->source_ = std::make_shared<Source>(Source{std::move(doc)});
    if (!prefab->Build(error)) return nullptr;
    return prefab;
}

// The weak ref reads empty if the template is already destroyed. Otherwise it is torn down only
// while the engine that built it is still the current one.
Prefab::~Prefab() {
    GameObject* root = root_.Get();
    if (root && engine_ && engine_ == Engine::TryCurrent()) engine_->DestroyImmediate(root);
}

bool Prefab::Build(std::string& error) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        error = label_ + ": no engine is running";
        return false;
    }
    GameObject* root = nullptr;
    std::vector<std::shared_ptr<Prefab>> used;
    if (!PrefabBuilder::BuildTemplate(*engine, source_->doc, label_, root, used, error))
        return false;
    // Members are set only after a successful build, so a failed one leaves the prefab as it was.
    // Holding `used` keeps the prefabs reported by the build loaded as long as this one.
    root_ = root;
    engine_ = engine;
    uses_ = std::move(used);
    return true;
}

// Returns the live template, rebuilding it from the stored document if its ref has gone empty.
// Without an `error` to fill, a failure is logged instead, and null is returned either way.
GameObject* Prefab::Root(std::string* error) {
    if (GameObject* r = root_.Get()) return r;
    // The engine that held the template is gone (or someone destroyed it): build it anew.
    std::string err;
    if (!source_)
        err = "prefab \"" + Name() + "\" has no content";
    else if (Build(err))
        return root_.Get();
    if (error)
        *error = err;
    else
        Log::Error(err);
    return nullptr;
}

GameObject* Prefab::Instantiate(Transform* parent) {
    GameObject* root = Root();
    return root ? Engine::Current().Instantiate(*root, parent) : nullptr;
}

GameObject* Prefab::Instantiate(Vec3 position, Quat rotation, Transform* parent) {
    GameObject* root = Root();
    return root ? Engine::Current().Instantiate(*root, position, rotation, parent) : nullptr;
}

namespace {

// Names of the prefabs being loaded on this thread, outermost first: a prefab that places
// itself, directly or through others, would otherwise load forever.
thread_local std::vector<std::string> t_loading;

std::shared_ptr<Asset> LoadPrefabFile(const std::string& name, std::string& error) {
    if (!scene_file_detail::IsSafeAssetPath(name)) {
        error = "\"" + name + "\" is not a prefab name inside the assets folder";
        return nullptr;
    }
    // With "a" placing "b" and "b" placing "a", the list holds a, b when "a" is asked for again,
    // and the message reads "prefab cycle: a -> b -> a". Outer prefabs that are not part of the
    // loop are left out because the text starts at the match.
    auto open = std::find(t_loading.begin(), t_loading.end(), name);
    if (open != t_loading.end()) {
        error = "prefab cycle:";
        for (auto it = open; it != t_loading.end(); ++it) error += " " + *it + " ->";
        error += " " + name;
        return nullptr;
    }
    std::string file = std::string("prefabs/") + name + ".json";
    std::string text;
    if (!scene_file_detail::ReadAssetFile(file, text, error)) return nullptr;
    // The name has to stay listed through FromJson, since building the template is what loads
    // nested prefabs. The destructor removes it on every way out, exceptions included.
    struct Loading {
        explicit Loading(const std::string& n) { t_loading.push_back(n); }
        ~Loading() { t_loading.pop_back(); }
    } loading(name);
    return Prefab::FromJson(text, file, error);
}

}  // namespace

void InstallPrefabLoader() {
    AssetRegistry::RegisterLoader(Prefab::kAssetKind, LoadPrefabFile);
}

}  // namespace crowdrun
