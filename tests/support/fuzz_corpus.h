#pragma once
// The inputs of one seed corpus of tests/fuzz/corpus/, for the tests that replay them. Inputs
// the fuzzer found to crash something belong there too, so the suite keeps them fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace crowdrun::test {

struct CorpusInput {
    std::string name;  // file name
    std::string text;
};

// An input libFuzzer saved after a crash, leak or hang ("crash-<hash>", ...): the replay only
// checks it is handled soundly, whatever the outcome.
inline bool FoundByFuzzer(const CorpusInput& input) {
    for (const char* prefix : {"crash-", "leak-", "timeout-", "oom-", "slow-unit-"})
        if (input.name.rfind(prefix, 0) == 0) return true;
    return false;
}

inline bool NameStartsWith(const CorpusInput& input, const char* prefix) {
    return input.name.rfind(prefix, 0) == 0;
}

// Every file of tests/fuzz/corpus/<corpus>, by name; fails the test when there are none.
inline std::vector<CorpusInput> ReadFuzzCorpus(const std::string& corpus) {
    std::vector<CorpusInput> inputs;
    const std::filesystem::path dir =
        std::filesystem::path(CROWDRUN_TESTS_DIR) / "fuzz/corpus" / corpus;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        inputs.push_back({entry.path().filename().string(), text.str()});
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const CorpusInput& a, const CorpusInput& b) { return a.name < b.name; });
    EXPECT_FALSE(inputs.empty()) << "no inputs in " << dir;
    return inputs;
}

}  // namespace crowdrun::test
