// Engine core costs: object churn, Instantiate, the per-frame call, memory per runner.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "platform/engine/engine.h"
#include "platform/log/log.h"

namespace crowdrun {
namespace {

// The five Comp types hold different kinds of field: a number, a count with an object reference, a
// vector with a flag, a string and a colour. The benchmarks combine them into objects of mixed
// content.
struct CompA : Behaviour {
    CROWDRUN_COMPONENT(CompA)
    float speed = 1;
    void Fields(FieldVisitor& v) override { v("speed", speed); }
};
struct CompB : Behaviour {
    CROWDRUN_COMPONENT(CompB)
    int32_t hits = 0;
    Ref<GameObject> target;
    void Fields(FieldVisitor& v) override {
        v("hits", hits);
        v("target", target);
    }
};
struct CompC : Component {
    CROWDRUN_COMPONENT(CompC)
    Vec3 size{1, 1, 1};
    bool trigger = false;
    void Fields(FieldVisitor& v) override {
        v("size", size);
        v("trigger", trigger);
    }
};
struct CompD : Component {
    CROWDRUN_COMPONENT(CompD)
    std::string material = "skin0";
    void Fields(FieldVisitor& v) override { v("material", material); }
};
struct CompE : Behaviour {
    CROWDRUN_COMPONENT(CompE)
    Color tint;
    void Fields(FieldVisitor& v) override { v("tint", tint); }
};
// OnUpdate is overridden so that a frame has a call to make, and its empty body leaves the
// engine's own cost as what is measured.
struct Empty : Behaviour {
    CROWDRUN_COMPONENT(Empty)
    void OnUpdate() override {}
};

void BM_CreateDestroy10kObjectsWithThreeComponents(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    std::vector<GameObject*> objs(10000);
    for (auto _ : state) {
        for (auto& o : objs) {
            o = GameObject::Create("runner");
            o->AddComponent<CompA>();
            o->AddComponent<CompB>();
            o->AddComponent<CompC>();
        }
        for (auto* o : objs) Destroy(o);
        // The Destroy calls and this frame stay inside the timed loop, so any clean-up the engine
        // leaves to the frame counts as part of the churn.
        engine.RunFrame(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CreateDestroy10kObjectsWithThreeComponents)->Unit(benchmark::kMillisecond);

void BM_InstantiateFiveComponentTemplate(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    auto* tmpl = GameObject::Create("man");
    tmpl->AddComponent<CompA>();
    // The target is the template itself, so each copy starts from a component that holds an object
    // reference and not just plain values.
    tmpl->AddComponent<CompB>()->target = tmpl;
    tmpl->AddComponent<CompC>();
    tmpl->AddComponent<CompD>();
    tmpl->AddComponent<CompE>();
    tmpl->SetActive(false);
    auto* root = GameObject::Create("crowd");
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the last round's 5,000 copies off the clock; the first round finds none. The loop
        // walks a copy of the child list because destroying a child changes the list itself. The
        // template is not under this root, so it stays for the next round.
        for (Transform* t : std::vector<Transform*>(root->transform().children()))
            engine.DestroyImmediate(&t->gameObject());
        state.ResumeTiming();
        for (int i = 0; i < 5000; ++i)
            Instantiate(*tmpl, Vec3{0, 0, float(i)}, Quat::Identity(), &root->transform());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
    // The rate is objects per second and kInvert turns it into seconds per object: 5,000 objects
    // in 2 ms give 2.5 million per second, inverted 4e-7 s, which is 400 ns.
    state.counters["ns_per_object"] = benchmark::Counter(
        static_cast<double>(state.iterations() * 5000),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_InstantiateFiveComponentTemplate)->Unit(benchmark::kMillisecond);

void BM_Frame10kEmptyBehaviours(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    for (int i = 0; i < 10000; ++i) GameObject::Create("b")->AddComponent<Empty>();
    // One frame before the timing keeps first-frame work on the new behaviours out of the
    // measurement.
    engine.RunFrame(0.016f);
    for (auto _ : state) engine.RunFrame(0.016f);
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 10000,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Frame10kEmptyBehaviours)->Unit(benchmark::kMicrosecond);

// Heap bytes per runner-like object: transform (built in), renderer-, collider-like
// components and one behaviour, with a weak reference taken to it.
void BM_MemoryPerRunnerObject(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    for (auto _ : state) {
        Engine engine;
        auto* root = GameObject::Create("crowd");
        engine.RunFrame(0.016f);
        std::vector<Ref<GameObject>> refs;
        // Room is reserved before the first reading, so the vector's own buffer is not counted
        // against the runners.
        refs.reserve(10000);
        size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 10000; ++i) {
            auto* o = GameObject::Create("man", &root->transform());
            o->SetTag("man");
            o->AddComponent<CompD>();  // renderer-like
            o->AddComponent<CompC>();  // collider-like
            o->AddComponent<CompA>();  // behaviour
            refs.emplace_back(o);
        }
        // The frame comes before the second reading so that what the engine allocates while
        // running the new objects is included.
        engine.RunFrame(0.016f);
        size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_runner"] = static_cast<double>(after - before) / 10000.0;
    }
}
BENCHMARK(BM_MemoryPerRunnerObject)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crowdrun
