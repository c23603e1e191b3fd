/*
 * Pins down how EventManager delivers client events: the newest registration is called first,
 * lists are kept per event type, and listeners get the caller's own parameter array. Recorders
 * append to one shared vector, so the names in it give the call order across listeners. The tests
 * register, dispatch and compare that order, also when a handler changes the list, dispatches
 * again, destroys a listener or releases the manager while a dispatch is running.
 */
#include "core/event_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/global_object.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "tests/support/core_test.h"

namespace crowdrun {
namespace {

// One handler call as a Recorder saw it. The address shows which array was passed, and the copy
// keeps its contents readable after the dispatch.
struct Call {
    std::string who;
    ClientEventType type;
    const ParamArray* param;  // valid only while the dispatch runs
    ParamArray values;
};

// A plain listener that records its calls and may run an action inside its handler.
class Recorder : public IClientEventListener {
public:
    Recorder(std::string name, std::vector<Call>& calls) : name_(std::move(name)), calls_(calls) {}
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override {
        // Recorded before the action runs, so a call still counts when its action unregisters the
        // listener or releases the manager, and nested calls appear after the one that caused
        // them.
        calls_.push_back({name_, type, &param, param});
        if (onCall) onCall();
    }
    std::function<void()> onCall;

private:
    std::string name_;
    // A reference, so the vector must outlive the recorder and is shared by the recorders of a
    // test.
    std::vector<Call>& calls_;
};

// A behaviour listener, as panels are.
class MenuListener : public Behaviour, public IClientEventListener {
    CROWDRUN_COMPONENT(MenuListener)
public:
    void OnClientEventHandler(ClientEventType, const ParamArray&) override { ++calls; }
    int calls = 0;
};

// Fixture with three recorders that write to the same list; a test registers the ones it needs.
class EventManagerTest : public CoreTest {
protected:
    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (auto& c : calls) out.push_back(c.who);
        return out;
    }
    // Asks for the instance on each use instead of keeping a reference, because some tests release
    // the manager and the next call must reach its successor.
    EventManager& bus() { return EventManager::Instance(); }

    // Declared before the recorders, which bind a reference to it and so must be destroyed first.
    std::vector<Call> calls;
    Recorder a{"A", calls}, b{"B", calls}, c{"C", calls};
};

using Names = std::vector<std::string>;

TEST_F(EventManagerTest, CallsTheLastRegisteredListenerFirst) {
    bus().RegisterClientEventListener(ClientEventType::StartGame, &a);
    bus().RegisterClientEventListener(ClientEventType::StartGame, &b);
    bus().RegisterClientEventListener(ClientEventType::StartGame, &c);
    bus().DispatchClientEvent(ClientEventType::StartGame, {});
    EXPECT_EQ(Order(), (Names{"C", "B", "A"}));
    for (auto& call : calls) EXPECT_EQ(call.type, ClientEventType::StartGame);
}

TEST_F(EventManagerTest, DuplicateRegistrationLogsOnceAndKeepsOneEntry) {
    auto* menu = GameObject::Create("Menu")->AddComponent<MenuListener>();
    bus().RegisterClientEventListener(ClientEventType::AddPeople, menu);
    // The first registration is silent, so the one line found below comes from the second.
    EXPECT_EQ(log.Lines().size(), 0u);
    bus().RegisterClientEventListener(ClientEventType::AddPeople, menu);

    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The message names a behaviour by its object's name and its component type, and the event by
    // its enumerator.
    EXPECT_EQ(lines[0].text,
              "The listener(Menu (MenuListener)) has been registered for Client Event(AddPeople).");
    EXPECT_EQ(bus().ListenerCount(ClientEventType::AddPeople), 1u);
    bus().DispatchClientEvent(ClientEventType::AddPeople, {});
    EXPECT_EQ(menu->calls, 1);
}

TEST_F(EventManagerTest, RegistrationsArePerType) {
    bus().RegisterClientEventListener(ClientEventType::AddPeople, &a);
    bus().RegisterClientEventListener(ClientEventType::ChangeSkin, &a);
    // The same listener sits in two lists; leaving AddPeople must not take it out of ChangeSkin.
    bus().UnRegisterClientEventListener(ClientEventType::AddPeople, &a);

    bus().DispatchClientEvent(ClientEventType::AddPeople, {});
    EXPECT_TRUE(calls.empty());
    bus().DispatchClientEvent(ClientEventType::ChangeSkin, {2});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].type, ClientEventType::ChangeSkin);
}

TEST_F(EventManagerTest, UnregisteringWhatIsNotRegisteredChangesNothingAndLogsNothing) {
    bus().UnRegisterClientEventListener(ClientEventType::OpenBanner, &a);  // type never seen
    bus().RegisterClientEventListener(ClientEventType::OpenBanner, &a);
    bus().UnRegisterClientEventListener(ClientEventType::OpenBanner, &b);  // listener never seen
    EXPECT_EQ(bus().ListenerCount(ClientEventType::OpenBanner), 1u);
    EXPECT_TRUE(log.Lines().empty());
    bus().DispatchClientEvent(ClientEventType::OpenBanner, {});
    EXPECT_EQ(Order(), (Names{"A"}));
}

TEST_F(EventManagerTest, DispatchWithoutListenersDoesNothing) {
    // Covers a type that has had no registration yet; the second dispatch below covers a type
    // whose only listener has left.
    bus().DispatchClientEvent(ClientEventType::HidenGameUI, {});
    bus().RegisterClientEventListener(ClientEventType::HidenGameUI, &a);
    bus().UnRegisterClientEventListener(ClientEventType::HidenGameUI, &a);
    bus().DispatchClientEvent(ClientEventType::HidenGameUI, {});
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EventManagerTest, HandsTheSameArrayToEveryListener) {
    bus().RegisterClientEventListener(ClientEventType::ChangeSkin, &a);
    bus().RegisterClientEventListener(ClientEventType::ChangeSkin, &b);
    const ParamArray skin{3};
    bus().DispatchClientEvent(ClientEventType::ChangeSkin, skin);
    ASSERT_EQ(calls.size(), 2u);
    for (auto& call : calls) {
        // Equal addresses prove that the array was passed on without a copy. The pointers are only
        // compared, not followed, and skin is still in scope here.
        EXPECT_EQ(call.param, &skin);
        EXPECT_EQ(call.values, skin);
    }

    calls.clear();
    bus().RegisterClientEventListener(ClientEventType::SetTimer, &a);
    bus().DispatchClientEvent(ClientEventType::SetTimer, {"00:59"});
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].values.size(), 1u);
    // std::get throws if the value is held as another type, so this also checks that a string
    // literal arrives as std::string.
    EXPECT_EQ(std::get<std::string>(calls[0].values[0]), "00:59");
}

TEST_F(EventManagerTest, EventWithoutValueCarriesAnEmptyArray) {
    bus().RegisterClientEventListener(ClientEventType::RefeshCoin, &a);
    bus().DispatchClientEvent(ClientEventType::RefeshCoin, {});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].values.empty());
}

// Listeners A, B, C registered in that order; B's handler changes the list mid-dispatch.
struct MidDispatchCase {
    const char* what;
    // Receives the manager and the recorders, so a case can act on any of them from inside B's
    // call.
    std::function<void(EventManager&, Recorder& a, Recorder& b, Recorder& c, Recorder& late)> act;
    Names first;   // calls of the dispatch during which B acts
    Names second;  // calls of the next dispatch
};

// A dispatch calls C, B, A, so when B acts, C has been called and A has not. A listener removed
// before its turn is not called, and one added during the dispatch waits for the next. Each case
// dispatches twice: first to see the effect on the running walk, then to see the list it leaves
// behind.
TEST_F(EventManagerTest, ListChangesDuringADispatch) {
    const ClientEventType t = ClientEventType::StartGame;
    const std::vector<MidDispatchCase> cases = {
        {"B unregisters itself",
         [&](auto& m, auto&, auto& b, auto&, auto&) { m.UnRegisterClientEventListener(t, &b); },
         {"C", "B", "A"},
         {"C", "A"}},
        {"B registers a new listener",
         [&](auto& m, auto&, auto&, auto&, auto& late) { m.RegisterClientEventListener(t, &late); },
         {"C", "B", "A"},
         {"late", "C", "B", "A"}},
        {"B unregisters A, which has not been called yet",
         [&](auto& m, auto& a, auto&, auto&, auto&) { m.UnRegisterClientEventListener(t, &a); },
         {"C", "B"},
         {"C", "B"}},
        {"B unregisters C, already called",
         [&](auto& m, auto&, auto&, auto& c, auto&) { m.UnRegisterClientEventListener(t, &c); },
         {"C", "B", "A"},
         {"B", "A"}},
        {"B unregisters and registers A again",
         [&](auto& m, auto& a, auto&, auto&, auto&) {
             // The new registration does not restore A's old place. The running dispatch skips A,
             // and the next one calls it first as the newest entry: A, C, B.
             m.UnRegisterClientEventListener(t, &a);
             m.RegisterClientEventListener(t, &a);
         },
         {"C", "B"},
         {"A", "C", "B"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // Drops the manager with the registrations of the previous case, including a late recorder
        // that no longer exists, so each case starts from an empty list.
        GlobalObjectManager::Release();
        calls.clear();
        Recorder late{"late", calls};
        bool acted = false;
        // Set anew for each case because it captures this round's late and acted by reference.
        b.onCall = [&] {
            // B is called again in the second dispatch; without this flag it would change the list
            // once more and the second order would no longer show the result of a single change.
            if (acted) return;
            acted = true;
            tc.act(bus(), a, b, c, late);
        };
        // Registration in the order A, B, C gives the call order C, B, A.
        for (Recorder* r : {&a, &b, &c}) bus().RegisterClientEventListener(t, r);
        bus().DispatchClientEvent(t, {});
        EXPECT_EQ(Order(), tc.first);
        // Keeps the second comparison free of the first dispatch's calls.
        calls.clear();
        bus().DispatchClientEvent(t, {});
        EXPECT_EQ(Order(), tc.second);
    }
}

TEST_F(EventManagerTest, HandlerMayDispatchTheSameEventAgain) {
    int depth = 0;
    b.onCall = [&] {
        // Only B's first call dispatches again. The increment comes before the nested call, so B
        // sees depth 1 there and the recursion ends after one level.
        if (depth++ == 0) bus().DispatchClientEvent(ClientEventType::AddCoin, {5});
    };
    bus().RegisterClientEventListener(ClientEventType::AddCoin, &a);
    bus().RegisterClientEventListener(ClientEventType::AddCoin, &b);
    bus().DispatchClientEvent(ClientEventType::AddCoin, {1});
    // The inner dispatch runs to its end inside B, then the outer one goes on to A.
    EXPECT_EQ(Order(), (Names{"B", "B", "A", "A"}));
}

TEST_F(EventManagerTest, ListenerDestroyedWithoutUnregisteringIsSkipped) {
    auto gone = std::make_unique<Recorder>("gone", calls);
    bus().RegisterClientEventListener(ClientEventType::OpenGameUI, &a);
    bus().RegisterClientEventListener(ClientEventType::OpenGameUI, gone.get());
    // The manager still has an entry for this recorder, which was registered last and would be
    // called first; the dispatch has to notice that it is gone.
    gone.reset();
    bus().DispatchClientEvent(ClientEventType::OpenGameUI, {});
    EXPECT_EQ(Order(), (Names{"A"}));
    // The dead entry is not counted, which leaves A alone.
    EXPECT_EQ(bus().ListenerCount(ClientEventType::OpenGameUI), 1u);
}

TEST_F(EventManagerTest, BehaviourDestroyedWithoutUnregisteringIsSkipped) {
    // The order of the walk is A, Second, First, so Second disappears just before its turn and
    // First must still be reached after the gap.
    auto* first = GameObject::Create("First")->AddComponent<MenuListener>();
    auto* second = GameObject::Create("Second")->AddComponent<MenuListener>();
    bus().RegisterClientEventListener(ClientEventType::OpenGameUI, first);
    bus().RegisterClientEventListener(ClientEventType::OpenGameUI, second);
    bus().RegisterClientEventListener(ClientEventType::OpenGameUI, &a);
    // A destroys Second's object at once, before the walk reaches it.
    a.onCall = [&] { engine.DestroyImmediate(&second->gameObject()); };
    bus().DispatchClientEvent(ClientEventType::OpenGameUI, {});
    EXPECT_EQ(first->calls, 1);

    // Second no longer exists, so running the action again would go through a dangling pointer.
    a.onCall = nullptr;
    // The other way to destroy an object: the request is followed by a frame, so the object is
    // gone before the next dispatch instead of during it.
    engine.Destroy(&first->gameObject());
    engine.RunFrame(0.02f);
    bus().DispatchClientEvent(ClientEventType::OpenGameUI, {});
    // One A from each of the two dispatches.
    EXPECT_EQ(Order(), (Names{"A", "A"}));
    EXPECT_EQ(bus().ListenerCount(ClientEventType::OpenGameUI), 1u);
}

TEST_F(EventManagerTest, NullListenerIsRefused) {
    bus().RegisterClientEventListener(ClientEventType::Skip, nullptr);
    EXPECT_EQ(bus().ListenerCount(ClientEventType::Skip), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "null listener"));
    // Dispatching after the refusal shows that no null entry was left behind to be called.
    bus().DispatchClientEvent(ClientEventType::Skip, {});
}

TEST_F(EventManagerTest, ReleaseGivesAFreshManagerWithoutListeners) {
    EventManager* before = &bus();
    bus().RegisterClientEventListener(ClientEventType::StartGame, &a);
    GlobalObjectManager::Release();
    EXPECT_TRUE(GlobalObjectManager::RetainedGlobalObjects().empty());

    EventManager& after = bus();
    // Asking for the instance has built and retained a new manager; the registry was empty just
    // before.
    EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjects().size(), 1u);
    EXPECT_EQ(after.ListenerCount(ClientEventType::StartGame), 0u);
    after.DispatchClientEvent(ClientEventType::StartGame, {});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(&bus(), &after);
    (void)before;  // the new one may reuse the old address, so only behaviour is compared
}

// B's handler releases the manager whose dispatch is calling it. The walk must stop there without
// using the released list: C and B have been called, and A is not.
TEST_F(EventManagerTest, ReleasingTheManagerInsideAHandlerEndsTheDispatch) {
    b.onCall = [] { GlobalObjectManager::Release(); };
    for (Recorder* r : {&a, &b, &c})
        bus().RegisterClientEventListener(ClientEventType::PauseGame, r);
    bus().DispatchClientEvent(ClientEventType::PauseGame, {});
    EXPECT_EQ(Order(), (Names{"C", "B"}));
}

TEST(ClientEventTypeTest, ValuesAndNamesAsTheLogPrintsThem) {
    struct Case {
        ClientEventType type;
        int value;
        const char* name;
    };
    // A sample of the enumerators, with the gaps in their numbering made visible. Inserting an
    // enumerator before one of these shifts its value and fails here.
    for (const Case& c : std::vector<Case>{
             {ClientEventType::OpenBigNative, 0, "OpenBigNative"},
             {ClientEventType::HidenBigNative, 2, "HidenBigNative"},
             {ClientEventType::HidenSetingBtn, 14, "HidenSetingBtn"},
             {ClientEventType::ReturnGame, 16, "ReturnGame"},
             {ClientEventType::AddPeople, 25, "AddPeople"},
             {ClientEventType::RefeshCoin, 27, "RefeshCoin"},
             {ClientEventType::UpdateCoin, 28, "UpdateCoin"},
         }) {
        EXPECT_EQ(static_cast<int>(c.type), c.value) << c.name;
        EXPECT_EQ(ClientEventTypeName(c.type), c.name);
    }
    // A value without an enumerator is printed as its number.
    EXPECT_EQ(ClientEventTypeName(static_cast<ClientEventType>(29)), "29");
}

}  // namespace
}  // namespace crowdrun
