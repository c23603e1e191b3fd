#pragma once
// Assets: shared, named, immutable-ish data (materials, clips, sprites, prefabs, texts).
// Each kind registers a loader; AssetRef<T> is what a component field holds.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/shared_name.h"

namespace crowdrun {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

private:
    std::string name_;
};

class AssetRegistry {
public:
    // A loader makes the asset `name` of its kind, or returns null and fills `error`.
    using Loader =
        std::function<std::shared_ptr<Asset>(const std::string& name, std::string& error)>;

    static void RegisterLoader(std::string_view kind, Loader loader);
    // Makes an asset available under a name without a loader (generated content, tests).
    static void Add(std::string_view kind, const std::string& name, std::shared_ptr<Asset> asset);
    // Cached lookup; loads on first use. Null (with `error` set) if it cannot be made.
    static std::shared_ptr<Asset> Find(std::string_view kind, const std::string& name,
                                       std::string* error = nullptr);
    static void Clear();  // tests
    // Drops cached assets that nothing but the cache holds and that a loader can make again.
    // Returns how many were dropped.
    static size_t UnloadUnused();

    // Root folder of the shipped assets: $CROWDRUN_ASSETS, else "assets" next to the binary's
    // working directory.
    static std::string AssetsRoot();
    static void SetAssetsRoot(std::string root);
};

// The name is shared between references to the same asset (every runner names the same mesh
// and skin), so a reference is 24 bytes; like the objects holding them, main thread only.
class AssetRefBase {
public:
    const std::string& Name() const { return name_.str(); }
    const std::shared_ptr<Asset>& Untyped() const { return asset_; }
    void Set(std::string_view name, std::shared_ptr<Asset> asset) {
        name_ = SharedName(name);
        asset_ = std::move(asset);
    }
    explicit operator bool() const { return asset_ != nullptr; }

protected:
    SharedName name_;
    std::shared_ptr<Asset> asset_;
};

// T declares `static constexpr const char* kAssetKind = "materials";`
template <class T>
class AssetRef : public AssetRefBase {
public:
    using AssetType = T;
    AssetRef() = default;
    AssetRef(std::shared_ptr<T> a) {
        // The name is read first: argument order is unspecified, and the move empties `a`.
        if (a) {
            std::string name = a->Name();
            Set(std::move(name), std::move(a));
        }
    }
    T* Get() const { return static_cast<T*>(asset_.get()); }
    T* operator->() const { return Get(); }
    std::shared_ptr<T> Shared() const { return std::static_pointer_cast<T>(asset_); }
    bool operator==(const AssetRef& o) const { return asset_ == o.asset_; }

    static AssetRef Load(const std::string& name) {
        AssetRef r;
        if (auto a = AssetRegistry::Find(T::kAssetKind, name)) r.Set(name, std::move(a));
        return r;
    }
};

}  // namespace crowdrun
