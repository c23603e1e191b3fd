#pragma once
// Persistent key-value settings backed by one SQLite file.
// Reads and writes hit an in-memory map; Save() makes every change since the last Save durable
// in one transaction, so a crash leaves either the old set or the new one, never a mix.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;

namespace crowdrun {

enum class SettingKind { Absent, Int, String };

class SettingsStore {
public:
    // Always returns a usable store. A damaged file is moved aside and the store starts empty;
    // a file the game may read but not write is read and kept as it is (ReadOnly()); a
    // location that cannot be opened leaves a store that keeps values in memory only. Either
    // way Save() then keeps changes in memory, and says so once, not on every save.
    static std::unique_ptr<SettingsStore> Open(const std::string& path);
    static std::string DefaultPath();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetInt(std::string_view key, int32_t value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    // What the key holds, so a reader can tell an absent key from one of the other kind.
    SettingKind KindOf(std::string_view key) const;
    // KindOf and, when the key holds a number, that number in `value`: one lookup.
    SettingKind PeekInt(std::string_view key, int32_t& value) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes the keys changed since the last save. Setting a key to the value it holds
    // already changes nothing, so a save after it writes nothing (and skips the file's sync).
    bool Save();
    // Keys changed since the last save (or a pending clear of them all).
    bool HasPendingChanges() const;
    const std::string& Path() const;
    // True when changes cannot reach the file: it is read-only, or it could not be opened.
    bool Unsaved() const;
    bool ReadOnly() const;

    using Value = std::variant<int32_t, std::string>;
    // Hashed: every runner that comes to life reads a key.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

private:
    explicit SettingsStore(std::string path);
    void Put(std::string_view key, Value value);
    void MarkDirty(std::string_view key);

    std::string path_;
    sqlite3* db_ = nullptr;  // null when the file could not be opened: memory only
    bool readOnly_ = false;  // db_ was read, and is never written
    bool toldUnsaved_ = false;
    mutable std::mutex mutex_;
    ValueMap values_;
    // Keys touched since the last Save; absent from values_ means "delete on Save".
    std::set<std::string, std::less<>> dirty_;
    bool clearAll_ = false;
};

}  // namespace crowdrun
