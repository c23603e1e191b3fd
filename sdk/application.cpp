/*
 * Drops the file name from the settings store's default path and returns the folder.
 */
#include "sdk/application.h"

#include <filesystem>

#include "platform/storage/settings_store.h"

namespace crowdrun {

std::string Application::persistentDataPath() {
    return std::filesystem::path(SettingsStore::DefaultPath()).parent_path().string();
}

}  // namespace crowdrun
