// The run's effects at 1,000 runners: a frame of the crowd without any effect piece, with every
// piece idle, and while sparks, knock-out pops, confetti and floating numbers fly. "allocs" is
// the heap allocations of a whole frame once the pools are full, the engine's own included
// (compare with the frame without effects: the pieces add none of their own); "batches" shows
// that all the pieces of one template draw as one batch whatever their tints.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "gameplay/effects/floating_label.h"
#include "gameplay/effects/particle_burst.h"
#include "gameplay/gameplay_components.h"
#include "platform/log/log.h"
#include "platform/platform_components.h"
#include "platform/render/render_components.h"
#include "platform/render/render_system.h"
#include "platform/scene/prefab.h"
#include "platform/ui/text_mesh.h"

namespace {
std::atomic<long> g_allocs{0};
}  // namespace

// Every allocation of the process is counted here; the replaced pair is malloc and free, which
// GCC cannot see through when it inlines a delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace crowdrun {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct EffectsScene {
    EffectsScene() {
        Log::SetConsoleEnabled(false);
        RegisterPlatformComponents();
        RegisterGameplayComponents();
        render = &engine.System<RenderSystem>();
        AssetRegistry::Add(Material::kAssetKind, "bench_spark",
                           std::make_shared<Material>(Color::White(), MaterialShader::Unlit));
        std::string error;
        spark = Prefab::FromJson(R"({"name": "Spark", "components": [
            {"type": "MeshFilter", "fields": {"mesh": "box"}},
            {"type": "MeshRenderer", "fields": {"materials": ["bench_spark"]}}]})",
                                 "bench_spark", error);
        label = Prefab::FromJson(R"({"name": "Label", "components": [{"type": "TextMesh"}]})",
                                 "bench_label", error);
        ConstructionScope scope(engine);
        auto* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
        cam->gameObject().SetTag("MainCamera");
        cam->transform().SetPosition({0, 9, -12});
        AssetRef<Mesh> mesh = AssetRef<Mesh>::Load("runner");
        std::vector<AssetRef<Material>> skins;
        for (int i = 0; i < 7; ++i)
            skins.emplace_back(std::make_shared<Material>(Color{i / 7.0f, 0.6f, 0.3f, 1}));
        crowd = GameObject::Create("crowd");
        for (int i = 0; i < 1000; ++i) {
            auto* man = GameObject::Create("man", &crowd->transform());
            man->transform().SetLocalPosition({static_cast<float>(i % 40) * 0.15f - 3, 0,
                                               static_cast<float>(i / 40) * 0.24f - 3});
            auto* r = man->AddComponent<SkinnedMeshRenderer>();
            r->mesh = mesh;
            r->SetMaterials({skins[i % 7]});
        }
        auto burst = [&](const char* name, int pool, float life) {
            auto* b = GameObject::Create(name)->AddComponent<ParticleBurst>();
            b->particle = spark->Root();
            b->poolSize = pool;
            b->lifetime = life;
            b->colors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
            return b;
        };
        gate = burst("GateBurst", 48, 0.6f);
        knockout = burst("KnockoutBurst", 100, 0.45f);
        confetti = burst("Confetti", 140, 2.6f);
        labels = GameObject::Create("Labels")->AddComponent<FloatingLabel>();
        labels->label = label->Root();
        labels->poolSize = 4;
    }
    ~EffectsScene() { Log::SetConsoleEnabled(true); }

    // One frame as a drawing front end sees it: the frame, then its draw list.
    void Frame() {
        engine.RunFrame(kFrame);
        benchmark::DoNotOptimize(render->BuildFrame().items.data());
    }
    void Throw(int frame) {
        if (frame % 20 == 0) gate->Emit(Vec3{0, 1.5f, 5}, 26, Color{0.2f, 0.9f, 0.4f, 1});
        if (frame % 20 == 0) labels->Show(&crowd->transform(), "+12", Color{0.2f, 0.9f, 0.4f, 1});
        if (frame % 2 == 0) knockout->Emit(Vec3{static_cast<float>(frame % 7) - 3, 0.5f, 2}, 7);
        if (frame % 60 == 0) confetti->Emit(Vec3{0, 7, 11}, 140);
    }

    Engine engine;
    RenderSystem* render = nullptr;
    std::shared_ptr<Prefab> spark, label;
    GameObject* crowd = nullptr;
    ParticleBurst *gate = nullptr, *knockout = nullptr, *confetti = nullptr;
    FloatingLabel* labels = nullptr;
};

void Run(benchmark::State& state, bool throwing) {
    EffectsScene scene;
    for (int i = 0; i < 60; ++i) scene.Frame();  // the pools fill
    int frame = 0;
    // Warm every path once, so what is measured is the steady state.
    for (; frame < 120; ++frame) {
        if (throwing) scene.Throw(frame);
        scene.Frame();
    }
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // A label takes its new text at a gate (not every frame): counted apart.
        if (throwing) scene.Throw(frame++);
        const long thrown = g_allocs.load(std::memory_order_relaxed);
        scene.Frame();
        allocs += g_allocs.load(std::memory_order_relaxed) - thrown;
        ++frames;
    }
    const RenderFrame& f = scene.render->lastFrame();
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["batches"] = static_cast<double>(f.batches.size());
    state.counters["items"] = static_cast<double>(f.items.size());
    state.counters["pieces"] =
        scene.gate->activeCount() + scene.knockout->activeCount() + scene.confetti->activeCount();
}

// What a frame of the crowd costs and allocates with no effect piece at all, for comparison.
void BM_CrowdFrameNoEffects(benchmark::State& state) {
    EffectsScene scene;
    for (ParticleBurst* b : {scene.gate, scene.knockout, scene.confetti})
        scene.engine.DestroyImmediate(&b->gameObject());
    scene.engine.DestroyImmediate(&scene.labels->gameObject());
    for (int i = 0; i < 120; ++i) scene.Frame();
    long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = g_allocs.load(std::memory_order_relaxed);
        scene.Frame();
        allocs += g_allocs.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["batches"] = static_cast<double>(scene.render->lastFrame().batches.size());
}
BENCHMARK(BM_CrowdFrameNoEffects)->Unit(benchmark::kMicrosecond);

void BM_CrowdFrameEffectsIdle(benchmark::State& state) {
    Run(state, false);
}
void BM_CrowdFrameEffectsFlying(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_CrowdFrameEffectsIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdFrameEffectsFlying)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace crowdrun
