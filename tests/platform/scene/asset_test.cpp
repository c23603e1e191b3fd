/*
 * Checks the asset cache with a loader that counts its successful loads. A repeated load is served
 * from the cache, and unloading drops an asset only if nobody holds it and a loader made it.
 */
#include "platform/scene/asset.h"

#include <gtest/gtest.h>

namespace crowdrun {
namespace {

struct Blob : Asset {
    static constexpr const char* kAssetKind = "test-blobs";
};

TEST(AssetRegistry, LoadsOnceCachesAndUnloadsOnlyWhatNobodyHolds) {
    int loads = 0;
    AssetRegistry::RegisterLoader(
        "test-blobs", [&](const std::string& name, std::string& err) -> std::shared_ptr<Asset> {
            if (name == "missing") {
                err = "no blob \"missing\"";
                return nullptr;
            }
            ++loads;
            return std::make_shared<Blob>();
        });
    AssetRegistry::Add("test-blobs", "handmade", std::make_shared<Blob>());

    auto held = AssetRef<Blob>::Load("a");
    // The returned reference dies at the end of the statement, so "b" stays in the cache with no
    // holder.
    AssetRef<Blob>::Load("b");
    AssetRef<Blob>::Load("a");
    // Three Load calls need two loads, because the second request for "a" finds the cached one.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(held.Name(), "a");

    std::string err;
    EXPECT_EQ(AssetRegistry::Find("test-blobs", "missing", &err), nullptr);
    EXPECT_EQ(err, "no blob \"missing\"");

    // Only "b" goes: "a" is held, and "handmade" could not be made again.
    EXPECT_EQ(AssetRegistry::UnloadUnused(), 1u);
    EXPECT_NE(AssetRegistry::Find("test-blobs", "handmade"), nullptr);
    AssetRef<Blob>::Load("a");
    EXPECT_EQ(loads, 2) << "a held asset stays cached";
    AssetRef<Blob>::Load("b");
    EXPECT_EQ(loads, 3) << "an unused one is made again";
}

}  // namespace
}  // namespace crowdrun
