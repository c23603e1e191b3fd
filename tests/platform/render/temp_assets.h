/*
 * Gives a test its own folder under the system temp path and makes it the global assets root. The
 * registry is cleared on entry and on exit, so assets cached by one test are not served to the
 * next.
 */
#pragma once
// A private assets folder, set as the assets root for the life of the object.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/scene/asset.h"

namespace crowdrun {

class TempAssets {
public:
    TempAssets() {
        // The process id keeps parallel test programs apart, and the counter keeps objects within
        // one program apart.
        root_ = std::filesystem::temp_directory_path() /
                ("crowdrun_render_" + std::to_string(::getpid()) + "_" + std::to_string(++count_));
        std::filesystem::create_directories(root_);
        AssetRegistry::SetAssetsRoot(root_.string());
        AssetRegistry::Clear();
    }
    ~TempAssets() {
        AssetRegistry::SetAssetsRoot("");
        AssetRegistry::Clear();
        // With an error_code, a failed removal is reported in ec and not thrown out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    void Write(const std::string& rel, const std::string& bytes) {
        std::filesystem::path p = root_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

private:
    static inline int count_ = 0;
    std::filesystem::path root_;
};

}  // namespace crowdrun
