/*
 * Screens settings on their way from Prefs to the game. ReadInt checks the kind of the stored
 * value, then its range from the table; ReadString checks the kind alone. A rejected value goes
 * through ReportOnce, which remembers the last bad value of each key under a mutex, and the caller
 * gets a replacement. Nothing here writes to the store.
 */
#include "core/stored_values.h"

#include <limits>
#include <map>
#include <mutex>
#include <string_view>

#include "core/kaleo_tool.h"
#include "platform/log/log.h"
#include "platform/storage/prefs.h"

namespace crowdrun {
namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

struct KeyRange {
    std::string_view key;
    StoredIntRange range;
};

// Coin and level arithmetic saturates, so the counts may reach the int32 limit; the character
// level stops at the largest crowd a run may start with; the channel toggles count to 1 and 6.
constexpr KeyRange kRanges[] = {
    {KaleoTool::kGameCoin, {0, kIntMax, true}},
    {KaleoTool::kLvlCount, {0, kIntMax, true}},
    {KaleoTool::kCharacterLv, {1, KaleoTool::kMaxCharacterLv, true}},
    {KaleoTool::kCoinLv, {1, kIntMax, true}},
    {KaleoTool::kSkinIndex, {0, KaleoTool::kSkinCount - 1, false}},
    {KaleoTool::kChangeColorCount, {0, kIntMax, true}},
    {KaleoTool::kSetTryBuffSelected, {0, 6, true}},
    {KaleoTool::kSetSignSelected, {0, 1, true}},
};

struct Reports {
    std::mutex mutex;
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> last;  // key -> the bad value reported
};

// Built on first use, so a read made while other statics are still being initialised finds it
// ready.
Reports& TheReports() {
    static Reports r;
    return r;
}

void ReportOnce(std::string_view key, const std::string& found, const std::string& line) {
    Reports& r = TheReports();
    {
        std::lock_guard lock(r.mutex);
        auto it = r.last.find(key);
        // Only the latest bad value per key is remembered: -1, then -2, then -1 again logs three
        // lines.
        if (it != r.last.end() && it->second == found) return;
        r.last.insert_or_assign(std::string(key), found);
    }
    // The lock is already released, so logging does not run under the mutex.
    Log::Warning(line);
}

// Enough of a stored text to recognise it in a log line.
std::string Quoted(const std::string& text) {
    // A text of 100 bytes shows its first 40, followed by "(100 bytes)".
    constexpr size_t kShown = 40;
    if (text.size() <= kShown) return "\"" + text + "\"";
    return "\"" + text.substr(0, kShown) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

StoredIntRange StoredValues::RangeOf(std::string_view key) {
    for (const KeyRange& k : kRanges)
        if (key == k.key) return k.range;
    // The full int32 range makes the check in ReadInt pass for a key without a rule.
    return {kIntMin, kIntMax, true};
}

int32_t StoredValues::ReadInt(std::string_view key, int32_t defaultValue) {
    // Every runner that comes to life reads the skin: one lookup, and no text made unless
    // there is something to report.
    int32_t v = defaultValue;
    switch (Prefs::PeekInt(key, v)) {
        case SettingKind::Absent:
            // The caller's default is returned as given, with no range check.
            return defaultValue;
        case SettingKind::String: {
            const std::string text = Prefs::GetString(key);
            // The prefix keeps kinds apart, so a stored text "-5" and a stored number -5 count as
            // different reports.
            ReportOnce(key, "text:" + text,
                       "Settings: \"" + std::string(key) + "\" holds the text " + Quoted(text) +
                           " where a number belongs; using " + std::to_string(defaultValue));
            return defaultValue;
        }
        case SettingKind::Int:
            break;
    }
    const StoredIntRange range = RangeOf(key);
    // A good value leaves here before any string is built.
    if (v >= range.min && v <= range.max) return v;
    const std::string name(key);
    // A CharacterLv of 1000000 becomes 500 and a CoinLv of -3 becomes 1, while a SkinIndex of 9
    // takes the default because its range does not clamp.
    const int32_t taken = !range.clampToRange ? defaultValue
                          : v < range.min     ? range.min
                                              : range.max;
    ReportOnce(key, "int:" + std::to_string(v),
               "Settings: \"" + name + "\" holds " + std::to_string(v) + ", outside " +
                   std::to_string(range.min) + ".." + std::to_string(range.max) + "; using " +
                   std::to_string(taken));
    return taken;
}

std::string StoredValues::ReadString(std::string_view key, std::string_view defaultValue) {
    // Absent keys and texts both fall through to GetString, which is given the default.
    if (Prefs::KindOf(key) == SettingKind::Int) {
        const int32_t v = Prefs::GetInt(key);
        ReportOnce(key, "int:" + std::to_string(v),
                   "Settings: \"" + std::string(key) + "\" holds the number " + std::to_string(v) +
                       " where a text belongs; using " + Quoted(std::string(defaultValue)));
        return std::string(defaultValue);
    }
    return Prefs::GetString(key, defaultValue);
}

void StoredValues::ForgetReports() {
    Reports& r = TheReports();
    std::lock_guard lock(r.mutex);
    r.last.clear();
}

}  // namespace crowdrun
