/*
 * Drives a small probe component through the singleton base. Instance() returns a component
 * already placed, even on an inactive object, or else logs an error and makes one on a new object;
 * CheckInstance() tells whether a component is the one in charge. The captured log shows which of
 * these paths an access took.
 */
#include "core/singleton_behaviour.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

class ToastProbe : public SingletonBehaviour<ToastProbe> {
    CROWDRUN_COMPONENT(ToastProbe)
public:
    void OnCreate() override {
        // The base hook runs first, so the singleton's own creation step is kept while the probe
        // counts the calls.
        SingletonBehaviour<ToastProbe>::OnCreate();
        ++creates;
    }
    int creates = 0;
};

class SingletonBehaviourTest : public EngineTest {};

TEST_F(SingletonBehaviourTest, MissingInstanceIsReportedAndMade) {
    ToastProbe* made = ToastProbe::Instance();
    ASSERT_NE(made, nullptr);
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[0].text, "ToastProbeis nothing");
    EXPECT_EQ(made->gameObject().name(), "ToastProbe");
    EXPECT_EQ(made->gameObject().GetComponents<ToastProbe>().size(), 1u);
    EXPECT_EQ(made->gameObject().scene(), &engine.activeScene()) << "not kept across loads";

    engine.RunFrame(0.02f);
    EXPECT_EQ(ToastProbe::Instance(), made);
    EXPECT_EQ(engine.FindObjectsOfType<ToastProbe>().size(), 1u);
    // Still the one line from the first access: the second found the made instance and had nothing
    // to report.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SingletonBehaviourTest, PlacedInstanceIsFoundWithoutComplaint) {
    auto* placed = GameObject::Create("Canvas")->AddComponent<ToastProbe>();
    EXPECT_EQ(ToastProbe::Instance(), placed);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SingletonBehaviourTest, InstanceOnAnInactiveObjectStillCounts) {
    auto* go = GameObject::Create("Canvas");
    go->SetActive(false);
    // Added while inactive, so it has not announced itself: the search must find it.
    auto* placed = go->AddComponent<ToastProbe>();
    EXPECT_EQ(placed->creates, 0);
    EXPECT_EQ(ToastProbe::Instance(), placed);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(engine.FindObjectsOfType<ToastProbe>(true).size(), 1u);

    go->SetActive(true);
    // Activation delivers the creation hook held back so far, taking the count from 0 to 1.
    EXPECT_EQ(placed->creates, 1);
    EXPECT_TRUE(placed->CheckInstance());
}

TEST_F(SingletonBehaviourTest, SecondInstanceDestroysItself) {
    auto* first = GameObject::Create("First")->AddComponent<ToastProbe>();
    auto* secondObject = GameObject::Create("Second");
    // Held by a Ref because the component is gone after the next frame: the Ref then tests false,
    // where a raw pointer would dangle.
    Ref<ToastProbe> second(secondObject->AddComponent<ToastProbe>());
    EXPECT_FALSE(second->CheckInstance());
    engine.RunFrame(0.02f);
    EXPECT_FALSE(second);
    EXPECT_NE(engine.Find("Second"), nullptr) << "only the behaviour goes";
    EXPECT_EQ(ToastProbe::Instance(), first);
    EXPECT_TRUE(first->CheckInstance());
}

TEST_F(SingletonBehaviourTest, DestroyedInstanceIsReplacedOnNextAccess) {
    Ref<ToastProbe> first(ToastProbe::Instance());
    Destroy(&first->gameObject());
    engine.RunFrame(0.02f);
    ASSERT_FALSE(first);
    // The first access logged this same error, so without clearing, the check below could pass on
    // the old line.
    log.Clear();
    ToastProbe* next = ToastProbe::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ToastProbeis nothing"));
    EXPECT_EQ(next->creates, 1);
}

}  // namespace
}  // namespace crowdrun
