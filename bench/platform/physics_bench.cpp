// One physics step of a level run: a crowd of small runner colliders, all children of one
// kinematic body packed about 6 units wide, moves along a 600-unit track past 50 obstacle
// triggers and 10 side-by-side gate pairs. Reports the mean and the median step time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace crowdrun {
namespace {

constexpr float kTrackLength = 600;
constexpr float kStep = 0.02f;
constexpr float kSpeed = 17;  // units per second, the crowd's forward speed

// Stands in for the obstacle and gate handlers: something must receive the events.
class Counter : public Behaviour {
    CROWDRUN_COMPONENT(Counter)
    int64_t events = 0;
    void OnTriggerEnter(Collider&) override { ++events; }
    void OnTriggerExit(Collider&) override { ++events; }
};

struct Level {
    explicit Level(int runners) {
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> lane(-2.5f, 2.5f), along(20, kTrackLength - 20);
        for (int i = 0; i < 50; ++i) {
            GameObject* o = GameObject::Create("obstacle");
            o->transform().SetPosition({lane(rng), 0.5f, along(rng)});
            o->AddComponent<BoxCollider>()->isTrigger = true;
            o->AddComponent<Counter>();
        }
        for (int i = 0; i < 10; ++i) {
            GameObject* group = GameObject::Create("gates");
            group->transform().SetPosition({0, 0, along(rng)});
            for (float x : {-1.5f, 1.5f}) {
                GameObject* g = GameObject::Create("gate", &group->transform());
                g->transform().SetLocalPosition({x, 1, 0});
                auto* c = g->AddComponent<BoxCollider>();
                c->size = {3, 2, 0.5f};
                c->isTrigger = true;
                g->AddComponent<Counter>();
            }
        }
        GameObject* root = GameObject::Create("crowd");
        crowd = root->AddComponent<Rigidbody>();
        auto* volume = root->AddComponent<SphereCollider>();
        volume->radius = 3;
        volume->isTrigger = true;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(runners))));
        const float spacing = 6.0f / static_cast<float>(side);
        for (int i = 0; i < runners; ++i) {
            GameObject* man = GameObject::Create("man", &root->transform());
            man->transform().SetLocalPosition({-3 + spacing * static_cast<float>(i % side), 0.5f,
                                               -3 + spacing * static_cast<float>(i / side)});
            man->AddComponent<SphereCollider>()->radius = 0.25f;
        }
        world = &Engine::Current().System<PhysicsWorld>();
    }

    // Forward along the track, then back, so the sorted list only ever sees small moves.
    void Advance() {
        Vec3 p = crowd->position();
        p.z += direction * kSpeed * kStep;
        if (p.z > kTrackLength || p.z < 0) direction = -direction;
        crowd->MovePosition(p);
        world->FixedStep(kStep);
    }

    Rigidbody* crowd = nullptr;
    PhysicsWorld* world = nullptr;
    float direction = 1;
};

void BM_FixedStep(benchmark::State& state) {
    Engine engine;
    Level level(static_cast<int>(state.range(0)));
    for (int i = 0; i < 20; ++i) level.Advance();
    std::vector<double> micros;
    micros.reserve(1 << 16);
    double pairs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        level.Advance();
        auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        pairs += static_cast<double>(level.world->overlapCount());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    }
    // Overlapping pairs per step, on average: the work that scales with the crowd's density.
    if (!micros.empty()) state.counters["pairs_avg"] = pairs / static_cast<double>(micros.size());
}
// About 1.5 passes along the track at 10,000 runners.
BENCHMARK(BM_FixedStep)->Arg(1000)->Arg(10000)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace crowdrun
