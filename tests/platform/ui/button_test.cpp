/*
 * Clicks buttons and compares the handlers that ran, and their order, with what is expected. A
 * click runs the calls stored with the scene first, by component and method name, then the
 * listeners added at run time. Both kinds write to one global list, which the fixture clears
 * before a click and reads after it. The last test builds the same wiring from scene JSON and
 * follows it through a copy of the button and the destruction of its target.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/component_registry.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/ui_components.h"
#include "tests/platform/ui/ui_test_fixture.h"

namespace crowdrun {
namespace {

using ui_test::UiFixture;

// Global because scenes create UiProbe by type name, which leaves no way to hand it a list. SetUp
// empties it so that tests do not see each other's calls.
std::vector<std::string> g_calls;

// Stands in for a game behaviour that scene buttons call by name.
class UiProbe : public Behaviour {
    CROWDRUN_COMPONENT(UiProbe)
    void loadRandScene() { g_calls.push_back("loadRandScene"); }
    void Say(const std::string& text) { g_calls.push_back("Say:" + text); }
    // Maps the strings used in scenes to member functions. A method missing from this table cannot
    // be called by name, as "nope" shows further down.
    void DeclareMethods(MethodTable& t) override {
        t.Add<&UiProbe::loadRandScene>("loadRandScene");
        t.Add<&UiProbe::Say>("Say");
    }
};

class ButtonTest : public UiFixture {
protected:
    void SetUp() override {
        g_calls.clear();
        RegisterUiComponents();
        // Needed for the scene test, whose JSON names this type as a component.
        ComponentRegistry::Register<UiProbe>();
        canvas = MakeCanvas();
        target = GameObject::Create("Crowd");
        target->AddComponent<UiProbe>();
        button = MakeButton("Next", canvas, {0, 0}, {200, 100});
        // Gives each test's button one scene call, "Say" with the argument "scene", so "Say:scene"
        // leads the expected lists.
        PersistentCall scene;
        scene.target = target;
        scene.component = "UiProbe";
        scene.method = "Say";
        scene.argument = "scene";
        button->onClick.persistentCalls().push_back(scene);
    }
    ListenerId Record(const std::string& name) {
        // Captures the name by value, because the listener outlives the argument it came from.
        return button->onClick.AddListener([name] { g_calls.push_back(name); });
    }
    // Clearing first means the result holds one click's calls. It is returned as a copy, so later
    // clicks do not change it.
    std::vector<std::string> ClickAndTake() {
        g_calls.clear();
        button->Click();
        return g_calls;
    }
    GameObject* canvas = nullptr;
    GameObject* target = nullptr;
    Button* button = nullptr;
};

TEST_F(ButtonTest, TheClickObserverHearsClicksThatRanAfterTheirHandlers) {
    std::vector<std::string> heard;
    Selectable::SetClickObserver([&](Selectable& s) {
        // Notes how many handlers had run by the time the observer was told. "after 2" means that
        // the scene call and the runtime listener both came first.
        heard.push_back(s.gameObject().name() + " after " + std::to_string(g_calls.size()));
    });
    Record("runtime");
    ClickAndTake();
    button->SetInteractable(false);
    ClickAndTake();  // not interactable: nothing ran, nothing heard
    // The observer is static and captures a local vector, so it must be removed before this test
    // returns. The click that follows also shows that it is really gone: one entry is expected in
    // total.
    Selectable::SetClickObserver(nullptr);
    button->SetInteractable(true);
    ClickAndTake();
    EXPECT_EQ(heard, (std::vector<std::string>{"Next after 2"}));
}

TEST_F(ButtonTest, ListenersComeAndGoWhileSceneHandlersStay) {
    ListenerId one = Record("1");
    ListenerId two = Record("2");
    Record("3");
    EXPECT_NE(one, two);
    EXPECT_EQ(ClickAndTake(), (std::vector<std::string>{"Say:scene", "1", "2", "3"}));

    EXPECT_TRUE(button->onClick.RemoveListener(two));
    EXPECT_FALSE(button->onClick.RemoveListener(two));  // already gone
    EXPECT_EQ(ClickAndTake(), (std::vector<std::string>{"Say:scene", "1", "3"}));

    EXPECT_TRUE(button->onClick.RemoveListener(one));
    EXPECT_EQ(ClickAndTake(), (std::vector<std::string>{"Say:scene", "3"}));

    // Clears the runtime listeners but leaves the wiring that belongs to the scene.
    button->onClick.RemoveAllListeners();
    EXPECT_EQ(button->onClick.listenerCount(), 0u);
    EXPECT_EQ(button->onClick.persistentCount(), 1u);
    EXPECT_EQ(ClickAndTake(), (std::vector<std::string>{"Say:scene"}));

    // A panel that opens and closes again attaches exactly one handler each time.
    for (int i = 0; i < 3; ++i) {
        ListenerId close = Record("close");
        EXPECT_EQ(ClickAndTake(), (std::vector<std::string>{"Say:scene", "close"}));
        button->onClick.RemoveListener(close);
    }
    // An empty function is not stored and gives back 0 in place of a listener's id.
    EXPECT_EQ(button->onClick.AddListener(nullptr), 0u);
}

TEST_F(ButtonTest, ChangesDuringAClickTakeEffectAtTheNextOne) {
    // Filled in after the first listener is added; that listener captures it by reference and
    // reads it at click time.
    ListenerId third = 0;
    bool changed = false;
    button->onClick.AddListener([&] {
        g_calls.push_back("1");
        // The listener stays attached, so without this guard the second click would add another
        // "4".
        if (changed) return;
        changed = true;
        button->onClick.RemoveListener(third);
        Record("4");
    });
    Record("2");
    third = Record("3");
    // The running click keeps to the listeners it started with: "3" still runs though just
    // removed, and "4" has to wait for the next click.
    EXPECT_EQ(ClickAndTake(), (std::vector<std::string>{"Say:scene", "1", "2", "3"}));
    EXPECT_EQ(ClickAndTake(), (std::vector<std::string>{"Say:scene", "1", "2", "4"}));
}

TEST_F(ButtonTest, AThrowingHandlerIsLoggedAndTheRestRun) {
    button->onClick.AddListener([] { throw std::runtime_error("boom"); });
    Record("after");
    // The exception is caught per handler, so the ones before and after the throwing one both run.
    EXPECT_EQ(ClickAndTake(), (std::vector<std::string>{"Say:scene", "after"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
}

TEST_F(ButtonTest, AHandlerThatDestroysTheButtonEndsTheClickSafely) {
    // Destroys at once and not at the end of the frame, so the button and its event are gone while
    // the click is still going through its handlers.
    button->onClick.AddListener([&] { engine.DestroyImmediate(&button->gameObject()); });
    Record("later");
    // "later" still runs, so the click cannot rely on the button's own storage once it has begun.
    EXPECT_EQ(ClickAndTake(), (std::vector<std::string>{"Say:scene", "later"}));
    EXPECT_EQ(engine.Find("Next"), nullptr);
}

TEST_F(ButtonTest, SceneFileWiresAButtonToANamedMethod) {
    std::string error;
    // The four calls cover a method without argument, one with, one that names no component and is
    // found on the target anyway, and a method name that does not exist.
    ASSERT_TRUE(BuildSceneFromJson(R"({"objects": [
        {"name": "Level", "components": [{"type": "UiProbe"}]},
        {"name": "Hud", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
         "children": [
           {"name": "Retry", "components": [
             {"type": "RectTransform", "fields": {"sizeDelta": [200, 80]}},
             {"type": "Image", "fields": {"color": "#ff8800"}},
             {"type": "Button", "fields": {"onClick": [
               {"target": "/Level", "component": "UiProbe", "method": "loadRandScene"},
               {"target": "/Level", "component": "UiProbe", "method": "Say", "argument": "hi"},
               {"target": "/Level", "method": "loadRandScene"},
               {"target": "/Level", "component": "UiProbe", "method": "nope"}
             ]}}]}]}]})",
                                   "button_test", error))
        << error;
    // The wrong name is reported when the button comes to life, not only at the click.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UiProbe has no method \"nope\""));
    // Drops the warning from loading, so the error checked below must come from the click itself.
    g_calls.clear();
    log.Clear();
    ASSERT_TRUE(UiSystem::ClickByPath("/Hud/Retry"));
    // The unknown method comes last in the list and adds nothing here; it shows up in the log
    // instead.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"loadRandScene", "Say:hi", "loadRandScene"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "UiProbe.nope not called"));

    // A copy of the button keeps its scene wiring.
    GameObject* copy = Instantiate(*engine.Find("/Hud/Retry"), &engine.Find("/Hud")->transform());
    g_calls.clear();
    copy->GetComponent<Button>()->Click();
    EXPECT_EQ(g_calls.size(), 3u);

    // A destroyed target is reported at the click, and the other handlers still run.
    Destroy(engine.Find("/Level"));
    // Destroy takes effect when a frame runs, so the target is really gone before the next click.
    engine.RunFrame(0.02f);
    g_calls.clear();
    log.Clear();
    copy->GetComponent<Button>()->Click();
    // The three valid calls shared the destroyed target, so none of them is left to run.
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(log.Contains("its target was destroyed"));
}

}  // namespace
}  // namespace crowdrun
