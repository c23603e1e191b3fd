// The fuzz corpus of the scene-file and prefab reader, replayed as the fuzzer reads it: every
// component type of the game registered, the shipped prefabs at hand, nothing brought to life.
// Seeds named "scene_*" build as a scene, "prefab_*" as a prefab, "bad_*" as neither.
#include <gtest/gtest.h>

#include <string>

#include "app/game_registration.h"
#include "platform/engine/engine.h"
#include "platform/scene/asset.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_file.h"
#include "tests/fuzz/scene_text_reader.h"
#include "tests/support/fuzz_corpus.h"
#include "tests/support/game_test.h"

namespace crowdrun {
namespace {

class SceneFileCorpusTest : public GameTest {
protected:
    void SetUp() override {
        AssetRegistry::SetAssetsRoot(std::string(CROWDRUN_TESTS_DIR) + "/../assets");
        RegisterGameComponents();
        std::string error;
        ASSERT_TRUE(InstallJsonScenes("scenes/build_list.json", error)) << error;
    }
};

// A failed read names its text first and fits on one line.
void ExpectOneLineError(const std::string& error, const char* label, const std::string& input) {
    EXPECT_EQ(error.rfind(std::string(label) + ": ", 0), 0u) << input << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << input << ": " << error;
}

// The prefabs an input places stay loaded as templates after the first read; a second read of
// the same input adds nothing more.
TEST_F(SceneFileCorpusTest, EveryInputBuildsAsSeededOrFailsWithOneLineAndLeavesNothing) {
    for (const auto& input : test::ReadFuzzCorpus("scene_file")) {
        SceneTextOutcome out;
        EXPECT_NO_THROW(out = ReadSceneText(engine, input.text)) << input.name;
        const size_t templates = engine.ObjectCount();
        EXPECT_NO_THROW(ReadSceneText(engine, input.text)) << input.name;
        EXPECT_EQ(engine.ObjectCount(), templates) << input.name << " left objects behind";
        EXPECT_EQ(engine.activeScene().rootCount(), 0) << input.name;
        if (!out.sceneBuilt) ExpectOneLineError(out.sceneError, kFuzzSceneLabel, input.name);
        if (!out.prefabBuilt) ExpectOneLineError(out.prefabError, kFuzzPrefabLabel, input.name);
        if (test::NameStartsWith(input, "scene_")) {
            EXPECT_TRUE(out.sceneBuilt) << input.name << ": " << out.sceneError;
        } else if (test::NameStartsWith(input, "prefab_")) {
            EXPECT_TRUE(out.prefabBuilt) << input.name << ": " << out.prefabError;
        } else if (test::NameStartsWith(input, "bad_")) {
            EXPECT_FALSE(out.sceneBuilt) << input.name;
            EXPECT_FALSE(out.prefabBuilt) << input.name;
        }
    }
}

}  // namespace
}  // namespace crowdrun
