// FindObjectOfType and FindObjectsOfType go through the component index; they must return
// exactly what a walk over the loaded scenes returns (the same objects in the same order), in
// every arrangement that decides the walk's answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/prefab.h"

namespace crowdrun {
namespace {

// The label tells targets apart in messages. It is listed in Fields so that prefab JSON can set it
// and a copy made by Instantiate carries it.
struct Target : Behaviour {
    CROWDRUN_COMPONENT(Target)
    std::string label;
    void Fields(FieldVisitor& v) override { v("label", label); }
};
// A type derived from the one looked up counts, as GetComponent's cast does.
struct DerivedTarget : Target {
    CROWDRUN_COMPONENT(DerivedTarget)
};
// Gives objects a component that no lookup here asks for, and takes up places in the component
// order ahead of or between targets.
struct Other : Behaviour {
    CROWDRUN_COMPONENT(Other)
};
// Looks the target up from its own OnCreate.
struct Probe : Behaviour {
    CROWDRUN_COMPONENT(Probe)
    Target* seen = nullptr;
    // The result is kept as it stood at that moment. On an inactive object the hook waits for
    // activation, so seen stays null until then.
    void OnCreate() override { seen = FindObjectOfType<Target>(); }
};

// The walk the lookup replaces: depth-first, the active scene then the persistent one.
template <class T>
T* WalkFind(const Engine& engine, bool includeInactive) {
    T* found = nullptr;
    engine.ForEachObject(
        [&](GameObject& o) {
            // The walk goes on after a hit, so the test on found is what keeps the first match
            // from being overwritten by later ones.
            if (!found) found = o.GetComponent<T>();
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> WalkFindAll(const Engine& engine, bool includeInactive) {
    std::vector<T*> found;
    engine.ForEachObject(
        [&](GameObject& o) {
            // One object may hold several matches. They go in by component order, which makes the
            // whole list ordered by object first and by component second.
            for (T* t : o.GetComponents<T>()) found.push_back(t);
        },
        includeInactive);
    return found;
}

// The label doubles as the object's name. It is set only after AddComponent returns, so a lookup
// made from a hook during that call would still see an empty label.
GameObject* WithTarget(const std::string& label, Transform* parent = nullptr,
                       bool derived = false) {
    GameObject* o = GameObject::Create(label, parent);
    Target* t = derived ? o->AddComponent<DerivedTarget>() : o->AddComponent<Target>();
    t->label = label;
    return o;
}

std::string LabelOf(Target* t) {
    // A lookup that finds nothing gets a printable value, so two empty results compare equal and a
    // mismatch reads clearly.
    return t ? t->label : "none";
}

template <class T>
std::string Labels(const std::vector<T*>& targets) {
    std::string out;
    // The separator goes in only once there is text before it: labels a and b give "a b", and an
    // empty list gives an empty string.
    for (T* t : targets) out += (out.empty() ? "" : " ") + LabelOf(t);
    return out;
}

// Both lookups against the walk, for the type and for a type derived from it, with and
// without inactive objects.
void ExpectBothLookupsAgree(const Engine& engine) {
    // Both settings are needed because an inactive object ahead of an active one changes which
    // target comes first.
    for (bool inactive : {false, true}) {
        SCOPED_TRACE(inactive ? "includeInactive" : "active only");
        EXPECT_EQ(LabelOf(engine.FindObjectOfType<Target>(inactive)),
                  LabelOf(WalkFind<Target>(engine, inactive)));
        EXPECT_EQ(engine.FindObjectOfType<DerivedTarget>(inactive),
                  WalkFind<DerivedTarget>(engine, inactive));
        // Compared as objects (the same pointers in the same order), shown as labels.
        const std::vector<Target*> all = engine.FindObjectsOfType<Target>(inactive);
        const std::vector<Target*> walked = WalkFindAll<Target>(engine, inactive);
        EXPECT_EQ(all, walked) << Labels(all) << "\n  walk: " << Labels(walked);
        EXPECT_EQ(engine.FindObjectsOfType<DerivedTarget>(inactive),
                  WalkFindAll<DerivedTarget>(engine, inactive));
    }
}

// One scene layout. The what text names it in failure traces, and build fills an engine that must
// already exist, since GameObject::Create is not handed one.
struct Arrangement {
    const char* what;
    std::function<void(Engine&)> build;
};

std::vector<Arrangement> Arrangements() {
    return {
        {"none anywhere", [](Engine&) { GameObject::Create("empty")->AddComponent<Other>(); }},
        {"one", [](Engine&) { WithTarget("only"); }},
        {"later root, earlier child: the root order decides",
         [](Engine&) {
             // The target late-root is made before deep, yet deep lies under a, the first root.
             // The walk therefore reaches deep first, and an answer taken in creation order would
             // be wrong.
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
             // The targets are made in the reverse of walk order: under-second exists first, but
             // under-first lies in the earlier branch and has to lead the list.
             GameObject* root = GameObject::Create("root");
             GameObject* first = GameObject::Create("first", &root->transform());
             GameObject* second = GameObject::Create("second", &root->transform());
             WithTarget("under-second", &second->transform());
             WithTarget("under-first", &GameObject::Create("x", &first->transform())->transform());
         }},
        {"two on one object: the first in component order, derived first",
         [](Engine&) {
             // Other takes the first component place, so the match is not simply the object's
             // first component. A lookup for Target gives derived-first, because the derived type
             // counts and stands before the plain one.
             GameObject* o = GameObject::Create("both");
             o->AddComponent<Other>();
             o->AddComponent<DerivedTarget>()->label = "derived-first";
             o->AddComponent<Target>()->label = "plain-second";
         }},
        {"inactive parent hides its subtree unless asked",
         [](Engine&) {
             // The object under-hidden is active itself; only its parent is off. The active-only
             // lookup gives visible, while including inactive objects gives under-hidden first.
             GameObject* hidden = GameObject::Create("hidden");
             WithTarget("under-hidden", &hidden->transform());
             hidden->SetActive(false);
             WithTarget("visible");
         }},
        {"the persistent scene after the active one",
         [](Engine& e) {
             // The persistent target is both created first and a root, so only the order of the
             // scenes puts active ahead of it.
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
             // Destroy is given the component here and not its object, so the object itself lives
             // on. The first comparison runs before the frame has removed the component and the
             // second one after.
             GameObject* o = WithTarget("component-going");
             Destroy(o->GetComponent<Target>());
             WithTarget("after");
         }},
        {"a mixed tree over both scenes",
         [](Engine& e) {
             // Once the frame has freed the a2-going branch, the active-only order is a, a0-first,
             // a0-derived, a0-third, a3, b0, b1, b2, kept, kept-child. Including inactive objects
             // puts a1-off and under-off between a0-third and a3.
             GameObject* kept = WithTarget("kept");
             WithTarget("kept-child", &kept->transform(), true);
             e.MarkPersistent(*kept);
             GameObject* a = WithTarget("a");
             GameObject* a0 = GameObject::Create("a0", &a->transform());
             a0->AddComponent<Other>();
             a0->AddComponent<Target>()->label = "a0-first";
             a0->AddComponent<Other>();
             a0->AddComponent<DerivedTarget>()->label = "a0-derived";
             a0->AddComponent<Target>()->label = "a0-third";
             GameObject* off = WithTarget("a1-off", &a->transform());
             // This target sits two levels below the object that is switched off, so its activity
             // depends on an ancestor beyond its direct parent.
             WithTarget("under-off", &GameObject::Create("mid", &off->transform())->transform(),
                        true);
             off->SetActive(false);
             GameObject* going = WithTarget("a2-going", &a->transform());
             WithTarget("under-going", &going->transform());
             Destroy(going);
             WithTarget("a3", &a->transform(), true);
             GameObject::Create("plain")->AddComponent<Other>();
             // The three parents share the name deep, so only the labels b0 to b2 tell these
             // targets apart.
             GameObject* b = GameObject::Create("b");
             for (int i = 0; i < 3; ++i)
                 WithTarget("b" + std::to_string(i),
                            &GameObject::Create("deep", &b->transform())->transform());
         }},
        {"moved: a new parent and a new sibling place decide",
         [](Engine&) {
             // Creation order and walk order part here. After the moves the walk gives first-root,
             // last-of-first, moved, second-root, second-child, although last-of-first was created
             // last.
             GameObject* first = WithTarget("first-root");
             GameObject* second = WithTarget("second-root");
             GameObject* moved = WithTarget("moved");
             moved->transform().SetParent(&first->transform());
             WithTarget("second-child", &second->transform());
             GameObject* last = WithTarget("last-of-first", &first->transform());
             last->transform().SetAsFirstSibling();
         }},
        {"many roots with targets, among roots without",
         [](Engine& e) {
             // The remainders overlap on purpose of coverage: root16 is both inactive and
             // persistent, while number 27 becomes persistent without holding a target. Roots 5,
             // 16 and 38 leave their places among the others and are walked after the active
             // scene.
             for (int i = 0; i < 40; ++i) {
                 GameObject* r = i % 3 == 0 ? GameObject::Create("empty" + std::to_string(i))
                                            : WithTarget("root" + std::to_string(i));
                 if (i % 7 == 2) r->SetActive(false);
                 if (i % 11 == 5) e.MarkPersistent(*r);
             }
         }},
        {"more candidates than the indexed limit",
         [](Engine&) {
             GameObject* crowd = GameObject::Create("crowd");
             // Three times the limit keeps the count of candidates above it even after one of them
             // is destroyed, so the second comparison, after the frame, is still over the limit.
             for (size_t i = 0; i < Engine::kIndexedLookupLimit * 3; ++i)
                 WithTarget("runner" + std::to_string(i), &crowd->transform(), i % 7 == 3);
             // With child 0 inactive and child 1 being destroyed, the first active answer is
             // runner2, while runner0 leads when inactive objects count.
             crowd->transform().GetChild(0)->gameObject().SetActive(false);
             Destroy(&crowd->transform().GetChild(1)->gameObject());
             WithTarget("after-crowd");
         }},
    };
}

TEST(FindObjectOfType, AgreesWithTheSceneWalk) {
    for (const Arrangement& a : Arrangements()) {
        SCOPED_TRACE(a.what);
        // Each arrangement gets its own engine, which goes away at the end of the pass, so no
        // objects carry over into the next layout.
        Engine engine;
        a.build(engine);
        ExpectBothLookupsAgree(engine);
        // Comparing on both sides of this call covers objects while their destruction is pending
        // and again once they are gone.
        engine.RunFrame(0.02f);  // the destruction stage: the index forgets what went
        SCOPED_TRACE("after a frame");
        ExpectBothLookupsAgree(engine);
    }
}

// Looks every target up from its own OnCreate, and walks for them at the same moment.
struct ListProbe : Behaviour {
    CROWDRUN_COMPONENT(ListProbe)
    std::vector<Target*> seen, walked;
    void OnCreate() override {
        // Both lists are taken inside the same hook, because the state it sees, with the copy only
        // just coming to life, cannot be rebuilt after Instantiate returns.
        seen = Engine::Current().FindObjectsOfType<Target>(true);
        walked = WalkFindAll<Target>(Engine::Current(), true);
    }
};

TEST(FindObjectsOfType, ObjectsBeingBuiltAndPrefabTemplatesAreLeftOut) {
    // The JSON below names its component types as strings, so both types are registered before it
    // is parsed.
    ComponentRegistry::Register<Target>();
    ComponentRegistry::Register<ListProbe>();
    Engine engine;
    WithTarget("standing");
    std::string error;
    auto prefab = Prefab::FromJson(R"({"name": "Tmpl", "components": [
        {"type": "Target", "fields": {"label": "copy"}}, {"type": "ListProbe"}],
        "children": [{"name": "Kid", "components": [
            {"type": "Target", "fields": {"label": "copy-kid"}}]}]})",
                                   "find_object_test", error);
    ASSERT_TRUE(prefab) << error;
    ASSERT_NE(prefab->Root(), nullptr);
    // The template is indexed but lies in no scene.
    EXPECT_EQ(Labels(engine.FindObjectsOfType<Target>(true)), "standing");
    {
        // While this scope is open, a new object is left out of both the lookup and the walk.
        // Closing the scope brings it in, which the check after the block confirms.
        ConstructionScope building(engine);
        WithTarget("being-built");
        EXPECT_EQ(Labels(engine.FindObjectsOfType<Target>(true)), "standing");
        ExpectBothLookupsAgree(engine);
    }
    EXPECT_EQ(Labels(engine.FindObjectsOfType<Target>(true)), "standing being-built");

    // A copy coming to life sees itself and its child, as the walk does.
    GameObject* copy = prefab->Instantiate();
    ASSERT_NE(copy, nullptr);
    const ListProbe* probe = copy->GetComponent<ListProbe>();
    // The list shows that the child and the fields from the JSON are in place before the root's
    // OnCreate runs: copy-kid is already found, and both labels are already set.
    EXPECT_EQ(Labels(probe->seen), "standing being-built copy copy-kid");
    EXPECT_EQ(probe->seen, probe->walked);
    ExpectBothLookupsAgree(engine);
}

TEST(FindObjectOfType, AnInactiveTemplateAndItsLiveCopy) {
    Engine engine;
    GameObject* tmpl = WithTarget("template");
    // Switched off before the probe is added, so the template's own probe does not run its
    // OnCreate.
    tmpl->SetActive(false);
    EXPECT_EQ(engine.FindObjectOfType<Target>(), nullptr);
    EXPECT_EQ(LabelOf(engine.FindObjectOfType<Target>(true)), "template");

    // A copy coming to life finds itself, not the inactive template.
    tmpl->AddComponent<Probe>();
    GameObject* copy = Instantiate(*tmpl);
    // The copy takes over the template's inactive state, so nothing active exists yet and its
    // probe has not run.
    EXPECT_EQ(engine.FindObjectOfType<Target>(), nullptr);
    copy->SetActive(true);
    // Compared as pointers, since template and copy share a label. The template comes earlier
    // among the roots, so the active-only rule is what makes the copy find itself.
    EXPECT_EQ(copy->GetComponent<Probe>()->seen, copy->GetComponent<Target>());
    EXPECT_EQ(LabelOf(engine.FindObjectOfType<Target>()), "template");  // the label was copied
    EXPECT_EQ(engine.FindObjectOfType<Target>(true), WalkFind<Target>(engine, true));
}

TEST(FindObjectOfType, ManyCandidatesFallBackToTheWalk) {
    Engine engine;
    GameObject* crowd = GameObject::Create("crowd");
    for (int i = 0; i < 200; ++i) WithTarget("runner" + std::to_string(i), &crowd->transform());
    // Only the first child is off, so the two answers differ by exactly one place: runner1 among
    // active objects, runner0 among all.
    crowd->transform().GetChild(0)->gameObject().SetActive(false);
    EXPECT_EQ(LabelOf(engine.FindObjectOfType<Target>()), "runner1");
    EXPECT_EQ(LabelOf(engine.FindObjectOfType<Target>(true)), "runner0");
}

}  // namespace
}  // namespace crowdrun
