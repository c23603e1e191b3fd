/*
 * Times the settings store on real files: saving one change, reading one integer and opening a
 * filled store. Each benchmark works in its own temporary folder, fills a store there through
 * StoreWithKeys and has the folder removed when it ends.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/log/log.h"
#include "platform/storage/settings_store.h"

namespace crowdrun {
namespace {

struct BenchDir {
    BenchDir() {
        // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
        // afterwards; on failure dir stays empty, which the benchmarks check.
        std::string pattern = (std::filesystem::temp_directory_path() / "crowdrun_bench_XXXXXX");
        if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

std::unique_ptr<SettingsStore> StoreWithKeys(const std::string& path, int keys) {
    auto store = SettingsStore::Open(path);
    for (int i = 0; i < keys; ++i) store->SetInt("key_" + std::to_string(i), i);
    store->Save();
    return store;
}

// What the game pays when it saves after a run: one changed value, one synced commit.
void BM_SaveOneChange(benchmark::State& state) {
    BenchDir tmp;
    if (tmp.dir.empty()) return state.SkipWithError("no temporary folder");
    // Declared after tmp, so the store is destroyed before the folder is removed.
    auto store = StoreWithKeys(tmp.dir + "/settings.db", 100);
    int32_t n = 0;
    for (auto _ : state) {
        // The value goes up each time, so Save has a change to write.
        store->SetInt("best_score", ++n);
        benchmark::DoNotOptimize(store->Save());
    }
}
BENCHMARK(BM_SaveOneChange);

void BM_GetInt(benchmark::State& state) {
    BenchDir tmp;
    if (tmp.dir.empty()) return state.SkipWithError("no temporary folder");
    auto store = StoreWithKeys(tmp.dir + "/settings.db", 100);
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("key_57"));
}
BENCHMARK(BM_GetInt);

// Start-up cost: open, check and load a store of state.range(0) keys.
void BM_Open(benchmark::State& state) {
    BenchDir tmp;
    if (tmp.dir.empty()) return state.SkipWithError("no temporary folder");
    const std::string path = tmp.dir + "/settings.db";
    // The returned store is dropped at once, before the timed opens.
    StoreWithKeys(path, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SettingsStore::Open(path));
}
BENCHMARK(BM_Open)->Arg(100)->Arg(2000);

}  // namespace
}  // namespace crowdrun
