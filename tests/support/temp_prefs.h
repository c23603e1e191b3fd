#pragma once
// A settings store of its own for one test, in a fresh temporary folder.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"

namespace crowdrun {

class TempPrefs {
public:
    TempPrefs() {
        std::string pattern = (std::filesystem::temp_directory_path() / "crowdrun-test-XXXXXX");
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        path_ = dir_ + "/settings.db";
        Prefs::Install(SettingsStore::Open(path_));
    }
    ~TempPrefs() {
        Prefs::Install(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempPrefs(const TempPrefs&) = delete;
    TempPrefs& operator=(const TempPrefs&) = delete;

    // Drops the in-memory store and reads the file again, as a restart would.
    void Reopen() const { Prefs::Install(SettingsStore::Open(path_)); }
    const std::string& path() const { return path_; }
    // The folder around the store, for tests that want a file of their own beside it.
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::string path_;
};

}  // namespace crowdrun
