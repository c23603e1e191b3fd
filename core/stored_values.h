#pragma once
// Every value the game reads back from the settings store passes one check of its kind and
// its range here. A damaged, tampered or older store can hold what this game never writes:
// a text where a number belongs, a negative level count, a character level of a million.
// Such a value is replaced by one the game can use, with one log line naming the key and the
// value taken instead (once per key and value, not on every read), and the game goes on.
// The store is left as it is; the game's own next write of that key replaces the value.
//
// Ranges are the ones the game itself can reach (see the table in stored_values.cpp): counts
// out of range take the nearest bound, a skin index out of range takes the default. Keys not
// in the table take any value of their kind.
#include <cstdint>
#include <string>
#include <string_view>

namespace crowdrun {

struct StoredIntRange {
    int32_t min;
    int32_t max;
    bool clampToRange;  // false: a value outside takes the caller's default
};

class StoredValues {
public:
    StoredValues() = delete;

    static int32_t ReadInt(std::string_view key, int32_t defaultValue);
    static std::string ReadString(std::string_view key, std::string_view defaultValue = "");
    static StoredIntRange RangeOf(std::string_view key);
    // Reports already made are forgotten, so the same bad value is reported again (tests).
    static void ForgetReports();
};

}  // namespace crowdrun
