// Bilinear resampling of a 512 x 512 texture to a 1080 x 1920 screen with 1, 2, 4 and 8
// threads, timed on the wall clock (the threads' work is not the calling thread's CPU time).
// Compare the times against threads:1 for the speedup; past the machine's core count the
// extra threads only share the same cores. Each scaling allocates one 33 MB result buffer
// and its threads write it, each the blocks it claims.
//
// BM_BilinearToScreen: the allocator hands back the memory of the last result, whose pages
// the process already holds, as it does for every scaling after the first of a run.
// BM_BilinearToScreenFreshPages: the freed result goes back to the system before each
// scaling, so every page of the new one is first touched (and faulted in) by the threads,
// as in the first scaling of a run.
#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <memory>
#include <thread>

#include "platform/log/log.h"
#include "sdk/texture_scale.h"

namespace crowdrun {
namespace {

Texture2D Source() {
    Texture2D tex(512, 512);
    std::vector<Color> px(512 * 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            px[size_t(y) * 512 + x] = Color(float(x) / 511.0f, float(y) / 511.0f, 0.5f, 1.0f);
    tex.SetPixels(std::move(px));
    return tex;
}

void ScaleToScreen(benchmark::State& state, bool freshPages) {
    const int threads = static_cast<int>(state.range(0));
    const Texture2D source = Source();
    std::unique_ptr<Texture2D> tex;
    for (auto _ : state) {
        state.PauseTiming();
        tex.reset();  // the last result goes outside the timed part
#if defined(__GLIBC__)
        if (freshPages) malloc_trim(0);
#else
        if (freshPages) state.SkipWithError("needs glibc's malloc_trim");
#endif
        tex = std::make_unique<Texture2D>(512, 512);
        tex->SetPixels(source.pixels());
        state.ResumeTiming();
        TextureScale::ThreadedScale(*tex, 1080, 1920, true, threads);
        benchmark::DoNotOptimize(tex->pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * 1080 * 1920);
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

void BM_BilinearToScreen(benchmark::State& state) {
    ScaleToScreen(state, false);
}
void BM_BilinearToScreenFreshPages(benchmark::State& state) {
    ScaleToScreen(state, true);
}

// 1, 2, 4 and 8 threads, on the wall clock.
void ThreadCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_BilinearToScreen)->Apply(ThreadCounts);
BENCHMARK(BM_BilinearToScreenFreshPages)->Apply(ThreadCounts);

}  // namespace
}  // namespace crowdrun
