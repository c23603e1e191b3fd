// Bilinear resampling of a 512 x 512 texture to a 1080 x 1920 screen with 1, 2, 4 and 8
// threads. Compare the times against threads:1 for the speedup; past the machine's core count
// the extra threads only add their start-up cost. Each scaling allocates one fresh 33 MB
// result buffer; the workers are the first to touch it, each its own rows.
#include <benchmark/benchmark.h>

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

void BM_BilinearToScreen(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const Texture2D source = Source();
    std::unique_ptr<Texture2D> tex;
    for (auto _ : state) {
        state.PauseTiming();
        tex.reset();  // the last result goes outside the timed part
        tex = std::make_unique<Texture2D>(512, 512);
        tex->SetPixels(source.pixels());
        state.ResumeTiming();
        TextureScale::ThreadedScale(*tex, 1080, 1920, true, threads);
        benchmark::DoNotOptimize(tex->pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * 1080 * 1920);
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}
BENCHMARK(BM_BilinearToScreen)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace crowdrun
