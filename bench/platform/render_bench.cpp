/*
 * Measures what a crowd of skinned runners costs the renderer, first for building the render frame
 * alone and then for a whole engine frame. CrowdScene sets up the engine, camera, light and
 * runners in its constructor, and both benchmarks take the crowd size from their argument. The
 * scene is built before the timed loop, so only the repeated frame work is measured.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/render/render_components.h"

namespace crowdrun {
namespace {

// A level's crowd: `count` skinned runners under one root in seven skins, a camera and a
// sun, as the game builds them.
struct CrowdScene {
    explicit CrowdScene(int count) {
        Log::SetConsoleEnabled(false);
        RegisterRenderComponents();
        render = &engine.System<RenderSystem>();
        auto* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
        cam->gameObject().SetTag("MainCamera");
        cam->transform().SetPosition({0, 12, -14});
        cam->transform().SetEulerAngles({35, 0, 0});
        GameObject::Create("sun")->AddComponent<Light>()->transform().SetEulerAngles({50, -30, 0});
        AssetRef<Mesh> mesh = AssetRef<Mesh>::Load("runner");
        std::vector<AssetRef<Material>> skins;
        for (int i = 0; i < 7; ++i)
            skins.emplace_back(std::make_shared<Material>(Color{i / 7.0f, 0.6f, 0.3f, 1}));
        auto* root = GameObject::Create("crowd");
        root->transform().SetPosition({0, 0, 40});
        for (int i = 0; i < count; ++i) {
            auto* man = GameObject::Create("man", &root->transform());
            man->SetTag("man");
            // Rows of 100 runners, 0.3 apart both ways: runner 250 is in column 50 of row 2, at x
            // = 50 * 0.3 - 15 = 0 and z = 0.6.
            man->transform().SetLocalPosition(
                {static_cast<float>(i % 100) * 0.3f - 15, 0, static_cast<float>(i / 100) * 0.3f});
            auto* r = man->AddComponent<SkinnedMeshRenderer>();
            r->mesh = mesh;
            r->SetMaterials({skins[i % 7]});
        }
        Log::SetConsoleEnabled(true);
    }
    // Members are initialised before the constructor body runs, so the engine exists by the time
    // the objects are created.
    Engine engine;
    RenderSystem* render = nullptr;
};

void BM_BuildFrame(benchmark::State& state) {
    CrowdScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const RenderFrame& f = scene.render->BuildFrame();
        benchmark::DoNotOptimize(f.items.data());
    }
    const RenderFrame& f = scene.render->lastFrame();
    state.counters["items"] = static_cast<double>(f.items.size());
    state.counters["batches"] = static_cast<double>(f.batches.size());
}
BENCHMARK(BM_BuildFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole frame of the crowd with nothing else running: animation, build, null backend.
void BM_FrameWithCrowd(benchmark::State& state) {
    CrowdScene scene(static_cast<int>(state.range(0)));
    // The scene's constructor switches console logging back on, so it is switched off again for
    // the timed frames.
    Log::SetConsoleEnabled(false);
    for (auto _ : state) scene.engine.RunFrame(1.0f / 60.0f);
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_FrameWithCrowd)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace crowdrun
