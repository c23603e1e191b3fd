#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/engine.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"

namespace crowdrun {
namespace {

// Objects flying at once, as when a whole crowd turns into coins at the finish.
constexpr int kTweens = 1000;

struct Scene {
    explicit Scene(bool underParent) {
        Transform* parent = nullptr;
        if (underParent) {
            parent = &GameObject::Create("track")->transform();
            parent->SetPosition({0, 0, 100});
            parent->SetRotation(Quat::Euler(0, 30, 0));
        }
        for (int i = 0; i < kTweens; ++i) {
            GameObject* go = GameObject::Create("coin", parent);
            go->transform().SetLocalPosition({static_cast<float>(i % 7), 0, 0});
            // Endless, so every benchmark frame steps all of them.
            DOMove(go->transform(), {0, 30, static_cast<float>(i)}, 0.5f)->SetLoops(-1);
        }
        engine.RunFrame(1.0f / 60);  // gives the frame a delta and the tweens their start
    }
    Engine engine;
};

// The tween stage of one frame.
void TweenStage(benchmark::State& state, bool underParent) {
    Scene scene(underParent);
    TweenSystem& tweens = scene.engine.System<TweenSystem>();
    if (tweens.ActiveCount() != kTweens) return state.SkipWithError("tweens did not start");
    for (auto _ : state) tweens.Update();
    state.SetItemsProcessed(state.iterations() * kTweens);
}

void BM_Tween1000RootPositions(benchmark::State& state) {
    TweenStage(state, false);
}
void BM_Tween1000ChildPositions(benchmark::State& state) {
    TweenStage(state, true);
}

// Making and finishing tweens: a burst of short tweens started in one frame and run out.
void BM_Tween1000StartAndFinish(benchmark::State& state) {
    Engine engine;
    std::vector<Transform*> targets;
    for (int i = 0; i < kTweens; ++i) targets.push_back(&GameObject::Create("coin")->transform());
    for (auto _ : state) {
        for (Transform* t : targets) DOMove(*t, {0, 30, 0}, 0.05f);
        engine.RunFrames(4, 1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}

BENCHMARK(BM_Tween1000RootPositions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tween1000ChildPositions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tween1000StartAndFinish)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace crowdrun
