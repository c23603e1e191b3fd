/*
 * Checks that an object carrying the component outlives a scene change while an ordinary one is
 * destroyed, and that the component can be made from its type name once the core components are
 * registered.
 */
#include "core/keep_across_scenes.h"

#include <gtest/gtest.h>

#include <string>

#include "core/core_components.h"
#include "platform/engine/engine.h"
#include "platform/scene/component_registry.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

class KeepAcrossScenesTest : public EngineTest {};

TEST_F(KeepAcrossScenesTest, ItsObjectSurvivesASceneLoad) {
    SceneManager::SetBuildList({{"A", "", [](Scene&, std::string&) { return true; }},
                                {"B", "", [](Scene&, std::string&) { return true; }}});
    ASSERT_TRUE(engine.LoadSceneNow(0));
    Ref<GameObject> kept(GameObject::Create("SoundManager"));
    kept->AddComponent<KeepAcrossScenes>();
    Ref<GameObject> plain(GameObject::Create("Level"));

    // The switch to B is judged only after a full frame has run; by then the kept object must sit
    // in the persistent scene, not in B.
    SceneManager::LoadScene(1);
    engine.RunFrame(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "B");
    EXPECT_FALSE(plain);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->scene(), &engine.persistentScene());
}

TEST_F(KeepAcrossScenesTest, SceneFilesCanNameIt) {
    RegisterCoreComponents();
    auto made = ComponentRegistry::Create("KeepAcrossScenes");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<KeepAcrossScenes*>(made.get()), nullptr);
}

}  // namespace
}  // namespace crowdrun
