#pragma once
// The process-wide settings the game reads and writes through.
// The first call opens SettingsStore::DefaultPath() unless the app or a test installed a store.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/storage/settings_store.h"

namespace crowdrun {

class Prefs {
public:
    static SettingsStore& Store();
    // Replaces the current store (unsaved changes in the old one are dropped). Passing null makes
    // the next use open the default path again. Call it before other threads use Prefs.
    static void Install(std::unique_ptr<SettingsStore> store);

    static int32_t GetInt(std::string_view key, int32_t def = 0);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static void SetInt(std::string_view key, int32_t v);
    static void SetString(std::string_view key, std::string_view v);
    static bool HasKey(std::string_view key);
    static SettingKind KindOf(std::string_view key);
    static SettingKind PeekInt(std::string_view key, int32_t& value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();
};

}  // namespace crowdrun
