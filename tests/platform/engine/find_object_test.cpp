// FindObjectOfType goes through the component index; it must return exactly what a walk
// over the loaded scenes returns, in every arrangement that decides the walk's answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"

namespace crowdrun {
namespace {

struct Target : Behaviour {
    CROWDRUN_COMPONENT(Target)
    std::string label;
    void Fields(FieldVisitor& v) override { v("label", label); }
};
// A type derived from the one looked up counts, as GetComponent's cast does.
struct DerivedTarget : Target {
    CROWDRUN_COMPONENT(DerivedTarget)
};
struct Other : Behaviour {
    CROWDRUN_COMPONENT(Other)
};
// Looks the target up from its own OnCreate.
struct Probe : Behaviour {
    CROWDRUN_COMPONENT(Probe)
    Target* seen = nullptr;
    void OnCreate() override { seen = FindObjectOfType<Target>(); }
};

// The walk the lookup replaces: depth-first, the active scene then the persistent one.
template <class T>
T* WalkFind(const Engine& engine, bool includeInactive) {
    T* found = nullptr;
    engine.ForEachObject(
        [&](GameObject& o) {
            if (!found) found = o.GetComponent<T>();
        },
        includeInactive);
    return found;
}

GameObject* WithTarget(const std::string& label, Transform* parent = nullptr,
                       bool derived = false) {
    GameObject* o = GameObject::Create(label, parent);
    Target* t = derived ? o->AddComponent<DerivedTarget>() : o->AddComponent<Target>();
    t->label = label;
    return o;
}

std::string LabelOf(Target* t) {
    return t ? t->label : "none";
}

struct Arrangement {
    const char* what;
    std::function<void(Engine&)> build;
};

TEST(FindObjectOfType, AgreesWithTheSceneWalk) {
    const std::vector<Arrangement> cases = {
        {"none anywhere", [](Engine&) { GameObject::Create("empty")->AddComponent<Other>(); }},
        {"one", [](Engine&) { WithTarget("only"); }},
        {"later root, earlier child: the root order decides",
         [](Engine&) {
             GameObject* a = GameObject::Create("a");
             GameObject::Create("b");
             WithTarget("late-root");
             WithTarget("deep", &GameObject::Create("c", &a->transform())->transform());
         }},
        {"parent before its children, first child before the second",
         [](Engine&) {
             GameObject* root = WithTarget("parent");
             WithTarget("child0", &root->transform());
             WithTarget("child1", &root->transform());
         }},
        {"second child's subtree after the first child's",
         [](Engine&) {
             GameObject* root = GameObject::Create("root");
             GameObject* first = GameObject::Create("first", &root->transform());
             GameObject* second = GameObject::Create("second", &root->transform());
             WithTarget("under-second", &second->transform());
             WithTarget("under-first", &GameObject::Create("x", &first->transform())->transform());
         }},
        {"two on one object: the first in component order, derived first",
         [](Engine&) {
             GameObject* o = GameObject::Create("both");
             o->AddComponent<Other>();
             o->AddComponent<DerivedTarget>()->label = "derived-first";
             o->AddComponent<Target>()->label = "plain-second";
         }},
        {"inactive parent hides its subtree unless asked",
         [](Engine&) {
             GameObject* hidden = GameObject::Create("hidden");
             WithTarget("under-hidden", &hidden->transform());
             hidden->SetActive(false);
             WithTarget("visible");
         }},
        {"the persistent scene after the active one",
         [](Engine& e) {
             GameObject* kept = WithTarget("persistent");
             e.MarkPersistent(*kept);
             WithTarget("active");
         }},
        {"being destroyed is not found; a sibling is",
         [](Engine&) {
             GameObject* gone = WithTarget("gone");
             WithTarget("stays");
             Destroy(gone);
         }},
        {"a component destroyed alone is still found until the frame ends",
         [](Engine&) {
             GameObject* o = WithTarget("component-going");
             Destroy(o->GetComponent<Target>());
             WithTarget("after");
         }},
    };
    for (const Arrangement& a : cases) {
        SCOPED_TRACE(a.what);
        Engine engine;
        a.build(engine);
        for (bool inactive : {false, true}) {
            EXPECT_EQ(LabelOf(engine.FindObjectOfType<Target>(inactive)),
                      LabelOf(WalkFind<Target>(engine, inactive)))
                << "includeInactive " << inactive;
        }
        EXPECT_EQ(engine.FindObjectOfType<DerivedTarget>(), WalkFind<DerivedTarget>(engine, false));
        engine.RunFrame(0.02f);  // the destruction stage: the index forgets what went
        for (bool inactive : {false, true})
            EXPECT_EQ(LabelOf(engine.FindObjectOfType<Target>(inactive)),
                      LabelOf(WalkFind<Target>(engine, inactive)))
                << "after a frame, includeInactive " << inactive;
    }
}

TEST(FindObjectOfType, AnInactiveTemplateAndItsLiveCopy) {
    Engine engine;
    GameObject* tmpl = WithTarget("template");
    tmpl->SetActive(false);
    EXPECT_EQ(engine.FindObjectOfType<Target>(), nullptr);
    EXPECT_EQ(LabelOf(engine.FindObjectOfType<Target>(true)), "template");

    // A copy coming to life finds itself, not the inactive template.
    tmpl->AddComponent<Probe>();
    GameObject* copy = Instantiate(*tmpl);
    EXPECT_EQ(engine.FindObjectOfType<Target>(), nullptr);
    copy->SetActive(true);
    EXPECT_EQ(copy->GetComponent<Probe>()->seen, copy->GetComponent<Target>());
    EXPECT_EQ(LabelOf(engine.FindObjectOfType<Target>()), "template");  // the label was copied
    EXPECT_EQ(engine.FindObjectOfType<Target>(true), WalkFind<Target>(engine, true));
}

TEST(FindObjectOfType, ManyCandidatesFallBackToTheWalk) {
    Engine engine;
    GameObject* crowd = GameObject::Create("crowd");
    for (int i = 0; i < 200; ++i) WithTarget("runner" + std::to_string(i), &crowd->transform());
    crowd->transform().GetChild(0)->gameObject().SetActive(false);
    EXPECT_EQ(LabelOf(engine.FindObjectOfType<Target>()), "runner1");
    EXPECT_EQ(LabelOf(engine.FindObjectOfType<Target>(true)), "runner0");
}

}  // namespace
}  // namespace crowdrun
