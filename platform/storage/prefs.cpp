/*
 * Forwards the static settings calls to one process-wide SettingsStore, which Store() opens on
 * first use unless Install() supplied one. The mutex here covers creating and replacing the store,
 * while an atomic pointer lets later calls reach it without that lock. Reads and writes of values
 * are then locked inside the store itself.
 */
#include "platform/storage/prefs.h"

#include <atomic>
#include <mutex>

namespace crowdrun {
namespace {

struct PrefsState {
    std::mutex mutex;
    std::unique_ptr<SettingsStore> store;
    // The store once there is one: every read after the first skips the lock.
    std::atomic<SettingsStore*> ready{nullptr};
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

}  // namespace

SettingsStore& Prefs::Store() {
    PrefsState& s = State();
    if (SettingsStore* ready = s.ready.load(std::memory_order_acquire)) return *ready;
    std::lock_guard lock(s.mutex);
    // Tested again under the lock: when two threads both saw a null pointer, the second finds the
    // store the first one opened.
    if (!s.store) s.store = SettingsStore::Open(SettingsStore::DefaultPath());
    s.ready.store(s.store.get(), std::memory_order_release);
    return *s.store;
}

void Prefs::Install(std::unique_ptr<SettingsStore> store) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    // Published before the assignment below destroys the old store. A null store clears the
    // pointer, which sends the next Store() down the locked path.
    s.ready.store(store.get(), std::memory_order_release);
    s.store = std::move(store);
}

int32_t Prefs::GetInt(std::string_view key, int32_t def) {
    return Store().GetInt(key, def);
}

std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return Store().GetString(key, def);
}

SettingKind Prefs::PeekInt(std::string_view key, int32_t& value) {
    return Store().PeekInt(key, value);
}

void Prefs::SetInt(std::string_view key, int32_t v) {
    Store().SetInt(key, v);
}
void Prefs::SetString(std::string_view key, std::string_view v) {
    Store().SetString(key, v);
}
bool Prefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
SettingKind Prefs::KindOf(std::string_view key) {
    return Store().KindOf(key);
}
void Prefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}
void Prefs::DeleteAll() {
    Store().DeleteAll();
}
bool Prefs::Save() {
    return Store().Save();
}

}  // namespace crowdrun
