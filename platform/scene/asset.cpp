/*
 * Finds assets by kind and name in one process-wide cache, running the loader registered for the
 * kind when a name is not cached yet. Assets added by hand are pinned, while loaded ones can be
 * dropped once nobody else holds them and loaded again on the next Find. One mutex guards all this
 * state, but it is released while a loader runs.
 */
#include "platform/scene/asset.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "platform/log/log.h"

namespace crowdrun {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, AssetRegistry::Loader, std::less<>> loaders;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>> cache;
    // Added by hand: no loader can make them again, so they are never unloaded.
    std::set<std::pair<std::string, std::string>> pinned;
    std::string root;
};

// Built on first use, so static initialisers elsewhere can register loaders in whatever order they
// run.
Registry& R() {
    static Registry r;
    return r;
}

}  // namespace

void AssetRegistry::RegisterLoader(std::string_view kind, Loader loader) {
    std::lock_guard lock(R().mutex);
    R().loaders[std::string(kind)] = std::move(loader);
}

void AssetRegistry::Add(std::string_view kind, const std::string& name,
                        std::shared_ptr<Asset> asset) {
    if (asset) asset->SetName(name);
    std::lock_guard lock(R().mutex);
    R().cache[{std::string(kind), name}] = std::move(asset);
    R().pinned.insert({std::string(kind), name});
}

std::shared_ptr<Asset> AssetRegistry::Find(std::string_view kind, const std::string& name,
                                           std::string* error) {
    Loader loader;
    {
        std::lock_guard lock(R().mutex);
        auto it = R().cache.find({std::string(kind), name});
        if (it != R().cache.end()) return it->second;
        auto l = R().loaders.find(kind);
        if (l == R().loaders.end()) {
            if (error) *error = "no asset \"" + std::string(kind) + "/" + name + "\"";
            return nullptr;
        }
        loader = l->second;
    }
    // Loaders may look up other assets (a prefab names materials), so call without the lock.
    std::string err;
    auto asset = loader(name, err);
    if (!asset) {
        if (error)
            *error = err.empty() ? "no asset \"" + std::string(kind) + "/" + name + "\"" : err;
        return nullptr;
    }
    asset->SetName(name);
    std::lock_guard lock(R().mutex);
    // Another thread may have loaded the same name meanwhile. emplace then keeps the first asset,
    // and both callers get that one.
    auto [it, inserted] = R().cache.emplace(std::make_pair(std::string(kind), name), asset);
    return it->second;
}

void AssetRegistry::Clear() {
    std::lock_guard lock(R().mutex);
    R().cache.clear();
    R().pinned.clear();
}

size_t AssetRegistry::UnloadUnused() {
    std::lock_guard lock(R().mutex);
    size_t dropped = 0;
    for (auto it = R().cache.begin(); it != R().cache.end();) {
        bool reloadable = R().loaders.count(it->first.first) > 0 && !R().pinned.count(it->first);
        // A count of 1 means only the cache holds the asset, and the lock stops Find from handing
        // it out before the erase. The asset's destructor may run under that lock, so it must not
        // call the registry.
        if (reloadable && it->second.use_count() == 1) {
            it = R().cache.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

std::string AssetRegistry::AssetsRoot() {
    std::lock_guard lock(R().mutex);
    if (!R().root.empty()) return R().root;
    // Used only while no root is set; a variable that is set but empty counts as absent.
    if (const char* env = std::getenv("CROWDRUN_ASSETS"); env && *env) return env;
    return "assets";
}

void AssetRegistry::SetAssetsRoot(std::string root) {
    std::lock_guard lock(R().mutex);
    R().root = std::move(root);
}

}  // namespace crowdrun
