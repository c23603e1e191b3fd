/*
 * Builds small levels from code so that gameplay tests need no scene files. SetUp registers the
 * component types, seeds the random numbers and adds skins and prefabs to the asset registry; the
 * Make functions then assemble objects from them. Each builder works inside a ConstructionScope
 * and returns pointers to the parts a test wants to poke or read. The helpers at the end count
 * runners, tags and log lines for the checks.
 */
#pragma once
// A small level built in code for the gameplay tests: a skin manager with seven skins, a crowd
// root with its leading runner, counter and panels, and builders for gates, obstacles, the
// finish line and the camera. Every test gets its own engine and its own settings file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/add_vibrations.h"
#include "core/kaleo_tool.h"
#include "gameplay/crowd_drag.h"
#include "gameplay/csmera_follow.h"
#include "gameplay/finish_line.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/hurdel.h"
#include "gameplay/indication.h"
#include "gameplay/m_calculation.h"
#include "gameplay/mouse_input.h"
#include "gameplay/movement.h"
#include "gameplay/player_increas_dec.h"
#include "gameplay/skin_manager.h"
#include "gameplay/surface_slider.h"
#include "platform/engine/engine.h"
#include "platform/haptics/haptics.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/platform_components.h"
#include "platform/random/random.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/asset.h"
#include "platform/scene/prefab.h"
#include "platform/scene/scene.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_mesh.h"
#include "platform/ui/ui_screen.h"
#include "tests/support/game_test.h"

namespace crowdrun::gameplay_test {

// Plain pointers that own nothing, valid only while the objects exist. Destroying `root` takes the
// leader, counter and volume with it; the two panels are separate objects and stay.
struct CrowdParts {
    GameObject* root = nullptr;
    Player_increas_dec* ctl = nullptr;
    GameObject* leader = nullptr;
    SkinnedMeshRenderer* leaderRenderer = nullptr;
    TextMesh* counter = nullptr;
    BoxCollider* volume = nullptr;
    GameObject* lossPanel = nullptr;
    GameObject* winPanel = nullptr;
    Text* winText = nullptr;
};

// In every array index 0 is the left gate and 1 the right, so one index picks matching parts.
struct GatePairParts {
    GameObject* group = nullptr;
    GameObject* gate[2] = {};
    M_Calculation* calc[2] = {};
    BoxCollider* collider[2] = {};
    TextMesh* label[2] = {};
};

enum class GateKind { Add, Sub, Mul, Div };

class GameplayTest : public GameTest {
protected:
    // One step at 60 frames a second, for tests that count single frames.
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        // The game's info lines are read back through `log`; only trouble goes to the console.
        Log::SetConsoleMinLevel(LogLevel::Warning);
        // Component types have to be known before MakePrefab is called, because the prefab texts
        // refer to them by name.
        RegisterPlatformComponents();
        RegisterGameplayComponents();
        // Vibrations go to the recorder kept in this fixture, where a test can read them.
        Haptics::SetBackend(&haptics);
        // A fixed seed makes every run draw the same random numbers.
        Random::Seed(12345);
        for (int i = 0; i < KaleoTool::kSkinCount; ++i) {
            // Red rises and blue falls by 0.1 a skin, from (0, 0.5, 1) for the first to (0.6, 0.5,
            // 0.4) for the seventh, so a test can tell skins apart by colour.
            auto m = std::make_shared<Material>(Color(0.1f * i, 0.5f, 1.0f - 0.1f * i));
            AssetRegistry::Add(Material::kAssetKind, "gp_skin" + std::to_string(i), m);
            // Loaded by the name it was just added under, so the add has to come first.
            skins.push_back(AssetRef<Material>::Load("gp_skin" + std::to_string(i)));
        }
        runnerPrefab = MakePrefab("gp_runner",
                                  R"({"name": "Runner", "tag": "man", "components": [
                 {"type": "SphereCollider",
                  "fields": {"isTrigger": true, "radius": 0.25, "center": [0, 0.6, 0]}}]})");
        coinPrefab = MakePrefab("gp_coin", R"({"name": "Coin"})");
        splashPrefab = MakePrefab("gp_splash", R"({"name": "Splash"})");
    }

    // A text that cannot be read fails the test with the parser's message but does not stop it.
    // The result is then null and is not registered, which is why the builders test their prefabs
    // before calling Root.
    std::shared_ptr<Prefab> MakePrefab(const std::string& name, const std::string& json) {
        std::string error;
        auto prefab = Prefab::FromJson(json, name, error);
        EXPECT_TRUE(prefab) << error;
        if (prefab) AssetRegistry::Add(Prefab::kAssetKind, name, prefab);
        return prefab;
    }

    SkinManager* MakeSkinManager() {
        GameObject* go = nullptr;
        SkinManager* manager = nullptr;
        {
            ConstructionScope scope(engine);
            go = GameObject::Create("SkinManager");
            manager = go->AddComponent<SkinManager>();
            // The skins are handed over while the scope is still open, so the manager has its list
            // by the time construction ends.
            manager->skiens = skins;
        }
        return manager;
    }

    // The crowd root at `at`, with the skin manager made first as the level scene expects.
    CrowdParts MakeCrowd(Vec3 at = {}, bool withSkinManager = true) {
        // A manager that already exists is kept, so a test with several crowds shares one. This
        // comes before the scope below is opened, so the manager's own scope has closed before any
        // part of the crowd is made.
        if (withSkinManager && !SkinManager::_instance) MakeSkinManager();
        CrowdParts c;
        ConstructionScope scope(engine);
        c.lossPanel = GameObject::Create("LossPanel");
        // Both panels start hidden; tests take an active panel as the sign of a win or a loss.
        c.lossPanel->SetActive(false);
        c.winPanel = GameObject::Create("WinPanel");
        // The coin text is a child of the win panel, and a test reads the payout from it.
        GameObject* coins = GameObject::Create("Coins", &c.winPanel->transform());
        c.winText = coins->AddComponent<Text>();
        c.winPanel->SetActive(false);

        c.root = GameObject::Create("Crowd");
        c.root->SetTag("Player");
        c.root->transform().SetPosition(at);
        c.root->AddComponent<Rigidbody>();
        c.volume = c.root->AddComponent<BoxCollider>();
        c.volume->isTrigger = true;
        // With the centre at 1.1 the volume reaches from y 0.2 to 2.0, half a unit to each side
        // and 0.75 ahead and behind.
        c.volume->size = Vec3{1, 1.8f, 1.5f};
        c.volume->center = Vec3{0, 1.1f, 0};

        c.leader = GameObject::Create("Leader", &c.root->transform());
        // The leader has the same tag and the same collider as the runner prefab, so triggers and
        // tag counts treat it like any other runner. Change both together.
        c.leader->SetTag("man");
        auto* leaderCollider = c.leader->AddComponent<SphereCollider>();
        leaderCollider->isTrigger = true;
        leaderCollider->radius = 0.25f;
        leaderCollider->center = Vec3{0, 0.6f, 0};
        c.leaderRenderer = c.leader->AddComponent<SkinnedMeshRenderer>();

        GameObject* counter = GameObject::Create("Counter", &c.root->transform());
        // At 2.4 the number floats clear of the crowd volume, whose top is at 2.0.
        counter->transform().SetLocalPosition(Vec3{0, 2.4f, 0});
        c.counter = counter->AddComponent<TextMesh>();

        // Added last, when the leader, counter and panels it is given already exist. All its
        // references are set inside the scope.
        c.ctl = c.root->AddComponent<Player_increas_dec>();
        // Null if the prefab could not be read, so the crowd is still built and the failure shows
        // up as the prefab's own error.
        c.ctl->man = runnerPrefab ? runnerPrefab->Root() : nullptr;
        c.ctl->lossScrene = c.lossPanel;
        c.ctl->render = c.leaderRenderer;
        c.ctl->text = c.counter;
        c.ctl->splashImage = splashPrefab ? splashPrefab->Root() : nullptr;
        c.ctl->winPanel = c.winPanel;
        return c;
    }

    // A gate pair: posts at child indexes 0 to 2, the gates at 3 (left) and 4 (right), each
    // half the track wide with its label as its first child.
    GatePairParts MakeGatePair(float z, GateKind left, GateKind right) {
        GatePairParts p;
        ConstructionScope scope(engine);
        p.group = GameObject::Create("GatePair");
        p.group->transform().SetPosition(Vec3{0, 0, z});
        // The posts must be created before the gates, because creation order sets the child index.
        for (int i = 0; i < 3; ++i)
            GameObject::Create("Post" + std::to_string(i), &p.group->transform());
        GateKind kinds[2] = {left, right};
        for (int side = 0; side < 2; ++side) {
            GameObject* g =
                GameObject::Create(side == 0 ? "LeftGate" : "RightGate", &p.group->transform());
            g->SetTag("action");
            // A gate 4.9 wide centred at 2.5 from the middle covers 0.05 to 4.95 on its side. That
            // leaves a gap of 0.1 between the two colliders, so they never overlap.
            g->transform().SetLocalPosition(Vec3{side == 0 ? -2.5f : 2.5f, 0, 0});
            p.calc[side] = g->AddComponent<M_Calculation>();
            p.calc[side]->useManual = true;
            // Sets the kind only; the operands keep their defaults until a test writes them.
            SetKind(*p.calc[side], kinds[side]);
            p.collider[side] = g->AddComponent<BoxCollider>();
            p.collider[side]->isTrigger = true;
            p.collider[side]->size = Vec3{4.9f, 3.4f, 0.4f};
            p.collider[side]->center = Vec3{0, 1.7f, 0};
            GameObject* label = GameObject::Create("Label", &g->transform());
            p.label[side] = label->AddComponent<TextMesh>();
            p.gate[side] = g;
        }
        return p;
    }

    // Writes all four flags, so exactly one is true afterwards and a gate can be given another
    // kind without clearing the old one.
    static void SetKind(M_Calculation& calc, GateKind kind) {
        calc.plus_b = kind == GateKind::Add;
        calc.minus_b = kind == GateKind::Sub;
        calc.multiplay_b = kind == GateKind::Mul;
        calc.devide_b = kind == GateKind::Div;
    }

    // The size is that of the trigger box, whose centre is not changed. A test that calls the
    // trigger method itself can leave it far from the crowd.
    GameObject* MakeObstacle(Vec3 at, Vec3 size) {
        ConstructionScope scope(engine);
        GameObject* go = GameObject::Create("Obstacle");
        go->transform().SetPosition(at);
        go->AddComponent<hurdel>();
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = size;
        return go;
    }

    // The box is 20 wide and 6 high with its base on the ground, so it spans more than the track.
    // It is 1 deep: a finish at z 5 is touched from z 4.5 on.
    finishLine* MakeFinish(float z) {
        ConstructionScope scope(engine);
        GameObject* go = GameObject::Create("FinishLine");
        go->transform().SetPosition(Vec3{0, 0, z});
        auto* finish = go->AddComponent<finishLine>();
        finish->coin = coinPrefab ? coinPrefab->Root() : nullptr;
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = Vec3{20, 6, 1};
        box->center = Vec3{0, 3, 0};
        return finish;
    }

    // The start position and the follow offset are given separately, so a test can begin with a
    // camera that is not where the offset would put it.
    CsmeraFollow* MakeCamera(Transform* target, Vec3 at, Vec3 offset) {
        ConstructionScope scope(engine);
        GameObject* go = GameObject::Create("Main Camera");
        go->transform().SetPosition(at);
        auto* follow = go->AddComponent<CsmeraFollow>();
        follow->target = target;
        follow->offset = offset;
        return follow;
    }

    // The movers of a crowd root, as the crowd prefab carries them.
    void AddMovers(CrowdParts& c, float minX, float maxX) {
        ConstructionScope scope(engine);
        // Units per second: in half a second of running the crowd covers 8.5 units, which is handy
        // when choosing distances for a test.
        c.root->AddComponent<ForwardMovement>()->_speed = 17;
        auto* input = c.root->AddComponent<MouseInput>();
        auto* side = c.root->AddComponent<SidewayMovement>();
        // The sideways mover gets its input from the MouseInput on the same root, so that one is
        // added first.
        side->_mouseInput = input;
        side->_minLimitAmount = minX;
        side->_maxLimitAmount = maxX;
        c.root->AddComponent<SurfaceSlider>();
        c.root->AddComponent<CrowdDrag>();
    }

    // Runners currently in the crowd list whose objects still exist.
    static int LiveRunners(const Player_increas_dec& ctl) {
        // An entry in the list can outlive its object. Comparing this with crowdCount shows
        // whether the list holds any such entries.
        int n = 0;
        for (const auto& r : ctl.crowd())
            if (r) ++n;
        return n;
    }

    // Cast to int so that checks can compare it with plain numbers without mixing signed and
    // unsigned.
    int CountTagged(const char* tag) {
        return static_cast<int>(engine.FindGameObjectsWithTag(tag).size());
    }

    // Keeps the order in which the lines were logged, so a test can check a sequence as well as
    // the contents.
    std::vector<std::string> InfoLines() const {
        std::vector<std::string> out;
        for (const LogLine& l : log.Lines())
            if (l.level == LogLevel::Info) out.push_back(l.text);
        return out;
    }
    // Counts lines of every level, and only those equal to the whole text; a line that merely
    // contains it does not count.
    size_t CountLines(const std::string& text) const {
        size_t n = 0;
        for (const LogLine& l : log.Lines())
            if (l.text == text) ++n;
        return n;
    }

    RecordingHapticsBackend haptics;
    std::vector<AssetRef<Material>> skins;
    // Held here so the templates last for the whole test, since the components are given only
    // their roots.
    std::shared_ptr<Prefab> runnerPrefab, coinPrefab, splashPrefab;
};

}  // namespace crowdrun::gameplay_test
