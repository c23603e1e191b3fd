/*
 * Tests a key-value store that answers reads from memory and writes its changes to an SQLite file
 * on Save. The fixture gives each test its own temporary folder, and most tests reopen the store
 * there to see what reached the disk. Other tests put damaged, unusable or read-only files in its
 * way, make a save fail midway or kill a saving process, then compare the file, the log and the
 * values still in memory. The rest covers the choice of the default path and Prefs, which passes
 * its calls to one installed store.
 */
#include "platform/storage/settings_store.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/log.h"
#include "platform/storage/prefs.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged for exact comparison. A file that can't be opened reads as
// an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Builds a database the way some other program would, bypassing SettingsStore.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only, so a caller that must stop has to ask
    // HasFatalFailure itself.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied before SQLite's buffer is freed, and the connection is closed before
    // the result is checked, so a failing statement leaks neither.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Asks through a connection of its own. WAL mode is recorded in the database file, so a new
// connection reports what the store chose. The result is empty if the query fails.
std::string JournalMode(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // The statement must go first: sqlite3_close refuses to close a connection that still has one
    // open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return mode;
}

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's in place, so it needs a modifiable
        // buffer, which then holds the folder's real path.
        std::string pattern = testing::TempDir() + "crowdrun_settings_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/settings.db";
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override {
        Log::SetConsoleEnabled(true);
        // With an error code, remove_all reports a failed cleanup instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // In "store = Reopen()" the new store is opened before the old one is destroyed, so for a
    // moment both have the same file open. Call reset first where the old one must be closed
    // beforehand.
    std::unique_ptr<SettingsStore> Reopen() { return SettingsStore::Open(path_); }

    // Returns full paths, including any -wal and -shm files moved along with a database, so one
    // damaged store can give several entries.
    std::vector<std::string> DamagedFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".damaged-") != std::string::npos) found.push_back(entry.path().string());
        }
        return found;
    }

    std::string dir_;
    std::string path_;
};

TEST_F(SettingsStoreTest, AbsentKeysAndWrongTypesGiveTheDefault) {
    auto store = Reopen();
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetInt("missing", -7), -7);
    EXPECT_EQ(store->GetString("missing"), "");
    EXPECT_EQ(store->GetString("missing", "fallback"), "fallback");
    EXPECT_FALSE(store->HasKey("missing"));

    store->SetInt("coins", 42);
    store->SetString("name", "跑酷之王");
    store->SetString("empty", "");
    // A value of the other type is not converted; the caller gets the default, just as for a
    // missing key.
    EXPECT_EQ(store->GetString("coins", "d"), "d");
    EXPECT_EQ(store->GetInt("name", 5), 5);
    EXPECT_EQ(store->GetString("empty", "d"), "") << "a stored empty string is not absent";
    EXPECT_TRUE(store->HasKey("coins"));
    EXPECT_TRUE(store->HasKey("empty"));

    // A key holds one value; writing the other type replaces it, also on disk.
    store->SetString("coins", "many");
    ASSERT_TRUE(store->Save());
    store = Reopen();
    EXPECT_EQ(store->GetInt("coins", -1), -1);
    EXPECT_EQ(store->GetString("coins"), "many");
    EXPECT_EQ(store->GetInt("name", 5), 5);
    EXPECT_EQ(store->GetString("name"), "跑酷之王");
}

TEST_F(SettingsStoreTest, SavedValuesSurviveReopenAndUnsavedOnesVanish) {
    // The explicit length of 12 (6 + 1 + 5) keeps the zero byte and what follows it; without it
    // the string would end at "before".
    const std::string withNul("before\0after", 12);
    // Quotes and SQL in a key or value must come back as ordinary text, with the table still
    // there.
    const std::string hostileKey = "k'); DROP TABLE settings; --";
    struct Entry {
        std::string key;
        // Empty for a text entry; this decides which setter and getter the entry goes through.
        std::optional<int32_t> number;
        std::string text;
    };
    const std::vector<Entry> entries = {
        {"music_volume", 80, ""},
        {"min", INT32_MIN, ""},
        {"max", INT32_MAX, ""},
        {"player_name", std::nullopt, "小明 🏃"},
        {"关卡", 12, ""},
        {"blank", std::nullopt, ""},
        {"binary", std::nullopt, withNul},
        {hostileKey, std::nullopt, "'; DELETE FROM settings; --"},
    };

    auto store = Reopen();
    for (const Entry& e : entries) {
        if (e.number)
            store->SetInt(e.key, *e.number);
        else
            store->SetString(e.key, e.text);
    }
    ASSERT_TRUE(store->Save());
    // Closes the store first, so the mode read next comes from the file and not from a connection
    // still in use.
    store.reset();
    EXPECT_EQ(JournalMode(path_), "wal");

    // The defaults -1 and "absent" occur in no entry, so a value that was lost can't pass for one
    // that was stored.
    auto check = [&](const SettingsStore& s) {
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.key);
            ASSERT_TRUE(s.HasKey(e.key));
            if (e.number)
                EXPECT_EQ(s.GetInt(e.key, -1), *e.number);
            else
                EXPECT_EQ(s.GetString(e.key, "absent"), e.text);
        }
    };
    store = Reopen();
    check(*store);

    // Changes that were never saved, including over saved keys, are gone after a reopen.
    store->SetInt("music_volume", 1);
    store->SetString("player_name", "changed");
    store->SetInt("new_key", 9);
    EXPECT_EQ(store->GetInt("music_volume"), 1) << "reads see unsaved writes";
    store = Reopen();
    check(*store);
    EXPECT_FALSE(store->HasKey("new_key"));
}

TEST_F(SettingsStoreTest, DeletesTakeEffectAtSave) {
    auto store = Reopen();
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetString("c", "三");
    ASSERT_TRUE(store->Save());

    store->DeleteKey("a");
    EXPECT_FALSE(store->HasKey("a"));
    store = Reopen();
    EXPECT_EQ(store->GetInt("a"), 1) << "an unsaved delete must not reach the file";

    store->DeleteKey("a");
    ASSERT_TRUE(store->Save());
    store = Reopen();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b"), 2);

    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("b"));
    store = Reopen();
    EXPECT_EQ(store->GetString("c"), "三") << "an unsaved DeleteAll must not reach the file";

    // Keys written after DeleteAll in the same round must outlive the clear.
    store->DeleteAll();
    // Covers both kinds of key after a clear: b was already in the file and d is new. The
    // untouched c must be gone.
    store->SetInt("b", 20);
    store->SetInt("d", 4);
    ASSERT_TRUE(store->Save());
    store = Reopen();
    EXPECT_EQ(store->GetInt("b"), 20);
    EXPECT_EQ(store->GetInt("d"), 4);
    EXPECT_FALSE(store->HasKey("c"));
}

// A save with nothing new skips the transaction and the file's sync; a value set to what it
// holds is nothing new, but one of the other kind, or one after a clear, is.
TEST_F(SettingsStoreTest, SettingTheHeldValueLeavesNothingToSave) {
    auto store = Reopen();
    store->SetInt("coins", 5);
    store->SetString("name", "a");
    EXPECT_TRUE(store->HasPendingChanges());
    ASSERT_TRUE(store->Save());
    EXPECT_FALSE(store->HasPendingChanges());

    store->SetInt("coins", 5);
    store->SetString("name", "a");
    EXPECT_FALSE(store->HasPendingChanges()) << "the same values again";

    store->SetString("coins", "5");
    EXPECT_TRUE(store->HasPendingChanges()) << "a text where a number was";
    store->SetInt("coins", 5);
    ASSERT_TRUE(store->Save());
    store = Reopen();
    int32_t v = 0;
    // PeekInt tells the kind of value apart, where GetInt would answer a text and a missing key
    // alike with its default. It writes to v only when the key holds a number.
    EXPECT_EQ(store->PeekInt("coins", v), SettingKind::Int);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(store->PeekInt("name", v), SettingKind::String);
    EXPECT_EQ(store->PeekInt("missing", v), SettingKind::Absent);
    EXPECT_EQ(v, 5) << "left as it was for a key that holds no number";

    // Changed and changed back before a save: the file still gets the value.
    store->SetInt("coins", 6);
    store->SetInt("coins", 5);
    EXPECT_TRUE(store->HasPendingChanges());

    // After a clear, the same value must be written again or the clear would take it.
    store->DeleteAll();
    store->SetInt("coins", 5);
    ASSERT_TRUE(store->Save());
    store = Reopen();
    EXPECT_EQ(store->GetInt("coins", -1), 5);
    EXPECT_FALSE(store->HasKey("name"));
}

TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    const std::vector<Case> cases = {
        {"garbage bytes",
         [](const std::string& path) {
             // The fixed seed gives the same garbage in every run, so a failure can be repeated.
             std::mt19937 rng(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(rng());
             WriteFile(path, bytes);
             WriteFile(path + "-wal", "not a wal either");
         }},
        {"tables of another program",
         [](const std::string& path) {
             // A valid SQLite database, so only a look at its tables can show that it isn't a
             // settings file.
             RunSql(path,
                    "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores "
                    "VALUES('x', 1);");
         }},
        {"newer layout version",
         [](const std::string& path) {
             // Has the key, kind and value columns but a version number from the future. Such a
             // file is set aside, not read as if its layout were known.
             RunSql(path,
                    "CREATE TABLE settings(key TEXT PRIMARY KEY, kind INTEGER, value);"
                    "PRAGMA user_version=99;");
         }},
        {"settings table of another shape",
         [](const std::string& path) {
             // The reverse case: the version is 1, but the kind column is missing, so the version
             // number alone is not enough to accept a file.
             RunSql(path, "CREATE TABLE settings(key TEXT, value TEXT); PRAGMA user_version=1;");
         }},
        {"corrupt page",
         [](const std::string& path) {
             {
                 // The inner scope closes the store before the file is read. SQLite copies the WAL
                 // into the main file when the last connection closes, so the rows are there to be
                 // damaged.
                 auto store = SettingsStore::Open(path);
                 // 300 values of 50 bytes come to 15000 bytes, enough to push the file past the
                 // 8192 that the overwrite below needs.
                 for (int i = 0; i < 300; ++i) {
                     store->SetString("k" + std::to_string(i), std::string(50, 'v'));
                 }
                 ASSERT_TRUE(store->Save());
             }
             std::string bytes = ReadFile(path);
             ASSERT_GT(bytes.size(), 8192u);
             // Overwrites the second 4096 bytes and leaves the first, so the file still begins
             // with a valid SQLite header and the damage lies deeper.
             std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\xff');
             WriteFile(path, bytes);
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty folder, or the files set aside by the case before would
        // be found again.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(path_);
        // An ASSERT that fails inside a maker only leaves the maker, so the test has to stop here
        // itself.
        if (HasFatalFailure()) return;
        // Taken before the store touches the file, to prove later that it was moved without a byte
        // changed.
        const std::string original = ReadFile(path_);

        CapturingLogSink log;
        auto store = Reopen();
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        const std::string line = log.Lines().back().text;

        const std::vector<std::string> damaged = DamagedFiles();
        // The moved -wal and -shm files also carry the damaged mark, so the database itself is the
        // entry with neither suffix.
        const auto mainFile =
            std::find_if(damaged.begin(), damaged.end(), [](const std::string& p) {
                return p.find("-wal") == std::string::npos && p.find("-shm") == std::string::npos;
            });
        ASSERT_NE(mainFile, damaged.end());
        // rfind with position 0 matches only at the start, which makes this a prefix test.
        EXPECT_EQ(fs::path(*mainFile).filename().string().rfind("settings.db.damaged-", 0), 0u);
        // The log line must name both the original path and the new one, so that a reader can find
        // the file that was kept.
        EXPECT_NE(line.find(path_), std::string::npos) << line;
        EXPECT_NE(line.find(*mainFile), std::string::npos) << line;
        EXPECT_TRUE(ReadFile(*mainFile) == original) << "the damaged file is kept as it was";
        if (std::string(c.name) == "garbage bytes") {
            EXPECT_EQ(ReadFile(*mainFile + "-wal"), "not a wal either") << "the -wal moves with it";
        }

        EXPECT_FALSE(store->HasKey("k0"));
        store->SetString("after", "修好了");
        EXPECT_TRUE(store->Save());
        store = Reopen();
        EXPECT_EQ(store->GetString("after"), "修好了");
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "the fresh file opens cleanly";
    }
}

TEST_F(SettingsStoreTest, EmptyFileIsANewStoreNotDamage) {
    // SQLite takes a file of zero bytes for a new, empty database, and the store must agree.
    WriteFile(path_, "");
    CapturingLogSink log;
    auto store = Reopen();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    store->SetInt("x", 3);
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(Reopen()->GetInt("x"), 3);
    EXPECT_TRUE(DamagedFiles().empty());
}

TEST_F(SettingsStoreTest, UnusableLocationLogsAndKeepsValuesInMemory) {
    // A plain file in the middle of a path means the folder below it can't be created. The folder
    // made next stands where a database file should be, so it can't be opened as one.
    WriteFile(dir_ + "/blocker", "a plain file where a folder should be");
    fs::create_directories(dir_ + "/folder.db");
    // Each pair holds the path to open and the path the error must name. In the first case that is
    // the folder that couldn't be made, not the database.
    const std::pair<std::string, std::string> cases[] = {
        {dir_ + "/blocker/sub/settings.db", dir_ + "/blocker/sub"},
        {dir_ + "/folder.db", dir_ + "/folder.db"},
    };
    for (const auto& [path, named] : cases) {
        SCOPED_TRACE(path);
        CapturingLogSink log;
        auto store = SettingsStore::Open(path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, named));
        EXPECT_EQ(store->Path(), path);

        // Known from the moment of opening, before any Save has been tried, so a caller can ask
        // early whether progress will last.
        EXPECT_TRUE(store->Unsaved());
        store->SetInt("coins", 5);
        EXPECT_FALSE(store->Save());
        EXPECT_FALSE(store->Save());
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "said once at open, not at every save";
        EXPECT_EQ(store->GetInt("coins"), 5);
    }
    EXPECT_TRUE(fs::is_directory(dir_ + "/folder.db")) << "a folder is not a damaged file";
    EXPECT_TRUE(DamagedFiles().empty());
}

TEST_F(SettingsStoreTest, FailedSaveWritesNothingAndRetriesLater) {
    auto store = Reopen();
    store->SetInt("kept", 1);
    ASSERT_TRUE(store->Save());
    // Another connection makes the second of two writes fail mid-transaction.
    RunSql(path_,
           "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'b' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    CapturingLogSink log;
    // Two writes and a delete go into one Save. When b is refused, a must not land and kept must
    // not vanish.
    store->SetInt("a", 10);
    store->SetInt("b", 20);
    store->DeleteKey("kept");
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, path_));
    EXPECT_EQ(store->GetInt("a"), 10);
    {
        // The inner scope closes this second store before the trigger is dropped through yet
        // another connection.
        auto other = Reopen();
        EXPECT_FALSE(other->HasKey("a")) << "no part of a failed Save may land";
        EXPECT_EQ(other->GetInt("kept"), 1);
    }

    RunSql(path_, "DROP TRIGGER refuse;");
    // Nothing is set again before this retry, so it succeeds fully only if the failed Save kept
    // its list of pending changes, the delete included.
    EXPECT_TRUE(store->Save());
    store = Reopen();
    EXPECT_EQ(store->GetInt("a"), 10);
    EXPECT_EQ(store->GetInt("b"), 20);
    EXPECT_FALSE(store->HasKey("kept"));
}

// The child saves a, b, c (and a string) with the same counter, reporting each Save that
// returned true; the parent kills it at random points and checks what the file holds.
[[noreturn]] void SaveForever(const std::string& path, int reportFd) {
    auto store = SettingsStore::Open(path);
    // Goes on from the last saved number, so the counter keeps rising from round to round; the
    // first round starts from 0.
    int32_t n = store->GetInt("a");
    // Ends the loop after 30 seconds even if no kill arrives, so the child can't outlive a broken
    // test run for long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        ++n;
        store->SetInt("a", n);
        store->SetInt("b", n);
        store->SetInt("c", n);
        store->SetString("s", "第" + std::to_string(n) + "轮");
        // The exit codes tell the parent which step failed: 3 for the save, 4 for the report.
        // _exit skips the exit handlers that the child inherited from the test process.
        if (!store->Save()) _exit(3);
        // Reported only after Save has returned true. A write this small to a pipe is never split,
        // so the parent never reads part of a number.
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
    }
    _exit(0);
}

TEST_F(SettingsStoreTest, SavedSetSurvivesKillWhole) {
    // Differs in each run to hit different moments; the trace prints it, so that a failing run's
    // delays can be drawn again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 6000);
    CapturingLogSink log;
    int32_t lastSeen = 0;

    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            SaveForever(path_, fds[1]);
        }
        // The parent must close its own writing end, or the read loop below would never see the
        // end of the pipe.
        close(fds[1]);

        pollfd ready{fds[0], POLLIN, 0};
        // Waits up to 10 seconds for the first report, so the kill falls after at least one
        // finished Save.
        const bool started = poll(&ready, 1, 10000) == 1;
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        // The child is killed and reaped before anything is asserted, so a failing check leaves no
        // process behind.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        std::string reports;
        char buf[4096];
        for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) reports.append(buf, got);
        close(fds[0]);
        ASSERT_TRUE(started) << "child never finished a Save";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child stopped on its own, status " << status;
        // With fewer than four bytes the offset below would wrap around.
        ASSERT_GE(reports.size(), sizeof(int32_t));
        int32_t acknowledged;
        // Takes the last number reported: with 20 bytes, (20 / 4 - 1) * 4 = 16 is where the fifth
        // one starts. memcpy avoids reading an int from an address that may not be aligned.
        std::memcpy(&acknowledged, reports.data() + (reports.size() / 4 - 1) * 4,
                    sizeof acknowledged);

        auto store = Reopen();
        const int32_t a = store->GetInt("a", -1);
        EXPECT_EQ(store->GetInt("b", -1), a);
        EXPECT_EQ(store->GetInt("c", -1), a);
        EXPECT_EQ(store->GetString("s"), "第" + std::to_string(a) + "轮");
        // Every Save that returned true is on disk; at most the one in flight may also be.
        EXPECT_GE(a, acknowledged);
        // The kill can fall between a finished Save and its report. If 41 was the last number
        // reported, the file may hold 41 or 42, but nothing else.
        EXPECT_LE(a, acknowledged + 1);
        // The child started from the last round's number and finished at least one more Save, so
        // an equal or lower number means lost data.
        EXPECT_GT(a, lastSeen);
        lastSeen = a;
    }
    // Counts the parent's reopenings only, since the forked child logs into its own copy of the
    // sink. A kill must not make the store take its file for damaged.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_TRUE(DamagedFiles().empty());
}

// Sets an environment variable for one scope and puts the old state back at its end. A null value
// removes the variable, while an empty string leaves it set but empty. The name is kept as a
// pointer, so it must outlive the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied before the change, because setenv may invalidate the pointer that getenv
        // returned. If the variable didn't exist, old_ stays empty and the destructor removes it
        // again.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A variable that is set but empty counts as missing, so the next one is tried. The data folder is
// used as it is, while the other two get a crowdrun folder below them.
TEST(SettingsDefaultPath, FollowsDataDirThenXdgThenHome) {
    struct Case {
        const char* dataDir;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/games/data", "/xdg", "/home/p", "/games/data/settings.db"},
        {nullptr, "/xdg", "/home/p", "/xdg/crowdrun/settings.db"},
        {"", "/xdg", "/home/p", "/xdg/crowdrun/settings.db"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/crowdrun/settings.db"},
        {nullptr, "", "/home/p", "/home/p/.local/share/crowdrun/settings.db"},
    };
    for (const Case& c : cases) {
        // These three are undone at the end of each pass, so no row sees the values of the row
        // before.
        ScopedEnv dataDir("CROWDRUN_DATA_DIR", c.dataDir);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(SettingsStore::DefaultPath(), c.expected);
    }
}

TEST_F(SettingsStoreTest, PrefsUsesInstalledStoreOrOpensTheDefault) {
    Prefs::Install(SettingsStore::Open(path_));
    Prefs::SetString("lang", "zh-CN");
    Prefs::SetInt("level", 3);
    EXPECT_EQ(Prefs::GetInt("level"), 3);
    ASSERT_TRUE(Prefs::Save());
    Prefs::DeleteKey("level");
    EXPECT_FALSE(Prefs::HasKey("level"));
    EXPECT_EQ(Reopen()->GetString("lang"), "zh-CN");
    // The delete above was never saved, so the file still holds 3 while Prefs already says the key
    // is gone.
    EXPECT_EQ(Reopen()->GetInt("level"), 3);

    {
        ScopedEnv dataDir("CROWDRUN_DATA_DIR", (dir_ + "/data").c_str());
        // Removes the installed store, so the next use opens the default one. The variable has to
        // be set by then, because the path is worked out at that moment.
        Prefs::Install(nullptr);
        EXPECT_EQ(Prefs::Store().Path(), dir_ + "/data/settings.db");
        Prefs::SetInt("opened", 1);
        EXPECT_TRUE(Prefs::Save());
        // Lets go of the store while its folder still exists, and keeps later users of Prefs from
        // writing to this test's file.
        Prefs::Install(nullptr);
    }
    EXPECT_EQ(SettingsStore::Open(dir_ + "/data/settings.db")->GetInt("opened"), 1);
}

// A file the game may read but not write: its progress is played, it stays as it was, and
// that progress will not be saved is said once. Root may write any file, so the check runs
// as an unprivileged user there.
TEST_F(SettingsStoreTest, ReadOnlyFileIsPlayedKeptAsItIsAndSaidOnce) {
    {
        // The scope closes the store before the modes change, so its rows are in the main file and
        // not waiting in a WAL.
        auto store = Reopen();
        store->SetInt("GameCoin", 777);
        store->SetString("user_feedback", "done");
        ASSERT_TRUE(store->Save());
    }
    // mkdtemp makes a folder that only its owner may enter; the unprivileged user below needs to
    // reach the file.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
    // The block runs in a child process, so giving up root there doesn't affect the tests that
    // follow. The group is changed first, because after setuid the right to change it is gone.
    // Checks in the child can't report to the parent, so they are gathered in one flag and
    // returned as the exit code: 0 for success, 1 for a failed check, 3 if the user couldn't be
    // changed.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
            CapturingLogSink log;
            auto store = SettingsStore::Open(path_);
            bool ok = store->ReadOnly() && store->Unsaved();
            ok = ok && store->GetInt("GameCoin") == 777 &&
                 store->GetString("user_feedback") == "done";
            store->SetInt("GameCoin", 900);
            ok = ok && !store->Save() && !store->Save() && store->GetInt("GameCoin") == 900;
            ok = ok && log.Lines().size() == 1 && log.Contains(LogLevel::Warning, "read-only") &&
                 log.Contains(LogLevel::Warning, "progress will not be saved");
            _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Gives back the right to write before the parent opens the file, so this is an ordinary
    // reopen that shows whether 900 ever reached the disk.
    ASSERT_EQ(chmod(path_.c_str(), 0644), 0);
    auto store = Reopen();
    EXPECT_EQ(store->GetInt("GameCoin"), 777) << "the file is as it was";
    EXPECT_TRUE(DamagedFiles().empty());
}

}  // namespace
}  // namespace crowdrun
