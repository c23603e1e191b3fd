/*
 * Checks the life of global objects: the first use of Instance() builds, initialises and retains
 * one, and a release empties its slot so that the next use builds another. Counter reports its
 * Init and Release calls through two file-level counters. The later tests cover
 * GlobalObjectManager, which also retains scene objects across scene loads until it is released.
 */
#include "core/global_object.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "tests/support/core_test.h"

namespace crowdrun {
namespace {

int g_inits = 0;
int g_releases = 0;

class Counter : public GlobalObject<Counter> {
public:
    void Init() override { ++g_inits; }
    void Release() override {
        ++g_releases;
        // The base call empties the slot; without it Instance() would go on returning the released
        // object.
        GlobalObject<Counter>::Release();
    }
    int value = 0;
};

class GlobalObjectTest : public CoreTest {
protected:
    // The counters are globals and outlive a test, so they are set back before each one.
    void SetUp() override { g_inits = g_releases = 0; }
};

TEST_F(GlobalObjectTest, FirstUseBuildsInitsAndRetainsOnce) {
    Counter& first = Counter::Instance();
    first.value = 7;
    EXPECT_EQ(&Counter::Instance(), &first);
    EXPECT_EQ(Counter::Instance().value, 7);
    EXPECT_EQ(g_inits, 1);
    ASSERT_EQ(GlobalObjectManager::RetainedGlobalObjects().size(), 1u);
    EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjects()[0].get(), &first);
}

TEST_F(GlobalObjectTest, ReleaseOfTheObjectEmptiesItsSlot) {
    // A value other than the default tells the old object from a new one, which starts at 0.
    Counter::Instance().value = 7;
    Counter::Instance().Release();
    EXPECT_EQ(Counter::Instance().value, 0);
    EXPECT_EQ(g_inits, 2);
    // Both are retained: the registry keeps plain references and checks no duplicates.
    EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjects().size(), 2u);
}

TEST_F(GlobalObjectTest, ReleasingAStaleObjectKeepsItsSuccessor) {
    Counter::Instance().Release();
    Counter& current = Counter::Instance();
    // By now the registry holds two objects: the released one at index 0 and this one at index 1.
    current.value = 9;
    // The first object is still retained; releasing it must not empty the live slot.
    GlobalObjectManager::RetainedGlobalObjects()[0]->Release();
    EXPECT_EQ(&Counter::Instance(), &current);
    EXPECT_EQ(Counter::Instance().value, 9);
}

TEST_F(GlobalObjectTest, ManagerReleaseReleasesEveryObjectAndEmptiesTheRegistry) {
    Counter::Instance().value = 3;
    GlobalObjectManager::Release();
    EXPECT_EQ(g_releases, 1);
    EXPECT_TRUE(GlobalObjectManager::RetainedGlobalObjects().empty());
    // This read builds a new Counter, which is why the registry holds one object again on the next
    // line.
    EXPECT_EQ(Counter::Instance().value, 0);
    EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjects().size(), 1u);
}

TEST_F(GlobalObjectTest, RetainedSceneObjectsSurviveLoadsUntilReleased) {
    // The loaders succeed without creating anything, so the two objects made below are the only
    // ones of interest.
    SceneManager::SetBuildList({{"A", "", [](Scene&, std::string&) { return true; }},
                                {"B", "", [](Scene&, std::string&) { return true; }}});
    ASSERT_TRUE(engine.LoadSceneNow(0));
    Ref<GameObject> kept(GameObject::Create("Kept"));
    Ref<GameObject> plain(GameObject::Create("Plain"));
    GlobalObjectManager::Retain(kept.Get());
    // Retaining twice gives two entries for one object, and the release below has to cope with
    // both.
    GlobalObjectManager::Retain(kept.Get());
    EXPECT_EQ(GlobalObjectManager::RetainedSceneObjects().size(), 2u);

    // The load takes effect in the frame that follows. Plain goes with scene A, while Kept has
    // been moved to the persistent scene.
    SceneManager::LoadScene(1);
    engine.RunFrame(0.02f);
    EXPECT_FALSE(plain);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->scene(), &engine.persistentScene());

    GlobalObjectManager::Release();
    engine.RunFrame(0.02f);
    EXPECT_FALSE(kept);
    EXPECT_TRUE(GlobalObjectManager::RetainedSceneObjects().empty());
}

TEST_F(GlobalObjectTest, NullSceneObjectIsRefused) {
    GlobalObjectManager::Retain(static_cast<GameObject*>(nullptr));
    EXPECT_TRUE(GlobalObjectManager::RetainedSceneObjects().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

}  // namespace
}  // namespace crowdrun
