// The crowd formation's pass over the crowd, alone: one frame's easing of every runner toward
// its packed place, at crowd sizes up to 10,000. It should grow linearly with the crowd.
#include <benchmark/benchmark.h>

#include <string>

#include "gameplay/crowd_formation.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/player_increas_dec.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/platform_components.h"
#include "platform/scene/prefab.h"

namespace crowdrun {
namespace {

void BM_CrowdFormationFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    RegisterPlatformComponents();
    RegisterGameplayComponents();
    Engine engine;
    std::string error;
    auto runner = Prefab::FromJson(R"({"name": "Runner", "tag": "man"})", "bench_runner", error);
    CrowdFormation* formation = nullptr;
    Player_increas_dec* crowd = nullptr;
    {
        ConstructionScope scope(engine);
        GameObject* root = GameObject::Create("Crowd");
        GameObject::Create("Leader", &root->transform());
        crowd = root->AddComponent<Player_increas_dec>();
        crowd->man = runner->Root();
        formation = root->AddComponent<CrowdFormation>();
    }
    for (int64_t i = 1; i < state.range(0); ++i) crowd->AddPeople();
    engine.RunFrame(1.0f / 60.0f);
    for (auto _ : state) {
        formation->OnLateUpdate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_CrowdFormationFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace crowdrun
