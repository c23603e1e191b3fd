/*
 * Keeps settings in memory and stores them in a SQLite file. Open() has OpenDatabase() check the
 * file before writing to it and load its rows into the value map; a damaged file is moved aside
 * and the open tried once more, and without a usable file the store works from memory alone.
 * Getters and setters touch only the map, while changes also mark their key in dirty_, or set
 * clearAll_ for a full wipe. Save() turns those marks into one transaction and drops them after
 * the commit. Getters, setters and Save() take mutex_, so threads may share a store.
 */
#include "platform/storage/settings_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/log/log.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

using ValueMap = SettingsStore::ValueMap;

// Bump when the table changes; files with any other version are treated as damaged.
constexpr int kSchemaVersion = 1;
// These numbers are written to the kind column, so existing files depend on them: swapped, stored
// rows would fail the type check in LoadValues() and be skipped.
constexpr int kKindInt = 0;
constexpr int kKindString = 1;
// Another instance of the game may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 2000;

// Damaged lets Open() move the file aside and start a fresh one; Failed leaves the file where it
// is and gives a store that lives in memory.
enum class OpenStatus { Ok, Damaged, Failed };

struct OpenOutcome {
    OpenStatus status = OpenStatus::Ok;
    std::string reason;
};

// Owns one prepared statement and finalizes it on scope exit, early returns included. Copying is
// deleted because two owners would finalize the same handle. After a failed prepare the handle is
// null, which sqlite3_finalize accepts.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
        : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {}
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return rc_ == SQLITE_OK; }
    int PrepareCode() const { return rc_; }
    sqlite3_stmt* Get() const { return stmt_; }

private:
    // Has to stay declared before rc_. Members initialise in declaration order, so this is set to
    // null first and then filled by the prepare call that initialises rc_; the other way round,
    // the null would overwrite the handle.
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

// SQLite can fail to allocate even the connection and leave it null; the generic text for the code
// is used then.
std::string ErrorText(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Only content problems count as damage; I/O, permission and lock errors leave the file alone.
OpenOutcome FromCode(sqlite3* db, int rc, std::string_view what) {
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xff is 11, SQLITE_CORRUPT. Without the mask the extended forms of damage would be taken for
    // plain failures.
    const int primary = rc & 0xff;
    const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    return {damaged ? OpenStatus::Damaged : OpenStatus::Failed,
            std::string(what) + ": " + ErrorText(db, rc)};
}

// The view points into memory owned by the statement, so copy it before the next step or finalize.
// SQL NULL gives an empty view. The length comes from SQLite, not from a terminator, so text with
// embedded zero bytes keeps its full size.
std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return {text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))};
}

// Runs a one-row pragma and hands back its first column as text.
OpenOutcome PragmaText(sqlite3* db, const char* sql, std::string& out) {
    Statement stmt(db, sql);
    if (!stmt.Ok()) return FromCode(db, stmt.PrepareCode(), "cannot read the file");
    const int rc = sqlite3_step(stmt.Get());
    if (rc != SQLITE_ROW) return FromCode(db, rc, "cannot read the file");
    out = std::string(ColumnText(stmt.Get(), 0));
    return {};
}

OpenOutcome Exec(sqlite3* db, const char* sql, std::string_view what) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return {};
    // The message is read before the rollback, which would replace the connection's last error.
    // Autocommit is off only while a transaction is open, as when a script fails between its BEGIN
    // and COMMIT.
    OpenOutcome out = FromCode(db, rc, what);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return out;
}

// Rows with an unexpected type are counted and skipped, so one bad entry does not cost the player
// the others. On an error code, entries read before it remain in `values`, and the caller has to
// drop them.
OpenOutcome LoadValues(sqlite3* db, ValueMap& values) {
    Statement stmt(db, "SELECT key, kind, value FROM settings");
    if (!stmt.Ok()) return FromCode(db, stmt.PrepareCode(), "cannot read settings");
    int skipped = 0;
    int rc;
    while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
        sqlite3_stmt* s = stmt.Get();
        const int kind = sqlite3_column_int(s, 1);
        const int type = sqlite3_column_type(s, 2);
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
            ++skipped;
        } else if (kind == kKindInt && type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            // SQLite integers have 64 bits. A stored 3000000000 is skipped here, where the cast
            // below would turn it into -1294967296.
            if (v < INT32_MIN || v > INT32_MAX) {
                ++skipped;
                continue;
            }
            values.insert_or_assign(std::string(ColumnText(s, 0)), static_cast<int32_t>(v));
        } else if (kind == kKindString && type == SQLITE_TEXT) {
            values.insert_or_assign(std::string(ColumnText(s, 0)), std::string(ColumnText(s, 2)));
        } else {
            ++skipped;
        }
    }
    // The loop stops on the first code that is not a row; only SQLITE_DONE means the whole table
    // was read.
    if (rc != SQLITE_DONE) return FromCode(db, rc, "cannot read settings");
    if (skipped > 0) {
        Log::Warning("Settings: ignored " + std::to_string(skipped) + " unreadable entries");
    }
    return {};
}

// A file: URI that opens `path` as a file nobody changes while we read it.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        // Other bytes are percent-encoded: a space becomes %20, and a question mark becomes %3F,
        // since a bare one would start the query part of the URI. The unsigned char keeps bytes
        // above 127 valid for isalnum and two hex digits long.
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?immutable=1";
}

// `db` may be set even when the outcome is not Ok, because SQLite hands back a handle with most
// open errors; the caller closes it in either case. `readOnly` tells the caller whether a damaged
// file may be moved.
OpenOutcome OpenDatabase(const std::string& path, sqlite3*& db, ValueMap& values, bool& readOnly) {
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return FromCode(db, rc, "cannot open");
    sqlite3_extended_result_codes(db, 1);
    // Until the file is known good, closing must not checkpoint or delete a -wal beside it:
    // that would rewrite the very file we are about to move aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite can fall back to a read-only connection although write access was requested, so the
    // connection itself is asked what it got.
    readOnly = sqlite3_db_readonly(db, "main") == 1;
    if (readOnly) {
        // Reading a WAL file takes a -shm beside it; where none may be made, the file is read
        // as it stands on disk.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        const int primary = rc & 0xff;
        if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) {
            sqlite3_close(db);
            db = nullptr;
            rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            if (rc != SQLITE_OK) return FromCode(db, rc, "cannot open");
            sqlite3_extended_result_codes(db, 1);
        }
    }

    // Checks come before any write, so a file we do not recognise is left exactly as found.
    std::string text;
    OpenOutcome out = PragmaText(db, "PRAGMA quick_check", text);
    if (out.status != OpenStatus::Ok) return out;
    // A sound file yields the single row "ok". Otherwise the rows describe problems, and the first
    // one becomes the reason.
    if (text != "ok") return {OpenStatus::Damaged, "failed its integrity check: " + text};

    if (out = PragmaText(db, "PRAGMA user_version", text); out.status != OpenStatus::Ok) return out;
    const int version = std::atoi(text.c_str());
    // Version 0 is what a brand-new file reports, but also a database whose program never set a
    // version. The table count tells them apart: 0 means new, anything else belongs to someone
    // else.
    if (version == 0) {
        if (out = PragmaText(db, "SELECT count(*) FROM sqlite_master", text);
            out.status != OpenStatus::Ok) {
            return out;
        }
        if (text != "0") return {OpenStatus::Damaged, "it holds tables of some other program"};
    } else if (version != kSchemaVersion) {
        return {OpenStatus::Damaged, "unknown layout version " + std::to_string(version)};
    } else if (Statement probe(db, "SELECT key, kind, value FROM settings"); !probe.Ok()) {
        // A missing table or column means the file belongs to some other layout.
        if ((probe.PrepareCode() & 0xff) == SQLITE_ERROR) {
            return {OpenStatus::Damaged,
                    "unexpected layout: " + ErrorText(db, probe.PrepareCode())};
        }
        return FromCode(db, probe.PrepareCode(), "cannot read settings");
    }

    // A read-only file is read as it stands: no journal mode, no table, no checkpoint.
    if (readOnly) return version == 0 ? OpenOutcome{} : LoadValues(db, values);
    // The file has passed its checks and is writable, so closing may again fold the WAL back into
    // it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (out = PragmaText(db, "PRAGMA journal_mode=WAL", text); out.status != OpenStatus::Ok) {
        return out;
    }
    if (text != "wal") {
        Log::Warning("Settings file " + path + " cannot use WAL; using journal mode " + text);
    }
    // FULL syncs the WAL on every commit: a Save that returned true survives power loss too,
    // and settings are saved rarely enough that the fsync costs nothing noticeable.
    if (out = Exec(db, "PRAGMA synchronous=FULL", "cannot set sync mode");
        out.status != OpenStatus::Ok) {
        return out;
    }
    if (version == 0) {
        // Table and version are committed together. A crash in between leaves version 0 and no
        // table, which the next start accepts as new; a table saved without its version would be
        // rejected as another program's. IF NOT EXISTS covers a second instance that created the
        // table first.
        const std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS settings("
            "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
            "PRAGMA user_version=" +
            std::to_string(kSchemaVersion) + ";COMMIT;";
        out = Exec(db, create.c_str(), "cannot create the settings table");
        if (out.status != OpenStatus::Ok) return out;
    }
    return LoadValues(db, values);
}

// Returns the new name, or an empty string with `error` set.
std::string MoveAside(const std::string& path, std::string& error) {
    const std::string base = path + ".damaged-" + std::to_string(std::time(nullptr));
    std::string target = base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name and is
    // not overwritten by the rename. Taken names get .1, then .2, and so on.
    for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n) {
        target = base + "." + std::to_string(n);
    }
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // A leftover journal would be replayed into the fresh file, so it has to go with the old one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string side = path + suffix;
        if (!fs::exists(fs::symlink_status(side, ec))) continue;
        fs::rename(side, target + suffix, ec);
        // When a side file cannot be renamed, deleting it is enough to keep it away from the fresh
        // database; only if both fail is the move reported as failed.
        if (ec && !fs::remove(side, ec)) {
            error = "cannot remove " + side + ": " + ec.message();
            return {};
        }
    }
    return target;
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

// Closes without saving: changes made since the last successful Save() are lost. Closing a null
// handle does nothing.
SettingsStore::~SettingsStore() {
    sqlite3_close(db_);
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& path) {
    std::unique_ptr<SettingsStore> store(new SettingsStore(path));
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) {
            Log::Error("Settings folder " + parent.string() + " cannot be created (" +
                       ec.message() + "); settings will not be saved");
            store->toldUnsaved_ = true;
            return store;
        }
    }

    ValueMap values;
    sqlite3* db = nullptr;
    bool readOnly = false;
    OpenOutcome out = OpenDatabase(path, db, values, readOnly);
    if (out.status == OpenStatus::Damaged && readOnly) {
        // Not ours to move: a file the game may not write stays exactly as it is.
        out.status = OpenStatus::Failed;
        out.reason += "; the file is read-only and stays as it is";
    }
    if (out.status == OpenStatus::Damaged) {
        // Closed before the move, so that SQLite no longer holds the files when they are renamed.
        sqlite3_close(db);
        db = nullptr;
        std::string error;
        const std::string moved = MoveAside(path, error);
        if (moved.empty()) {
            Log::Error("Settings file " + path + " is damaged (" + out.reason +
                       ") and cannot be moved aside (" + error + "); settings will not be saved");
            store->toldUnsaved_ = true;
            return store;
        }
        Log::Error("Settings file " + path + " is damaged (" + out.reason + "); moved it to " +
                   moved + " and starting with empty settings");
        // Loading may have filled in some entries before it met the damage. The second open finds
        // the path free and creates a new file; if that fails too, for whatever reason, the branch
        // below goes to memory only.
        values.clear();
        out = OpenDatabase(path, db, values, readOnly);
    }
    if (out.status != OpenStatus::Ok) {
        sqlite3_close(db);
        Log::Error("Settings file " + path + " cannot be opened (" + out.reason +
                   "); settings will not be saved");
        store->toldUnsaved_ = true;
        return store;
    }
    if (readOnly) {
        Log::Warning("Settings file " + path +
                     " is read-only: its progress is used, but progress will not be saved");
        store->toldUnsaved_ = true;
    }
    // The store takes ownership of the connection only here. The earlier returns leave db_ null,
    // which Save() and Unsaved() read as memory only.
    store->db_ = db;
    store->readOnly_ = readOnly;
    store->values_ = std::move(values);
    return store;
}

// The first non-empty source wins, and a variable set to nothing counts as unset.
// CROWDRUN_DATA_DIR=/tmp/x gives /tmp/x/settings.db, while XDG_DATA_HOME=/data gives
// /data/crowdrun/settings.db. Without HOME, the user's passwd entry supplies the home folder.
std::string SettingsStore::DefaultPath() {
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    fs::path dir;
    if (std::string d = env("CROWDRUN_DATA_DIR"); !d.empty()) {
        dir = d;
    } else if (std::string x = env("XDG_DATA_HOME"); !x.empty()) {
        dir = fs::path(x) / "crowdrun";
    } else {
        std::string home = env("HOME");
        if (home.empty()) {
            if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
        }
        dir = fs::path(home) / ".local" / "share" / "crowdrun";
    }
    return (dir / "settings.db").string();
}

int32_t SettingsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // get_if gives null when the key holds a string; the default is returned then, with no attempt
    // to convert.
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int32_t value) {
    Put(key, Value(value));
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    Put(key, Value(std::string(value)));
}

// A key set to what it holds (the same kind, the same value) is either in the file already
// or waiting to be written: either way there is nothing new to write.
void SettingsStore::Put(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(key); it != values_.end()) {
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    MarkDirty(key);
}

bool SettingsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

SettingKind SettingsStore::KindOf(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return SettingKind::Absent;
    return std::holds_alternative<int32_t>(it->second) ? SettingKind::Int : SettingKind::String;
}

// `value` is written only when the result is Int, so a caller can preset its own default.
SettingKind SettingsStore::PeekInt(std::string_view key, int32_t& value) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return SettingKind::Absent;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    if (!v) return SettingKind::String;
    value = *v;
    return SettingKind::Int;
}

void SettingsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return;
    // The missing value together with the dirty mark is what makes Save() delete the row. An
    // absent key returns above and adds no work.
    values_.erase(it);
    MarkDirty(key);
}

void SettingsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
    // The pending clear wipes the whole table, so earlier marks are no longer needed; keys set
    // afterwards mark themselves again. The flag is set even for an empty map, because the file
    // may hold rows that loading skipped.
    dirty_.clear();
    clearAll_ = true;
}

// The caller must hold mutex_. Looking the key up first avoids building a string for one that is
// already marked.
void SettingsStore::MarkDirty(std::string_view key) {
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

bool SettingsStore::Save() {
    std::lock_guard lock(mutex_);
    // With nothing pending the answer is true even for a store without a file, since no change is
    // waiting to be lost.
    if (!clearAll_ && dirty_.empty()) return true;
    if (!db_ || readOnly_) {
        // Said once, when the store was opened; a line per save would only bury it.
        if (!toldUnsaved_) {
            Log::Error("Settings cannot be saved to " + path_ + ": " +
                       (readOnly_ ? "the file is read-only" : "the file could not be opened"));
        }
        toldUnsaved_ = true;
        return false;
    }

    // Reads the error text before the rollback can replace it. The marks in dirty_ and clearAll_
    // stay as they are, so the next Save() tries the same changes again.
    auto fail = [&](std::string_view what, std::string detail = {}) {
        if (detail.empty()) detail = sqlite3_errmsg(db_);
        Log::Error("Settings cannot be saved to " + path_ + " (" + std::string(what) +
                   "): " + detail);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };

    // IMMEDIATE takes the write lock at once, so waiting for another instance happens here and not
    // halfway through the writes.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail("begin");
    }
    if (clearAll_ &&
        sqlite3_exec(db_, "DELETE FROM settings", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail("clear");
    }
    {
        // The surrounding block finalizes both statements before the COMMIT.
        Statement upsert(db_,
                         "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)");
        Statement remove(db_, "DELETE FROM settings WHERE key = ?1");
        if (!upsert.Ok() || !remove.Ok()) return fail("prepare");
        for (const std::string& key : dirty_) {
            auto it = values_.find(key);
            sqlite3_stmt* s;
            // After DeleteAll(), SetInt("a", 5) and DeleteKey("a"), the key is marked but has no
            // value: the clear has already removed its row, so there is nothing left to do.
            if (it == values_.end()) {
                if (clearAll_) continue;  // already gone with the clear
                s = remove.Get();
            } else {
                s = upsert.Get();
                if (const int32_t* v = std::get_if<int32_t>(&it->second)) {
                    sqlite3_bind_int(s, 2, kKindInt);
                    sqlite3_bind_int(s, 3, *v);
                } else {
                    const std::string& str = std::get<std::string>(it->second);
                    sqlite3_bind_int(s, 2, kKindString);
                    // SQLITE_STATIC makes no copy. The string stays put because mutex_ is held and
                    // the bindings are cleared before the loop moves on.
                    sqlite3_bind_text64(s, 3, str.data(), str.size(), SQLITE_STATIC, SQLITE_UTF8);
                }
            }
            sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            const int rc = sqlite3_step(s);
            // Taken before the reset and clear calls, which may change the connection's last
            // error.
            const std::string detail = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            if (rc != SQLITE_DONE) return fail("write", detail);
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
    // Forgotten only once the commit has succeeded; doing it earlier would lose changes when the
    // commit fails.
    dirty_.clear();
    clearAll_ = false;
    return true;
}

bool SettingsStore::HasPendingChanges() const {
    std::lock_guard lock(mutex_);
    return clearAll_ || !dirty_.empty();
}

const std::string& SettingsStore::Path() const {
    return path_;
}

bool SettingsStore::Unsaved() const {
    std::lock_guard lock(mutex_);
    return !db_ || readOnly_;
}

bool SettingsStore::ReadOnly() const {
    std::lock_guard lock(mutex_);
    return readOnly_;
}

}  // namespace crowdrun
