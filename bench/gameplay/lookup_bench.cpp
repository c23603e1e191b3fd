// Lookups that must not grow with the crowd: with 1,000 and with 10,000 runners standing (each
// a listener of the event bus, as a runner's skin is), the time of
//   FindObjectOfType       the one camera-like object, as each arriving runner asks for it
//   FindObjectsOfType      the few gates, as the bot's track view asks every frame
//   listener off and on    one runner unregistered and registered again (a runner that
//                          leaves, a new one that joins), cycling through the whole crowd
// Each should take about as long with 10,000 runners as with 1,000.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/global_object.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"

namespace crowdrun {
namespace {

struct BenchRunner : Behaviour, IClientEventListener {
    CROWDRUN_COMPONENT(BenchRunner)
    void OnCreate() override {
        EventManager::Instance().RegisterClientEventListener(ClientEventType::ChangeSkin, this);
    }
    void OnDestroy() override {
        EventManager::Instance().UnRegisterClientEventListener(ClientEventType::ChangeSkin, this);
    }
    void OnClientEventHandler(ClientEventType, const ParamArray&) override {}
};
struct BenchCollider : Component {
    CROWDRUN_COMPONENT(BenchCollider)
};
struct BenchGate : Behaviour {
    CROWDRUN_COMPONENT(BenchGate)
};
struct BenchCamera : Behaviour {
    CROWDRUN_COMPONENT(BenchCamera)
};

// A level: the crowd root with its runners first, then the track's gates and the camera, so
// that a walk over the scene passes every runner before it meets them.
struct Level {
    std::unique_ptr<Engine> owned = std::make_unique<Engine>();
    Engine& engine = *owned;
    std::vector<BenchRunner*> runners;

    explicit Level(int64_t runnerCount) {
        Log::SetConsoleEnabled(false);
        {
            ConstructionScope scope(engine);
            GameObject* crowd = GameObject::Create("Crowd");
            for (int64_t i = 0; i < runnerCount; ++i) {
                GameObject* r = GameObject::Create("Runner", &crowd->transform());
                r->AddComponent<BenchCollider>();
                runners.push_back(r->AddComponent<BenchRunner>());
            }
            GameObject* track = GameObject::Create("Track");
            for (int i = 0; i < 12; ++i)
                GameObject::Create("Gate" + std::to_string(i), &track->transform())
                    ->AddComponent<BenchGate>();
            GameObject::Create("Main Camera")->AddComponent<BenchCamera>();
        }
        engine.RunFrame(1.0f / 60.0f);
    }
    ~Level() {
        owned.reset();  // the runners unregister as they go
        GlobalObjectManager::Release();
        Log::SetConsoleEnabled(true);
    }
};

void BM_FindObjectOfTypeAmongRunners(benchmark::State& state) {
    Level level(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(level.engine.FindObjectOfType<BenchCamera>());
}
BENCHMARK(BM_FindObjectOfTypeAmongRunners)
    ->ArgName("runners")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kNanosecond);

void BM_FindObjectsOfTypeAmongRunners(benchmark::State& state) {
    Level level(state.range(0));
    for (auto _ : state) {
        auto gates = level.engine.FindObjectsOfType<BenchGate>();
        benchmark::DoNotOptimize(gates.data());
    }
}
BENCHMARK(BM_FindObjectsOfTypeAmongRunners)
    ->ArgName("runners")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kNanosecond);

void BM_ListenerOffAndOnAmongRunners(benchmark::State& state) {
    Level level(state.range(0));
    EventManager& bus = EventManager::Instance();
    size_t next = 0;
    for (auto _ : state) {
        BenchRunner* r = level.runners[next];
        next = (next + 1) % level.runners.size();
        bus.UnRegisterClientEventListener(ClientEventType::ChangeSkin, r);
        bus.RegisterClientEventListener(ClientEventType::ChangeSkin, r);
    }
}
BENCHMARK(BM_ListenerOffAndOnAmongRunners)
    ->ArgName("runners")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace crowdrun
