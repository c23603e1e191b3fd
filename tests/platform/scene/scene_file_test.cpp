/*
 * Checks how JSON scenes and prefabs become objects, and that a file with a mistake changes
 * nothing. The Sf components supply fields of many kinds, and the fixture registers them and
 * points the assets root at a private copy of the JSON files. Some tests go through SceneManager,
 * where a build list is installed, a scene is requested and a frame is run before the result is
 * examined; others build from text directly. Prefabs are loaded once into a dormant template
 * outside all scenes, and placed objects are copies of it.
 */
#include "platform/scene/scene_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/prefab.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

// Counts OnDestroy calls on SfLabel and SfEverything. SetUp sets it to zero, and the broken-scene
// test requires it to stay there: a failed load may neither tear down the running scene nor run
// hooks on half-built objects.
int g_destroyed = 0;

// The kind is also the first part of the asset name in messages, as in "sftextures/nope".
struct SfTexture : Asset {
    static constexpr const char* kAssetKind = "sftextures";
};

// A plain struct with its own Fields can be a field itself or an element of a list. kTypeName is
// the name shown when a file uses a field it doesn't have, followed by the fields in the order
// they are visited here.
struct SfPoint {
    static constexpr const char* kTypeName = "SfPoint";
    float weight = 0;
    Vec2 offset;
    Ref<GameObject> target;
    void Fields(FieldVisitor& v) {
        v("weight", weight);
        v("offset", offset);
        v("target", target);
    }
};

class SfLabel : public Behaviour {
    CROWDRUN_COMPONENT(SfLabel)
    std::string text;
    void Fields(FieldVisitor& v) override { v("text", text); }
    void OnDestroy() override { ++g_destroyed; }
};

// One field of every kind.
class SfEverything : public Behaviour {
    // The expected error texts name these fields in paths such as "SfEverything.points[0].offset",
    // so renaming one in Fields also changes the JSON fixtures and the messages.
    CROWDRUN_COMPONENT(SfEverything)
    bool flag = false;
    int32_t count = 0;
    int64_t big = 0;
    float speed = 0;
    std::string title;
    Vec2 size;
    Vec3 offset;
    Color tint;
    Ref<GameObject> target;
    Ref<SfLabel> label;
    AssetRef<SfTexture> texture;
    std::vector<int32_t> numbers;
    std::vector<Ref<GameObject>> targets;
    SfPoint point;
    std::vector<SfPoint> points;

    int created = 0;
    // Taken inside OnCreate, because a look after the load could not tell whether the references
    // were set before the hook or after it.
    bool refsSetAtCreate = false;
    void Fields(FieldVisitor& v) override {
        v("flag", flag);
        v("count", count);
        v("big", big);
        v("speed", speed);
        v("title", title);
        v("size", size);
        v("offset", offset);
        v("tint", tint);
        v("target", target);
        v("label", label);
        v("texture", texture);
        v("numbers", numbers);
        v("targets", targets);
        v("point", point);
        v("points", points);
    }
    void OnCreate() override {
        ++created;
        // True only if both references already resolve. In the Level scene they point to objects
        // under another root, so the whole file has to be built and linked before the first hook
        // runs.
        refsSetAtCreate = target && label;
    }
    void OnDestroy() override { ++g_destroyed; }
};

// partner refers to a component and arrow to an object, though both are written as object paths.
// For partner, the object at the path must also have an SfGate, or the load fails.
class SfGate : public Behaviour {
    CROWDRUN_COMPONENT(SfGate)
    int32_t plus = 1;
    bool useManual = false;
    Ref<SfGate> partner;
    Ref<GameObject> arrow;
    // An unknown field's error lists the names in this order: "SfGate has plus, useManual,
    // partner, arrow".
    void Fields(FieldVisitor& v) override {
        v("plus", plus);
        v("useManual", useManual);
        v("partner", partner);
        v("arrow", arrow);
    }
};

// Holds references that leave the object's own tree: to a prefab's template, to a component on
// that template, to the prefab asset, and to objects elsewhere in the scene.
class SfCrowd : public Behaviour {
    CROWDRUN_COMPONENT(SfCrowd)
    Ref<GameObject> man;
    Ref<SfEverything> runnerLogic;
    Ref<GameObject> winPanel;
    Ref<SfGate> firstGate;
    AssetRef<Prefab> runnerPrefab;
    void Fields(FieldVisitor& v) override {
        v("man", man);
        v("runnerPrefab", runnerPrefab);
        v("runnerLogic", runnerLogic);
        v("winPanel", winPanel);
        v("firstGate", firstGate);
    }
};

fs::path FixturesDir() {
    return fs::path(CROWDRUN_TESTS_DIR) / "platform/scene/fixtures";
}

// A null object gives null back, so a lookup can be nested in another without a check in between.
GameObject* Child(GameObject* go, std::string_view path) {
    if (!go) return nullptr;
    Transform* t = go->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// Looks only at the top level of the active scene and returns the first match, or null.
GameObject* Root(std::string_view name) {
    for (GameObject* r : SceneManager::GetActiveScene().GetRootGameObjects())
        if (r->name() == name) return r;
    return nullptr;
}

// Gives null both when the asset is not found and when it is not a Prefab. Lookups go through the
// registry's cache, so while the prefab stays cached each call returns the same object, which the
// pointer comparisons below rely on.
std::shared_ptr<Prefab> LoadPrefab(const std::string& name) {
    return std::dynamic_pointer_cast<Prefab>(AssetRegistry::Find(Prefab::kAssetKind, name));
}

// Each test reads a private copy of the fixtures, so it may add broken files of its own.
class SceneFileTest : public EngineTest {
protected:
    void SetUp() override {
        ComponentRegistry::Register<SfLabel>();
        ComponentRegistry::Register<SfEverything>();
        ComponentRegistry::Register<SfGate>();
        ComponentRegistry::Register<SfCrowd>();
        static int counter = 0;
        root = fs::temp_directory_path() /
               ("crowdrun_scenefile_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        // A folder left by an earlier process with the same id would make the copy fail on files
        // that already exist.
        fs::remove_all(root);
        fs::copy(FixturesDir(), root, fs::copy_options::recursive);
        AssetRegistry::SetAssetsRoot(root.string());
        // Added by hand so the texture field can resolve "skin3" without a file or a loader.
        AssetRegistry::Add(SfTexture::kAssetKind, "skin3", std::make_shared<SfTexture>());
        g_destroyed = 0;
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(root / relative, std::ios::binary) << text;
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with
    // the failure recorded.
    void InstallFixtureBuildList() {
        std::string error;
        ASSERT_TRUE(InstallJsonScenes("scenes/build_list.json", error)) << error;
    }

    fs::path root;
};

TEST_F(SceneFileTest, LevelLoadsByNameWithForwardRefsPrefabCopiesAndOverrides) {
    InstallFixtureBuildList();
    SceneManager::LoadScene("Level");
    engine.RunFrame(0.02f);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Level");

    GameObject* crowd = Root("Crowd");
    GameObject* track = Root("Track");
    GameObject* canvas = Root("Canvas");
    ASSERT_TRUE(crowd && track && canvas);
    EXPECT_EQ(crowd->tag(), "Player");
    EXPECT_EQ(crowd->transform().localPosition(), Vec3(0, 0, 1));
    EXPECT_NEAR(crowd->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(crowd->transform().localScale(), Vec3(2, 2, 2));

    GameObject* winPanel = Child(canvas, "WinPanel");
    ASSERT_NE(winPanel, nullptr);
    EXPECT_FALSE(winPanel->activeSelf());

    // Every kind, set before any hook ran (refs included, forward ones too).
    auto* all = crowd->GetComponent<SfEverything>();
    ASSERT_NE(all, nullptr);
    // The component is switched off in the file, yet OnCreate has run once: being disabled does
    // not hold back creation.
    EXPECT_FALSE(all->enabled());
    EXPECT_EQ(all->created, 1);
    EXPECT_TRUE(all->refsSetAtCreate);
    EXPECT_TRUE(all->flag);
    EXPECT_EQ(all->count, -7);
    // Too large for 32 bits, so a value read through an int32 would be cut short.
    EXPECT_EQ(all->big, 9000000000LL);
    EXPECT_FLOAT_EQ(all->speed, 4.5f);
    EXPECT_EQ(all->title, "crowd");
    EXPECT_EQ(all->size, Vec2(1.5f, 2));
    EXPECT_EQ(all->offset, Vec3(1, 2, 3));
    // Channels are bytes divided by 255, so 128 gives about 0.502 and not 0.5.
    EXPECT_EQ(all->tint, Color(1, 128 / 255.0f, 0, 128 / 255.0f));
    EXPECT_EQ(all->target.Get(), winPanel);
    EXPECT_EQ(all->label.Get(), Child(winPanel, "Title")->GetComponent<SfLabel>());
    ASSERT_TRUE(all->texture);
    EXPECT_EQ(all->texture.Name(), "skin3");
    EXPECT_EQ(all->numbers, (std::vector<int32_t>{1, 2, 3}));
    GameObject* leader = Child(crowd, "Leader");
    ASSERT_NE(leader, nullptr);
    ASSERT_EQ(all->targets.size(), 4u);
    EXPECT_EQ(all->targets[0].Get(), leader);
    EXPECT_EQ(all->targets[1].Get(), crowd);
    // An empty entry keeps its place in the list, so Track is still found at index 3. It is unset,
    // not a reference to something dead.
    EXPECT_FALSE(all->targets[2].WasSet());
    EXPECT_EQ(all->targets[3].Get(), track);
    EXPECT_FLOAT_EQ(all->point.weight, 0.25f);
    EXPECT_EQ(all->point.offset, Vec2(4, 5));
    // References inside a nested struct, and inside a list of structs below, are resolved as those
    // directly on the component are.
    EXPECT_EQ(all->point.target.Get(), Child(leader, "Body"));
    ASSERT_EQ(all->points.size(), 2u);
    EXPECT_FLOAT_EQ(all->points[0].weight, 1);
    EXPECT_EQ(all->points[1].target.Get(), Child(track, "Gate2"));

    // "prefab:runner" is the dormant template: in no scene, no hook run on it.
    auto* crowdLogic = crowd->GetComponent<SfCrowd>();
    ASSERT_NE(crowdLogic, nullptr);
    auto runner = LoadPrefab("runner");
    ASSERT_TRUE(runner);
    // Pointer equality matters here: the field refers to the template itself, not to a copy made
    // for the scene.
    EXPECT_EQ(crowdLogic->man.Get(), runner->Root());
    EXPECT_EQ(crowdLogic->man->scene(), nullptr);
    EXPECT_EQ(crowdLogic->runnerPrefab.Get(), runner.get());
    EXPECT_EQ(crowdLogic->runnerLogic.Get(), runner->Root()->GetComponent<SfEverything>());
    EXPECT_EQ(crowdLogic->runnerLogic->created, 0);
    EXPECT_EQ(crowdLogic->winPanel.Get(), winPanel);

    // The placed runner is a live copy whose refs point into itself.
    EXPECT_EQ(leader->tag(), "Runner");
    EXPECT_EQ(leader->transform().localPosition(), Vec3(0, 0, 2));
    auto* leaderLogic = leader->GetComponent<SfEverything>();
    ASSERT_NE(leaderLogic, nullptr);
    // The placed copy has had its OnCreate, while the template it was copied from still counts 0
    // above.
    EXPECT_EQ(leaderLogic->created, 1);
    // Had the copy kept the template's references, this would be the template's Body and the
    // object would look outside its own tree.
    EXPECT_EQ(leaderLogic->target.Get(), Child(leader, "Body"));
    EXPECT_EQ(leaderLogic->label.Get(), Child(leader, "Body")->GetComponent<SfLabel>());
    EXPECT_EQ(leaderLogic->targets[0].Get(), leader);

    // Nested prefabs: each gate's partner is the other gate of the same pair copy.
    for (const char* pairName : {"Gate1", "Gate2"}) {
        SCOPED_TRACE(pairName);
        GameObject* pair = Child(track, pairName);
        ASSERT_NE(pair, nullptr);
        auto* left = Child(pair, "Left")->GetComponent<SfGate>();
        auto* right = Child(pair, "Right")->GetComponent<SfGate>();
        ASSERT_TRUE(left && right);
        EXPECT_EQ(left->partner.Get(), right);
        EXPECT_EQ(right->partner.Get(), left);
        EXPECT_EQ(left->arrow.Get(), Child(pair, "Left/Arrow"));
        // This reference sits on the pair's root and reaches into a gate that is a prefab of its
        // own, so it has to be moved to the copy across both levels.
        EXPECT_EQ(pair->GetComponent<SfEverything>()->target.Get(), Child(pair, "Right/Arrow"));
        EXPECT_TRUE(left->isActiveAndEnabled());
        EXPECT_EQ(right->plus, 3);
    }
    // A scene file can refer to objects inside a prefab it places, by the path they have after
    // placing.
    EXPECT_EQ(crowdLogic->firstGate.Get(), Child(track, "Gate1/Left")->GetComponent<SfGate>());
    EXPECT_EQ(Child(track, "Gate1")->transform().localPosition(), Vec3(0, 0, 20));

    // Overrides touch only the instance they are written on.
    auto* g1Left = Child(track, "Gate1/Left")->GetComponent<SfGate>();
    // Both gates come from one prefab. Different values on Gate1 and Gate2 show that an override
    // is written to the copy and not to the shared template.
    auto* g2Left = Child(track, "Gate2/Left")->GetComponent<SfGate>();
    EXPECT_EQ(g1Left->plus, 2);
    EXPECT_FALSE(g1Left->useManual);
    EXPECT_EQ(g2Left->plus, 10);
    EXPECT_TRUE(g2Left->useManual);
    EXPECT_EQ(Child(track, "Gate2/Right")->tag(), "Finish");
    EXPECT_EQ(Child(track, "Gate1/Right")->tag(), "Untagged");
    ASSERT_NE(Child(track, "Gate2/Right/Banner"), nullptr);
    EXPECT_FALSE(Child(track, "Gate2/Right/Banner")->activeSelf());
    EXPECT_NE(Child(track, "Gate1/Right/Sign"), nullptr);

    // Templates stay out of every search.
    EXPECT_EQ(engine.FindObjectsOfType<SfGate>(true).size(), 4u);
    // One each on Crowd, Leader, Gate1 and Gate2.
    EXPECT_EQ(engine.FindObjectsOfType<SfEverything>(true).size(), 4u);
    EXPECT_EQ(engine.Find("Runner"), nullptr);
    EXPECT_EQ(engine.Find("GatePair"), nullptr);
}

TEST_F(SceneFileTest, BuildListLoadsByIndexAndTemplatesOutliveSceneSwitches) {
    InstallFixtureBuildList();
    ASSERT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
    SceneManager::LoadScene(0);
    engine.RunFrame(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    ASSERT_NE(engine.Find("PlayButton"), nullptr);
    EXPECT_EQ(engine.Find("Menu")->GetComponent<SfEverything>()->tint, Color(0.5f, 0.25f, 1, 1));

    SceneManager::LoadScene(1);
    engine.RunFrame(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    // The button belongs to the Menu scene, so this shows that the previous scene was removed by
    // the switch.
    EXPECT_EQ(engine.Find("PlayButton"), nullptr);
    GameObject* tpl = engine.Find("Crowd")->GetComponent<SfCrowd>()->man.Get();
    ASSERT_NE(tpl, nullptr);
    // The reference notices if the template is destroyed. Comparing raw pointers alone could be
    // fooled by a new object at the same address.
    Ref<GameObject> templateRef(tpl);

    SceneManager::LoadScene("Menu");
    engine.RunFrame(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_EQ(templateRef.Get(), tpl);
    // Loading the prefab again after two scene switches gives the same template, so it was not
    // rebuilt.
    EXPECT_EQ(LoadPrefab("runner")->Root(), tpl);
}

TEST_F(SceneFileTest, InstantiatingATemplateGivesALiveCopyWithItsOwnRefs) {
    InstallPrefabLoader();
    // No scene has been loaded: a prefab needs only the engine.
    auto pair = LoadPrefab("gate_pair");
    ASSERT_TRUE(pair);
    GameObject* tpl = pair->Root();
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->scene(), nullptr);
    // Even a search that includes inactive objects finds nothing, since the template belongs to no
    // scene.
    EXPECT_EQ(engine.FindObjectOfType<SfGate>(true), nullptr);

    GameObject* copy = Instantiate(*tpl);
    engine.RunFrame(0.02f);
    ASSERT_NE(copy, nullptr);
    // The template has no scene to pass on, so the copy joins the active one.
    EXPECT_EQ(copy->scene(), &SceneManager::GetActiveScene());
    EXPECT_EQ(engine.Find("GatePair(Clone)"), copy);
    auto* left = Child(copy, "Left")->GetComponent<SfGate>();
    auto* right = Child(copy, "Right")->GetComponent<SfGate>();
    EXPECT_EQ(left->partner.Get(), right);
    EXPECT_EQ(left->arrow.Get(), Child(copy, "Left/Arrow"));
    EXPECT_TRUE(left->isActiveAndEnabled());
    EXPECT_TRUE(left->started());
    EXPECT_EQ(copy->GetComponent<SfEverything>()->created, 1);
    // Two gates from the one copy; the template's two are not counted.
    EXPECT_EQ(engine.FindObjectsOfType<SfGate>(true).size(), 2u);

    // The template is untouched and still asleep.
    auto* tplLeft = Child(tpl, "Left")->GetComponent<SfGate>();
    // Copying must redirect references in the copy only, so the template's own still point at its
    // own gates.
    EXPECT_EQ(tplLeft->partner.Get(), Child(tpl, "Right")->GetComponent<SfGate>());
    EXPECT_FALSE(tplLeft->isActiveAndEnabled());
    EXPECT_EQ(tpl->GetComponent<SfEverything>()->created, 0);

    // A second copy made through the prefab itself, with a position. Its gates must refer to each
    // other and not to those of the first copy.
    GameObject* placed = pair->Instantiate(Vec3(0, 0, 5), Quat());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->transform().position(), Vec3(0, 0, 5));
    EXPECT_EQ(Child(placed, "Right")->GetComponent<SfGate>()->partner.Get(),
              Child(placed, "Left")->GetComponent<SfGate>());
}

TEST_F(SceneFileTest, TemplateIsBuiltAgainUnderALaterEngine) {
    InstallPrefabLoader();
    // Declared outside the block so the prefab outlives the engine that first built its template.
    std::shared_ptr<Prefab> runner;
    {
        Engine first;  // builds the template and takes it along when it goes
        runner = LoadPrefab("runner");
        ASSERT_TRUE(runner && runner->Root());
    }
    Engine later;
    // The earlier template went with its engine, so Root has to build a new one under the engine
    // that is running now.
    GameObject* tpl = runner->Root();
    ASSERT_NE(tpl, nullptr);
    // The second build has to resolve references as well, not only create the objects.
    EXPECT_EQ(tpl->GetComponent<SfEverything>()->target.Get(), Child(tpl, "Body"));
    GameObject* copy = runner->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<SfEverything>()->target.Get(), Child(copy, "Body"));
}

// Each broken file fails its load with one error naming the file, object and field, and the
// scene that was running stays as it was.
// Files nested thousands deep used to overflow the stack while being built; they are refused
// with their depth, whether the nesting is in the file or in the prefabs it places.
TEST_F(SceneFileTest, ObjectsNestedTooDeepAreRefusedWithTheirDepth) {
    InstallFixtureBuildList();  // and with it the prefab loader
    // Writes a chain of nested objects in which levels counts the objects, the outermost included.
    // For example, chain(2, "") gives {"name": "N0", "children": [{"name": "N1"}]}. The leaf text
    // goes into the innermost object, before the brackets close.
    auto chain = [](int levels, const std::string& leaf) {
        std::string text = "{\"name\": \"N0\"";
        for (int i = 1; i < levels; ++i)
            text += ", \"children\": [{\"name\": \"N" + std::to_string(i) + "\"";
        text += leaf;
        for (int i = 1; i < levels; ++i) text += "}]";
        return text + "}";
    };
    // The first value is one past the limit and catches an off-by-one; the others are deep enough
    // to strain code that recurses once per level.
    const int tooDeep[] = {kMaxObjectDepth + 1, 3000, 10000};
    for (int levels : tooDeep) {
        SCOPED_TRACE(levels);
        std::string error;
        EXPECT_FALSE(BuildSceneFromJson("{\"objects\": [" + chain(levels, "") + "]}",
                                        "scenes/deep.json", error));
        // The message gives the full depth of the file, not the level at which the limit was
        // passed.
        EXPECT_EQ(error, "scenes/deep.json: objects nested " + std::to_string(levels) +
                             " levels deep; at most " + std::to_string(kMaxObjectDepth) +
                             " are allowed");
    }
    std::string error;
    // Exactly the limit is still accepted.
    EXPECT_TRUE(BuildSceneFromJson("{\"objects\": [" + chain(kMaxObjectDepth, "") + "]}",
                                   "scenes/ok.json", error))
        << error;

    // A prefab 40 deep is fine on its own and too deep 30 levels down.
    Write("prefabs/tower.json", chain(40, ""));
    EXPECT_TRUE(
        BuildSceneFromJson(R"({"objects": [{"prefab": "tower"}]})", "scenes/one.json", error))
        << error;
    // The prefab is a child of the 30th object, so its own 40 levels end at 30 + 40 = 70. Neither
    // file is too deep alone, so the depth has to be counted across the placing.
    EXPECT_FALSE(BuildSceneFromJson(
        "{\"objects\": [" + chain(30, ", \"children\": [{\"prefab\": \"tower\"}]") + "]}",
        "scenes/stack.json", error));
    // The limit is written out as 64 here, so changing kMaxObjectDepth means changing this text
    // and checking that 40 levels still fit and 70 do not.
    EXPECT_EQ(error, "scenes/stack.json: objects nested 70 levels deep; at most 64 are allowed");
}

TEST_F(SceneFileTest, BrokenScenesFailWithOneClearErrorAndKeepTheCurrentScene) {
    struct Case {
        const char* text;   // null: no file at all
        const char* error;  // after "scenes/broken.json: " unless it starts with '!'
    };
    // The cases run through field values, references, object keys, JSON syntax, prefabs, overrides
    // and a missing file. An error inside a prefab is reported as a chain, first the place in the
    // scene, then the prefab and its file, then the place in that file. The cycle case shows this
    // over three prefabs.
    const Case cases[] = {
        {R"({"objects": [{"name": "Track", "children": [{"name": "Gate2",
            "components": [{"type": "SfGate", "fields": {"plus": "3"}}]}]}]})",
         "/Track/Gate2 SfGate.plus: expected int, got string"},
        {R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})",
         "/A: unknown component type \"NoSuchThing\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfGate", "fields": {"plsu": 1}}]}]})",
         "/A SfGate.plsu: unknown field (SfGate has plus, useManual, partner, arrow)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfGate", "fields": {"arrow": "/Nowhere"}}]}]})",
         "/A SfGate.arrow: no object at \"/Nowhere\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfGate", "fields": {"arrow": ".."}}]}]})",
         "/A SfGate.arrow: no object at \"..\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfGate", "fields": {"partner": "/B"}}]},
                         {"name": "B"}]})",
         "/A SfGate.partner: \"/B\" has no SfGate component"},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfGate", "fields": {"partner": 5}}]}]})",
         "/A SfGate.partner: expected an object path, \"prefab:<name>\" or null, got int"},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "/A position: expected [x, y, z], got 2 numbers"},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfEverything",
            "fields": {"points": [{"offset": [1, "x"]}]}}]}]})",
         "/A SfEverything.points[0].offset: [1]: expected float, got string"},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfEverything", "fields": {"numbers": [1, "x"]}}]}]})",
         "/A SfEverything.numbers[1]: expected int, got string"},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfEverything", "fields": {"count": 3000000000}}]}]})",
         "/A SfEverything.count: 3000000000 is out of range for int"},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfEverything", "fields": {"tint": "#12345"}}]}]})",
         "/A SfEverything.tint: \"#12345\" is not a color"},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfEverything", "fields": {"point": {"wieght": 1}}}]}]})",
         "/A SfEverything.point.wieght: unknown field (SfPoint has weight, offset, target)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfEverything", "fields": {"texture": "nope"}}]}]})",
         "/A SfEverything.texture: no asset \"sftextures/nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "SfCrowd", "fields": {"man": "prefab:nope"}}]}]})",
         "/A SfCrowd.man: prefab \"nope\": prefabs/nope.json: cannot open"},
        {R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})", "/A: unknown key \"postion\""},
        {R"({"objects": [{"name": "A", "overrides": {}}]})",
         "/A: unknown key \"overrides\" (overrides need a \"prefab\")"},
        {R"({"objects": [{"name": "A",, }]})", "malformed JSON: parse error at line 1"},
        {R"({"object": []})", "unknown key \"object\""},
        {R"({"objects": [{"prefab": "nope"}]})",
         "/nope: prefab \"nope\": prefabs/nope.json: cannot open"},
        {R"({"objects": [{"prefab": "../scenes/menu"}]})",
         "/../scenes/menu: prefab \"../scenes/menu\": \"../scenes/menu\" is not a prefab name "
         "inside "
         "the assets folder"},
        {R"({"objects": [{"prefab": "broken_field"}]})",
         "/broken_field: prefab \"broken_field\": prefabs/broken_field.json: /Broken SfGate.plus: "
         "expected int, got float"},
        {R"({"objects": [{"prefab": "cycle_a"}]})",
         "/cycle_a: prefab \"cycle_a\": prefabs/cycle_a.json: /A/cycle_b: prefab \"cycle_b\": "
         "prefabs/cycle_b.json: /B/cycle_a: prefab \"cycle_a\": prefab cycle: cycle_a -> cycle_b "
         "-> cycle_a"},
        {R"({"objects": [{"prefab": "gate", "overrides": {"5": {"active": false}}}]})",
         "/Gate overrides \"5\": no child 5 under /Gate (it has 2)"},
        {R"({"objects": [{"prefab": "gate", "overrides": {"Arrow": {"components": {"SfGate": {"plus": 1}}}}}]})",
         "/Gate/Arrow override: no SfGate component to override"},
        {R"({"objects": [{"prefab": "gate", "overrides": {".": {"components": {"SfGate": {"plus": true}}}}}]})",
         "/Gate SfGate.plus: expected int, got bool"},
        {nullptr, "!scenes/broken.json: cannot open"},
    };

    SceneManager::SetFileReader(std::make_shared<JsonSceneFileReader>());
    InstallPrefabLoader();
    // The list is set by hand because it needs a "Broken" entry whose file is rewritten for each
    // case.
    SceneManager::SetBuildList(
        {{"Menu", "scenes/menu.json", nullptr}, {"Broken", "scenes/broken.json", nullptr}});
    // Menu is the scene that has to survive every failed load below.
    ASSERT_TRUE(engine.LoadSceneNow(0));
    // Load the good prefabs first so a failed load can be checked to leave no object behind.
    for (const char* name : {"runner", "gate", "gate_pair"}) ASSERT_TRUE(LoadPrefab(name));
    GameObject* button = engine.Find("PlayButton");
    ASSERT_NE(button, nullptr);
    // Together with the pointer, this tells the original button from one in a Menu scene that was
    // torn down and loaded again.
    Ref<GameObject> buttonRef(button);
    size_t objects = engine.ObjectCount();

    // The errors are expected, so they are kept off the console and read from the sink.
    Log::SetConsoleEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        // Removed even when a new text follows, so the case without a text finds no file left by
        // the case before it.
        fs::remove(root / "scenes/broken.json");
        if (c.text) Write("scenes/broken.json", c.text);
        // A new sink for each case, so the single error required below belongs to this load alone.
        CapturingLogSink log;
        SceneManager::LoadScene("Broken");
        engine.RunFrame(0.02f);

        // Stops here if nothing was logged, because front() on an empty list is not valid.
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        std::string line = log.Lines().front().text;
        // The mark stands for a message that is complete as written. For "!scenes/broken.json:
        // cannot open", c.error + 1 skips the mark; the other cases get the file name put in
        // front.
        std::string expected = c.error[0] == '!' ? std::string(c.error + 1)
                                                 : std::string("scenes/broken.json: ") + c.error;
        EXPECT_NE(line.find("scene \"Broken\" failed to load: " + expected), std::string::npos)
            << line;

        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
        EXPECT_EQ(buttonRef.Get(), button);
        EXPECT_EQ(engine.Find("PlayButton"), button);
        EXPECT_TRUE(button->GetComponent<SfLabel>()->isActiveAndEnabled());
        // The same count as before the load means that objects built before the mistake was found
        // are gone again.
        EXPECT_EQ(engine.ObjectCount(), objects);
        EXPECT_EQ(g_destroyed, 0);
    }
    Log::SetConsoleEnabled(true);
    // The exact text of the first case, as a level designer sees it.
    Write("scenes/broken.json", cases[0].text);
    std::string error;
    Scene scratch;
    // Calling the reader directly leaves out the "failed to load" wording that comes with a load
    // by name, so the whole message can be compared.
    JsonSceneFileReader reader;
    EXPECT_FALSE(reader.Build({"Broken", "scenes/broken.json", nullptr}, scratch, error));
    EXPECT_EQ(error, "scenes/broken.json: /Track/Gate2 SfGate.plus: expected int, got string");
    EXPECT_EQ(engine.ObjectCount(), objects);
}

TEST_F(SceneFileTest, BadBuildListIsReportedAndKeepsTheCurrentList) {
    // A list with one entry is in place first, so a failed install that cleared or partly replaced
    // it would show.
    SceneManager::SetBuildList({{"Only", "scenes/menu.json", nullptr}});
    // The expected texts are only beginnings; two of them stop before the part that depends on the
    // details.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"scenes": [{"name": "A", "path": "scenes/a.json"}, {"name": "A", "path": "scenes/b.json"}]})",
         "scenes/list.json: scenes[1]: a second scene named \"A\""},
        {R"({"scenes": [{"name": "A", "path": "../secret.json"}]})",
         "scenes/list.json: scenes[0]: \"../secret.json\" is not a path inside the assets folder"},
        {R"({"scenes": [{"name": "A"}]})", "scenes/list.json: scenes[0]: expected {\"name\""},
        {R"({"scenes": )", "scenes/list.json: malformed JSON"},
    };
    for (auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        Write("scenes/list.json", text);
        std::string error;
        EXPECT_FALSE(InstallJsonScenes("scenes/list.json", error));
        // rfind with position 0 can match only at the start, so this tests that the error begins
        // with the expected text.
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
        // An ASSERT, since the next line reads entry 0 and needs it to exist.
        ASSERT_EQ(SceneManager::sceneCountInBuildSettings(), 1);
        EXPECT_EQ(SceneManager::BuildList()[0].name, "Only");
    }
}

TEST_F(SceneFileTest, SceneTextBuiltOutsideALoadComesToLifeInTheActiveScene) {
    InstallPrefabLoader();
    std::string error;
    // "/Later" is used before the object of that name appears in the text. That object is a runner
    // prefab placed under a new name, so the path has to be looked up after all objects are built
    // and by the new name.
    ASSERT_TRUE(BuildSceneFromJson(R"({"objects": [
        {"name": "Holder", "components": [{"type": "SfCrowd", "fields": {"man": "prefab:runner", "winPanel": "/Later"}}]},
        {"prefab": "runner", "name": "Later"}]})",
                                   "inline", error))
        << error;
    GameObject* holder = engine.Find("Holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetComponent<SfCrowd>()->winPanel.Get(), engine.Find("Later"));
    // No frame has been run since the build, so OnCreate ran as part of it.
    EXPECT_EQ(engine.Find("Later")->GetComponent<SfEverything>()->created, 1);

    size_t objects = engine.ObjectCount();
    // X is correct and comes before the mistake in Y, so it shows whether a failed build takes
    // back what it already made. The number 1 is not accepted as a bool.
    EXPECT_FALSE(BuildSceneFromJson(R"({"objects": [{"name": "X"}, {"name": "Y", "active": 1}]})",
                                    "inline", error));
    EXPECT_EQ(error, "inline: /Y active: expected bool, got int");
    EXPECT_EQ(engine.ObjectCount(), objects);
    EXPECT_EQ(engine.Find("X"), nullptr);
}

}  // namespace
}  // namespace crowdrun
