/*
 * Steps an engine frame by frame and checks which behaviour hooks run, in what order, and what
 * becomes of objects that are created, switched, copied or destroyed. Recorder behaviours append
 * to the list behind g_events, which the LifecycleTest fixture points at its own events for the
 * length of a test. A typical test builds objects, clears the events from the build-up, runs a
 * frame and compares the whole list, so an extra hook fails it as surely as a missing one. Small
 * helper behaviours act from inside hooks or carry references, to test destruction in progress and
 * copying. The engine and the log come from the EngineTest base.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// Not owned. It is null outside the fixture, and hooks then record nothing.
std::vector<std::string>* g_events = nullptr;

// Records every hook it sees as "<name>.<hook>".
class Recorder : public Behaviour {
    // The default label shows up in results: on an active object OnCreate and OnEnable run inside
    // AddComponent, before the caller can set another one, and so record as "r.create" and
    // "r.enable".
    CROWDRUN_COMPONENT(Recorder)
    std::string label = "r";
    void Fields(FieldVisitor& v) override { v("label", label); }
    void Note(const char* hook) {
        if (g_events) g_events->push_back(label + "." + hook);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
};

struct Chain : Behaviour {
    CROWDRUN_COMPONENT(Chain)
    Ref<GameObject> next;
    // Destroys the next object while the destruction stage is already at work. The check covers a
    // reference that is unset or whose object has gone.
    void OnDestroy() override {
        if (next) Destroy(next.Get());
    }
};

// Frees another object at once from its OnDisable, as engine code may.
struct Freer : Behaviour {
    CROWDRUN_COMPONENT(Freer)
    Ref<GameObject> victim;
    void OnDisable() override {
        // The victim's hooks run inside this call, in the middle of the owner's own teardown, so
        // their events land between those of the owner's tree.
        if (victim) Engine::Current().DestroyImmediate(victim.Get());
    }
};

struct Holder : Behaviour {
    CROWDRUN_COMPONENT(Holder)
    Ref<GameObject> self;
    Ref<GameObject> outside;
    int32_t count = 0;
    // Left out of Fields, so a copy keeps the default 0 whatever the template holds.
    int32_t notDeclared = 0;
    void Fields(FieldVisitor& v) override {
        v("self", self);
        v("outside", outside);
        v("count", count);
    }
};

// A wider template: refs in lists, plain lists, and refs that run across the copied tree.
struct Roster : Behaviour {
    CROWDRUN_COMPONENT(Roster)
    std::vector<Ref<GameObject>> members;
    std::vector<std::string> names;
    Ref<Roster> next;
    // Copying sees only what is listed here, so the references inside the vector have to be
    // remapped one by one just like the single one in next.
    void Fields(FieldVisitor& v) override {
        v("members", members);
        v("names", names);
        v("next", next);
    }
};

// Counts how often the engine has stepped it, which shows whether a system made on demand takes
// part in the frame.
struct Counter : EngineSystem {
    int steps = 0;
    void Update() override { ++steps; }
};

struct Probe : Behaviour {
    CROWDRUN_COMPONENT(Probe)
    Vec3 seen;
    // Keeps the position as it was during the hook, so a position applied only afterwards would
    // show up as a difference.
    void OnCreate() override { seen = transform().position(); }
};

struct Thrower : Behaviour {
    CROWDRUN_COMPONENT(Thrower)
    void OnUpdate() override { throw std::runtime_error("boom"); }
};

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override { g_events = &events; }
    // The engine is inherited and so outlives events, which is destroyed with the derived part of
    // the fixture. Clearing the pointer first keeps hooks that run during the engine's teardown
    // from writing to a dead vector.
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;
};

// The label reaches the create and enable events only when the object is inactive at this point;
// on an active one those two have already been recorded under "r".
Recorder* AddRecorder(GameObject* go, const std::string& label) {
    auto* r = go->AddComponent<Recorder>();
    r->label = label;
    return r;
}

TEST_F(LifecycleTest, CreatedEnabledStartedBeforeFirstUpdateThenDisabledAndDestroyed) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    // AddComponent on an active object: OnCreate and OnEnable at once (label set after).
    EXPECT_EQ(events, (std::vector<std::string>{"r.create", "r.enable"}));
    events.clear();
    // OnStart waits for the frame and comes before that object's first update.
    engine.RunFrame(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"r.start", "r.update", "r.late"}));
    events.clear();
    Destroy(go);
    EXPECT_TRUE(events.empty()) << "destruction is deferred to the end of the frame";
    engine.RunFrame(0.016f);
    // The doomed object still gets a full frame of updates; disable and destroy follow after the
    // late updates.
    EXPECT_EQ(events, (std::vector<std::string>{"r.update", "r.late", "r.disable", "r.destroy"}));
}

TEST_F(LifecycleTest, InactiveObjectCreatesOnFirstActivation) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    // Adding to an inactive object runs no hook, so the label is in place before OnCreate and
    // every event below reads "x".
    auto* r = AddRecorder(go, "x");
    engine.RunFrame(0.016f);
    EXPECT_TRUE(events.empty());
    go->SetActive(true);
    engine.RunFrame(0.016f);
    EXPECT_EQ(events,
              (std::vector<std::string>{"x.create", "x.enable", "x.start", "x.update", "x.late"}));
    events.clear();
    // Switching takes effect at once, without a frame. Create and start are not repeated, since
    // the component has been through both.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"x.disable", "x.enable"}));
    EXPECT_TRUE(r->started());
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreatedButNotStartedUntilEnabled) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = AddRecorder(go, "x");
    r->SetEnabled(false);
    // Activation creates the component even though it is disabled, but enable and start are held
    // back until SetEnabled(true).
    go->SetActive(true);
    engine.RunFrame(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"x.create"}));
    events.clear();
    r->SetEnabled(true);
    engine.RunFrame(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"x.enable", "x.start", "x.update", "x.late"}));
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildrenAndKeepsTheirActiveSelf) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c", &parent->transform());
    AddRecorder(child, "c");
    engine.RunFrame(0.016f);
    events.clear();
    // The child's own flag is untouched; what changes is its state in the hierarchy, and that
    // alone is enough to run OnDisable on it straight away.
    parent->SetActive(false);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(events, (std::vector<std::string>{"c.disable"}));
    engine.RunFrame(0.016f);
    EXPECT_EQ(events.size(), 1u) << "no updates while inactive";
}

TEST_F(LifecycleTest, DestroyedReferencesReadEmptyAfterTheFrame) {
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    Ref<GameObject> objRef(go);
    Ref<Recorder> compRef(r);
    Destroy(go);
    EXPECT_TRUE(objRef) << "still there until the end of the frame";
    engine.RunFrame(0.016f);
    EXPECT_FALSE(objRef);
    // Destroying the object also empties references to its components.
    EXPECT_FALSE(compRef);
    EXPECT_EQ(engine.Find("a"), nullptr);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheObjectAndOtherComponents) {
    auto* go = GameObject::Create("a");
    auto* r1 = AddRecorder(go, "one");
    AddRecorder(go, "two");
    Ref<Recorder> ref(r1);
    engine.RunFrame(0.016f);
    events.clear();
    // Only this component is marked. Both recorders still update in the coming frame, and each
    // hook runs across all components before the next hook begins, hence one.update, two.update,
    // one.late, two.late.
    Destroy(r1);
    engine.RunFrame(0.016f);
    EXPECT_FALSE(ref);
    ASSERT_EQ(go->GetComponents<Recorder>().size(), 1u);
    EXPECT_EQ(go->GetComponent<Recorder>()->label, "two");
    EXPECT_EQ(events, (std::vector<std::string>{"one.update", "two.update", "one.late", "two.late",
                                                "one.disable", "one.destroy"}));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
    auto* go = GameObject::Create("a");
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    // The total is 0.45 here, short of the 0.5 delay, and 0.55 after the next call, which is past
    // it.
    engine.Advance(0.45f);
    EXPECT_TRUE(ref);
    engine.Advance(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyInsideOnDestroyOfAnotherIsHandledInTheSameFrame) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->AddComponent<Chain>()->next = b;
    Ref<GameObject> rb(b);
    Destroy(a);
    // One frame has to be enough: b is queued by a's OnDestroy during the destruction stage, so
    // the stage must also take in what is added while it runs.
    engine.RunFrame(0.016f);
    EXPECT_FALSE(rb);
}

TEST_F(LifecycleTest, ObjectFreedByAHookOfItsOwnTreeIsSkippedNotRevisited) {
    // root > (first, second > leaf): first's OnDisable frees second's branch at once. The
    // branch runs its hooks there, once, and the rest of the tree goes on without it.
    auto* root = GameObject::Create("root");
    auto* first = GameObject::Create("first", &root->transform());
    auto* second = GameObject::Create("second", &root->transform());
    auto* leaf = GameObject::Create("leaf", &second->transform());
    AddRecorder(root, "root");
    // Added ahead of the object's recorder, so the second branch is torn down completely before
    // "first.disable" is noted.
    first->AddComponent<Freer>()->victim = second;
    AddRecorder(first, "first");
    AddRecorder(second, "second");
    AddRecorder(leaf, "leaf");
    Ref<GameObject> rs(second), rl(leaf), rr(root);
    engine.RunFrame(0.016f);
    events.clear();
    Destroy(root);
    engine.RunFrame(0.016f);
    EXPECT_FALSE(rs);
    EXPECT_FALSE(rl);
    EXPECT_FALSE(rr);
    // Within a tree the disables go from the top down, and the destroys follow in the same order.
    // The branch of second completes both inside first's OnDisable, so neither second nor leaf
    // appears again when the outer teardown moves on to its destroys.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "root.update", "first.update", "second.update", "leaf.update",
                          "root.late", "first.late", "second.late", "leaf.late", "root.disable",
                          "second.disable", "leaf.disable", "second.destroy", "leaf.destroy",
                          "first.disable", "root.destroy", "first.destroy"}));
}

TEST_F(LifecycleTest, StartRunsOnceEvenIfReEnabled) {
    auto* go = GameObject::Create("a");
    auto* r = AddRecorder(go, "x");
    engine.RunFrame(0.016f);
    r->SetEnabled(false);
    r->SetEnabled(true);
    // Drops the disable and enable events from the toggling, leaving only what the frame adds; a
    // second start would appear there.
    events.clear();
    engine.RunFrame(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"x.update", "x.late"}));
}

TEST_F(LifecycleTest, InstantiateCopiesDeclaredFieldsAndRemapsInternalRefs) {
    auto* outsider = GameObject::Create("outsider");
    auto* tmpl = GameObject::Create("coin");
    auto* child = GameObject::Create("glint", &tmpl->transform());
    auto* h = tmpl->AddComponent<Holder>();
    // One reference points inside the copied tree and one outside it. The first must lead to the
    // copy's own child, the second must go on naming the same object.
    h->self = child;
    h->outside = outsider;
    h->count = 7;
    h->notDeclared = 9;
    tmpl->SetTag("man");
    tmpl->SetActive(false);

    GameObject* copy = Instantiate(*tmpl, Vec3{1, 2, 3}, Quat::Euler(90, 0, 0));
    EXPECT_EQ(copy->name(), "coin(Clone)");
    EXPECT_EQ(copy->tag(), "man");
    EXPECT_FALSE(copy->activeSelf());
    auto* hc = copy->GetComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(hc->count, 7);
    EXPECT_EQ(hc->notDeclared, 0);
    EXPECT_EQ(hc->self.Get(), &copy->transform().GetChild(0)->gameObject());
    EXPECT_EQ(hc->outside.Get(), outsider);
    Vec3 p = copy->transform().position();
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.z, 3);
    // The angle passes through a quaternion and back, so it is compared with a wider tolerance
    // than the position.
    EXPECT_NEAR(copy->transform().eulerAngles().x, 90, 0.01);
}

TEST_F(LifecycleTest, InstantiateRemapsRefsAcrossALargeTreeAndInLists) {
    // Enough objects that the copy's table of originals is searched by halving.
    auto* outsider = GameObject::Create("outsider");
    auto* tmpl = GameObject::Create("squad");
    auto* lead = tmpl->AddComponent<Roster>();
    std::vector<Roster*> rosters;
    for (int i = 0; i < 12; ++i) {
        auto* member = GameObject::Create("m" + std::to_string(i), &tmpl->transform());
        rosters.push_back(member->AddComponent<Roster>());
        lead->members.emplace_back(member);
        lead->names.push_back("m" + std::to_string(i));
    }
    lead->members.emplace_back(outsider);
    // The references form a ring: m0 points to m1 and so on up to m11, which points back to the
    // root. They run both forward and backward through the tree, so the remapping cannot depend on
    // the target coming earlier.
    for (size_t i = 0; i + 1 < rosters.size(); ++i) rosters[i]->next = rosters[i + 1];
    rosters.back()->next = lead;

    GameObject* copy = Instantiate(*tmpl);
    auto* copiedLead = copy->GetComponent<Roster>();
    ASSERT_NE(copiedLead, lead);
    // Twelve members and the outsider.
    ASSERT_EQ(copiedLead->members.size(), 13u);
    for (int i = 0; i < 12; ++i) {
        GameObject& copiedMember = copy->transform().GetChild(i)->gameObject();
        EXPECT_EQ(copiedLead->members[i].Get(), &copiedMember) << i;
        // The ring closes in the copy: for i = 11 there is no further child, and the expected
        // target is the copied root, not the template's.
        Roster* expectedNext =
            i + 1 < 12 ? copy->transform().GetChild(i + 1)->gameObject().GetComponent<Roster>()
                       : copiedLead;
        EXPECT_EQ(copiedMember.GetComponent<Roster>()->next.Get(), expectedNext) << i;
    }
    EXPECT_EQ(copiedLead->members.back().Get(), outsider) << "refs out of the tree stay";
    EXPECT_EQ(copiedLead->names, lead->names);
    EXPECT_EQ(lead->members.front().Get(), &tmpl->transform().GetChild(0)->gameObject())
        << "the template keeps its own refs";
}

TEST(EngineSystemTest, EachEngineMakesItsOwnSystemOnceAndFindsItAfterwards) {
    {
        Engine first;
        EXPECT_EQ(first.FindSystem<Counter>(), nullptr) << "finding does not make one";
        Counter& made = first.System<Counter>();
        EXPECT_EQ(&first.System<Counter>(), &made);
        EXPECT_EQ(first.FindSystem<Counter>(), &made);
        first.RunFrame(0.016f);
        EXPECT_EQ(made.steps, 1) << "a system made on demand is stepped by the frame";
    }
    Engine second;
    EXPECT_EQ(second.FindSystem<Counter>(), nullptr) << "a later engine starts without it";
    // Asking makes a fresh system that has not been stepped, so the first engine's count is not
    // carried over.
    EXPECT_EQ(second.System<Counter>().steps, 0);
}

TEST_F(LifecycleTest, InstantiatedObjectSeesItsPositionInOnCreate) {
    auto* tmpl = GameObject::Create("t");
    tmpl->AddComponent<Probe>();
    GameObject* copy = Instantiate(*tmpl, Vec3{4, 0, 9}, Quat::Identity());
    EXPECT_EQ(copy->GetComponent<Probe>()->seen, (Vec3{4, 0, 9}));
}

TEST_F(LifecycleTest, FindByNamePathAndTag) {
    auto* canvas = GameObject::Create("Canvas");
    auto* panel = GameObject::Create("Panel", &canvas->transform());
    auto* ad = GameObject::Create("AD", &panel->transform());
    auto* close = GameObject::Create("Close", &ad->transform());
    close->SetTag("ui");
    // A bare name matches at any depth, and a path without a leading slash may begin below a root.
    // A leading slash ties the first part to a root, which is why the same path fails further
    // down.
    EXPECT_EQ(engine.Find("Close"), close);
    EXPECT_EQ(engine.Find("Panel/AD/Close"), close);
    EXPECT_EQ(engine.Find("/Canvas/Panel/AD/Close"), close);
    EXPECT_EQ(engine.Find("/Panel/AD/Close"), nullptr) << "Panel is not a root";
    // Searching from a transform is relative to it, so the path starts with its child and leaves
    // out Canvas.
    EXPECT_EQ(canvas->transform().Find("Panel/AD/Close"), &close->transform());
    EXPECT_EQ(canvas->transform().Find("Panel/Nope"), nullptr);
    EXPECT_EQ(engine.FindGameObjectsWithTag("ui").size(), 1u);
    // Close keeps its own active flag, but an inactive ancestor is enough to hide it from the
    // search.
    panel->SetActive(false);
    EXPECT_EQ(engine.Find("Close"), nullptr) << "only active objects are found";
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    // Created before the recorder, so the exception is thrown ahead of r's update and the later
    // check shows that the update loop carried on.
    GameObject::Create("t")->AddComponent<Thrower>();
    AddRecorder(GameObject::Create("r"), "r");
    engine.RunFrame(0.016f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Thrower.OnUpdate: boom"));
    EXPECT_NE(std::find(events.begin(), events.end(), "r.update"), events.end());
}

TEST_F(LifecycleTest, ManyObjectsDestroyedWhileStartsArePending) {
    // Created and destroyed in the same frame: no start, no update, no dangling entries.
    std::vector<GameObject*> objs;
    for (int i = 0; i < 200; ++i) {
        auto* go = GameObject::Create("x");
        AddRecorder(go, "x");
        objs.push_back(go);
    }
    // Frees each object at once, while its start is still waiting for the next frame. An entry
    // left in the pending list would then point at freed memory when the frame runs.
    for (auto* o : objs) engine.DestroyImmediate(o);
    // The create, enable, disable and destroy events have already been recorded by now; only what
    // the frame adds is of interest.
    events.clear();
    engine.RunFrame(0.016f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(engine.ObjectCount(), 0u);
}

// Behaviours that declare some of the per-frame hooks, and one that declares none.
struct Noter : Behaviour {
    std::string label;
    // Same format as Recorder's, but this base overrides no hook, so a derived type has exactly
    // the hooks it declares or inherits from a type in between.
    void Note(const char* hook) {
        if (g_events) g_events->push_back(label + "." + hook);
    }
};
struct OnlyLate : Noter {
    CROWDRUN_COMPONENT(OnlyLate)
    void OnLateUpdate() override { Note("late"); }
};
struct OnlyFixed : Noter {
    CROWDRUN_COMPONENT(OnlyFixed)
    void OnFixedUpdate() override { Note("fixed"); }
};
struct Quiet : Noter {
    CROWDRUN_COMPONENT(Quiet)
};
struct LoudBase : Noter {
    void OnUpdate() override { Note("update"); }
};
struct LoudChild : LoudBase {  // declares nothing itself; its base does
    CROWDRUN_COMPONENT(LoudChild)
};

TEST(FrameHooks, ATypeCountsTheHooksItOrAnyBaseBelowBehaviourDeclares) {
    // The mask covers per-frame hooks only: Recorder also overrides OnCreate, OnEnable and others,
    // and they add no bit. The components are bare temporaries without a GameObject, so the answer
    // depends on the type alone.
    const struct {
        uint8_t found, expected;
        const char* type;
    } cases[] = {
        {Recorder().FrameHooks(), kHookUpdate | kHookLateUpdate, "Recorder"},
        {OnlyLate().FrameHooks(), kHookLateUpdate, "OnlyLate"},
        {OnlyFixed().FrameHooks(), kHookFixedUpdate, "OnlyFixed"},
        {Quiet().FrameHooks(), 0, "Quiet"},
        {LoudChild().FrameHooks(), kHookUpdate, "LoudChild"},
        {Thrower().FrameHooks(), kHookUpdate, "Thrower"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.found, c.expected) << c.type;
}

TEST_F(LifecycleTest, EachDeclaredFrameHookRunsInOrderAndOnlyThose) {
    auto add = [](auto* component, const char* label) { component->label = label; };
    AddRecorder(GameObject::Create("a"), "a");
    add(GameObject::Create("q")->AddComponent<Quiet>(), "q");
    add(GameObject::Create("c")->AddComponent<LoudChild>(), "c");
    add(GameObject::Create("l")->AddComponent<OnlyLate>(), "l");
    add(GameObject::Create("f")->AddComponent<OnlyFixed>(), "f");
    AddRecorder(GameObject::Create("e"), "e");
    engine.RunFrame(0.016f);  // starts
    // Discards the build-up and the first frame, so no create, enable or start event is mixed into
    // the list.
    events.clear();
    engine.RunFrame(0.02f);
    // Fixed updates come first, then updates, then late updates, and within each hook the order of
    // creation holds: a, c, e for update and a, l, e for late. The Quiet component q appears
    // nowhere.
    const std::vector<std::string> expected = {"f.fixed", "a.update", "c.update", "e.update",
                                               "a.late",  "l.late",   "e.late"};
    EXPECT_EQ(events, expected);
}

}  // namespace
}  // namespace crowdrun
