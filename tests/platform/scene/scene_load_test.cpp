/*
 * Loads scenes through an engine and checks when the switch happens, which objects outlive it and
 * what a refused, failed or abandoned load leaves behind. The fixture registers three scenes, two
 * that build and one that fails after creating an object. A Marker in each working level appends
 * to a shared event list, so a test can compare the order of creation and destruction. Tests first
 * call LoadSceneNow to get a current scene, then request another load and step frames with
 * RunFrame until it should have taken effect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// Points at the running test's event list and is null outside it. The list belongs to the derived
// fixture and is destroyed before the base fixture, so markers that die later must find null here,
// not a dangling pointer.
std::vector<std::string>* g_events = nullptr;

class Marker : public Behaviour {
    CROWDRUN_COMPONENT(Marker)
public:
    Ref<GameObject> peer;  // set by the scene builder before anything comes to life
    bool peerSeenInCreate = false;
    void OnCreate() override {
        peerSeenInCreate = static_cast<bool>(peer);
        if (g_events) g_events->push_back(gameObject().name() + ".create");
    }
    void OnDestroy() override {
        if (g_events) g_events->push_back(gameObject().name() + ".destroy");
    }
};

// Only the first object carries a Marker, so a level logs one create and one destroy. The peer is
// assigned after AddComponent returns, so a marker can see it in OnCreate only if that call waits
// until the builder has finished.
bool BuildLevel(Scene&, const std::string& name) {
    auto* a = GameObject::Create(name + "-a");
    auto* b = GameObject::Create(name + "-b");
    a->AddComponent<Marker>()->peer = b;
    return true;
}

class SceneLoadTest : public EngineTest {
protected:
    void SetUp() override {
        g_events = &events;
        // A scene's position in this list is its build index: Start is 0, 1MainMenu is 1 and
        // Broken is 2. The tests load by these numbers as well as by name.
        SceneManager::SetBuildList({
            {"Start", "", [](Scene& s, std::string&) { return BuildLevel(s, "start"); }},
            {"1MainMenu", "", [](Scene& s, std::string&) { return BuildLevel(s, "menu"); }},
            {"Broken", "",
             [](Scene&, std::string& err) {
                 // Created before the failure is reported, so a test can check that a partly built
                 // scene is thrown away.
                 GameObject::Create("half-built")->AddComponent<Marker>();
                 err = "scenes/broken.json: /Gate M_Calculation.plus: expected int, got string";
                 return false;
             }},
        });
    }
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;  // the markers' lives, in order
};

TEST_F(SceneLoadTest, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    ASSERT_TRUE(engine.LoadSceneNow(0));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Start");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    auto* keeper = GameObject::Create("SDKManager");
    SceneManager::DontDestroyOnLoad(*keeper);
    // A Ref turns false once its object is destroyed, so it can be tested after the switch, when a
    // raw pointer would dangle.
    Ref<GameObject> startA(engine.Find("start-a"));
    EXPECT_TRUE(startA->GetComponent<Marker>()->peerSeenInCreate);

    SceneManager::LoadScene("1MainMenu");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Start") << "not before the end of the frame";
    // Drops the create event of the first load, leaving just what the switch itself logs.
    events.clear();
    engine.RunFrame(0.016f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "1MainMenu");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_FALSE(startA);
    EXPECT_NE(engine.Find("menu-a"), nullptr);
    EXPECT_EQ(engine.Find("SDKManager"), keeper);
    // The old scene goes before the new one comes to life.
    EXPECT_EQ(events, (std::vector<std::string>{"start-a.destroy", "menu-a.create"}));
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
}

TEST_F(SceneLoadTest, AsyncLoadReportsProgressUpToOne) {
    ASSERT_TRUE(engine.LoadSceneNow(0));
    auto op = SceneManager::LoadSceneAsync(1);
    std::vector<float> progress{op->progress()};
    // The limit of five frames makes a load that never finishes fail the test instead of hanging
    // it.
    for (int i = 0; i < 5 && !op->isDone(); ++i) {
        engine.RunFrame(0.016f);
        progress.push_back(op->progress());
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(progress.front(), 0.0f);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // One sample was taken before the first frame, so more than two samples means at least two
    // frames.
    EXPECT_GT(progress.size(), 2u) << "an asynchronous load spans frames";
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "1MainMenu");
}

TEST_F(SceneLoadTest, FailedLoadLogsOneLineAndStaysInTheCurrentScene) {
    ASSERT_TRUE(engine.LoadSceneNow(1));
    Ref<GameObject> menuA(engine.Find("menu-a"));
    // Installed after the good load, so the count of one error belongs to the broken scene alone.
    CapturingLogSink sink;
    events.clear();
    SceneManager::LoadScene(2);
    engine.RunFrame(0.016f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "1MainMenu");
    EXPECT_TRUE(menuA);
    EXPECT_EQ(engine.Find("half-built"), nullptr);
    EXPECT_EQ(sink.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(sink.Contains("M_Calculation.plus: expected int"));
    EXPECT_TRUE(events.empty()) << "nothing of the broken scene came to life";
}

TEST_F(SceneLoadTest, BadIndexOrNameIsRefused) {
    ASSERT_TRUE(engine.LoadSceneNow(0));
    CapturingLogSink sink;
    // The valid indices end at 2. Each refused request logs its own error, which gives the two
    // counted below.
    SceneManager::LoadScene(7);
    SceneManager::LoadScene("Nowhere");
    engine.RunFrame(0.016f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Start");
    EXPECT_EQ(sink.Count(LogLevel::Error), 2u);
}

TEST_F(SceneLoadTest, DontDestroyOnLoadOnAChildWarnsAndDoesNothing) {
    ASSERT_TRUE(engine.LoadSceneNow(0));
    auto* root = GameObject::Create("Canvas");
    auto* child = GameObject::Create("Panel", &root->transform());
    CapturingLogSink sink;
    SceneManager::DontDestroyOnLoad(*child);
    EXPECT_TRUE(sink.Contains(LogLevel::Warning, "only works for root objects"));
    Ref<GameObject> ref(child);
    // The refused child still belongs to the scene, so it goes with its root at the switch.
    SceneManager::LoadScene(1);
    engine.RunFrame(0.016f);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace crowdrun

namespace crowdrun {
namespace {

TEST_F(SceneLoadTest, AnAsyncLoadInFlightIsAbandonedCleanly) {
    ASSERT_TRUE(engine.LoadSceneNow(0));
    auto first = SceneManager::LoadSceneAsync(1);
    engine.RunFrame(0.016f);  // built, not yet switched to
    ASSERT_FALSE(first->isDone());
    // A second request replaces it; the half-done scene's objects never come to life.
    events.clear();
    SceneManager::LoadScene(0);
    // The abandoned operation is finished at once, before another frame runs. A caller that waits
    // for isDone must therefore also look at failed to know whether its scene arrived.
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(first->failed());
    engine.RunFrame(0.016f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Start");
    EXPECT_EQ(engine.Find("menu-a"), nullptr);
    EXPECT_EQ(std::count(events.begin(), events.end(), "menu-a.create"), 0);
    // And one still in flight when the engine goes is cleaned up with it (ASan checks).
    SceneManager::LoadSceneAsync(1);
    engine.RunFrame(0.016f);
}

}  // namespace
}  // namespace crowdrun
