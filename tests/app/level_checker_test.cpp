// The level checker: every scene of the shipped build list, loaded the way the game loads it,
// holds what the game code relies on, and every level can be won from a crowd of one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game_registration.h"
#include "core/core_components.h"
#include "core/event_manager.h"
#include "core/kaleo_tool.h"
#include "gameplay/csmera_follow.h"
#include "gameplay/finish_line.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/hurdel.h"
#include "gameplay/m_calculation.h"
#include "gameplay/movement.h"
#include "gameplay/player_increas_dec.h"
#include "gameplay/skin_manager.h"
#include "gameplay/track_view.h"
#include "platform/engine/engine.h"
#include "platform/platform_components.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/scene/asset.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_file.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_mesh.h"
#include "platform/ui/ui_system.h"
#include "sdk/full_screen_ad.h"
#include "sdk/main_panel.h"
#include "tests/support/temp_prefs.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

// What a gate does, as far as the scene decides it. Random gates draw their kind before their
// first frame, so the checker treats them as unknown.
enum class GateKind { Add, Sub, Mul, Div, Random, Nothing };

// The operand ranges M_Calculation draws from: add and subtract 5..49, divide 2..4, multiply 2.
int64_t WorstAfter(GateKind kind, int64_t n) {
    switch (kind) {
        case GateKind::Add:
            return n + 5;
        case GateKind::Sub:
            return n - 49;
        case GateKind::Mul:
            return n * 2;
        case GateKind::Div:
            return (n + 3) / 4;  // the crowd keeps ceil(n / 4)
        case GateKind::Random:
            return std::min<int64_t>({n + 5, n - 49, n * 2});
        case GateKind::Nothing:
            return n;
    }
    return n;
}

const char* KindName(GateKind kind) {
    switch (kind) {
        case GateKind::Add:
            return "add";
        case GateKind::Sub:
            return "subtract";
        case GateKind::Mul:
            return "multiply";
        case GateKind::Div:
            return "divide";
        case GateKind::Random:
            return "random";
        case GateKind::Nothing:
            return "no kind";
    }
    return "?";
}

// One thing the crowd meets on its way: a gate pair or a row of obstacles.
struct TrackStep {
    enum Type { Pair, Row } type = Pair;
    float z = 0;
    GateKind left = GateKind::Random;
    GateKind right = GateKind::Random;
    std::string name;
};

struct Verdict {
    bool winnable = true;
    int64_t finishCrowd = 0;  // the crowd a good player is sure to bring to the finish
    std::string why;
};

// A crowd of 1 takes, at every pair, the gate whose worst draw leaves more runners, and loses
// one runner per obstacle row; it must never drop to zero on the way.
Verdict JudgeTrack(std::vector<TrackStep> steps) {
    std::stable_sort(steps.begin(), steps.end(),
                     [](const TrackStep& a, const TrackStep& b) { return a.z < b.z; });
    Verdict v;
    int64_t n = 1;
    for (const TrackStep& s : steps) {
        if (s.type == TrackStep::Row)
            n -= 1;
        else
            n = std::max(WorstAfter(s.left, n), WorstAfter(s.right, n));
        if (n < 1) {
            std::ostringstream out;
            out << s.name << " at z " << s.z << " can leave no runner";
            if (s.type == TrackStep::Pair)
                out << " (" << KindName(s.left) << " | " << KindName(s.right) << ")";
            v.winnable = false;
            v.why = out.str();
            v.finishCrowd = 0;
            return v;
        }
    }
    v.finishCrowd = n;
    return v;
}

TEST(LevelArithmetic, AGoodPlayerFromOneRunnerSurvivesOnlyFairTracks) {
    using K = GateKind;
    auto pair = [](float z, K l, K r) { return TrackStep{TrackStep::Pair, z, l, r, "pair"}; };
    auto row = [](float z) { return TrackStep{TrackStep::Row, z, K::Random, K::Random, "row"}; };
    struct Case {
        const char* what;
        std::vector<TrackStep> steps;
        bool winnable;
        int finishCrowd;
    };
    const Case cases[] = {
        {"an add gate first, then a double",
         {pair(30, K::Random, K::Add), pair(60, K::Mul, K::Sub)},
         true,
         12},
        {"the steps are taken in track order, not file order",
         {pair(60, K::Mul, K::Sub), pair(30, K::Add, K::Sub)},
         true,
         12},
        {"two random gates first may both subtract", {pair(30, K::Random, K::Random)}, false, 0},
        {"a multiply first doubles a crowd of one", {pair(30, K::Mul, K::Div)}, true, 2},
        {"an obstacle before any gate knocks the only runner out",
         {row(20), pair(30, K::Add, K::Add)},
         false,
         0},
        {"each row costs one runner",
         {pair(30, K::Add, K::Sub), row(50), row(70), row(90)},
         true,
         3},
        {"a divide keeps at least one of a crowd",
         {pair(30, K::Add, K::Sub), pair(60, K::Div, K::Div)},
         true,
         2},
        {"a small crowd takes the divide over a big subtract",
         {pair(30, K::Add, K::Add), pair(40, K::Mul, K::Mul), pair(50, K::Sub, K::Div)},
         true,
         3},
        {"a random gate is no better than a subtract",
         {pair(30, K::Add, K::Add), pair(40, K::Random, K::Sub)},
         false,
         0},
        {"a gate with no kind changes nothing", {pair(30, K::Nothing, K::Nothing)}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Verdict v = JudgeTrack(c.steps);
        EXPECT_EQ(v.winnable, c.winnable) << v.why;
        EXPECT_EQ(v.finishCrowd, c.finishCrowd);
    }
}

std::string AssetsDir() {
    if (const char* env = std::getenv("CROWDRUN_ASSETS"); env && *env) return env;
    return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "assets").string();
}

GameObject* ChildAt(GameObject& go, int index) {
    const auto& kids = go.transform().children();
    return index >= 0 && index < static_cast<int>(kids.size()) ? &kids[index]->gameObject()
                                                               : nullptr;
}

std::string PathOf(const GameObject& go) {
    return go.transform().Path();
}

bool HasTrigger(const GameObject& go) {
    for (Collider* c : go.GetComponents<Collider>())
        if (c->isTrigger) return true;
    return false;
}

GateKind KindOf(const M_Calculation& gate) {
    if (!gate.useManual) return GateKind::Random;
    // The crowd applies the first flag in this order.
    if (gate.plus_b) return GateKind::Add;
    if (gate.minus_b) return GateKind::Sub;
    if (gate.multiplay_b) return GateKind::Mul;
    if (gate.devide_b) return GateKind::Div;
    return GateKind::Nothing;
}

int FlagCount(const M_Calculation& gate) {
    return int(gate.plus_b) + int(gate.minus_b) + int(gate.multiplay_b) + int(gate.devide_b);
}

// Everything a level scene must hold for the gameplay code; one line per problem found.
struct LevelReport {
    std::vector<std::string> problems;
    std::vector<TrackStep> steps;
    float trackLength = 0;

    void Fail(std::string line) { problems.push_back(std::move(line)); }
    std::string Text() const {
        std::string all;
        for (const std::string& p : problems) all += "\n  " + p;
        return all;
    }
};

LevelReport InspectLevel(Engine& engine) {
    LevelReport r;
    if (engine.FindGameObjectsWithTag("man").empty()) r.Fail("no object tagged \"man\"");
    if (engine.FindGameObjectsWithTag("action").empty()) r.Fail("no object tagged \"action\"");

    for (const char* name : {"CoinTxt", "levlCount"}) {
        GameObject* go = engine.Find(name);
        if (!go)
            r.Fail(std::string("no object named \"") + name + "\"");
        else if (!go->GetComponent<Text>())
            r.Fail(PathOf(*go) + " has no UI Text");
    }

    // The crowd: one root, its leading runner first.
    std::vector<Player_increas_dec*> crowds = engine.FindObjectsOfType<Player_increas_dec>(true);
    Player_increas_dec* crowd = crowds.size() == 1 ? crowds.front() : nullptr;
    if (crowds.size() != 1) r.Fail(std::to_string(crowds.size()) + " crowds (Player_increas_dec)");
    float startZ = 0;
    if (crowd) {
        GameObject& root = crowd->gameObject();
        startZ = root.transform().position().z;
        std::string at = PathOf(root);
        if (root.CompareTag("man")) r.Fail(at + ": the crowd root is tagged \"man\"");
        GameObject* leader = ChildAt(root, 0);
        if (!leader) {
            r.Fail(at + " has no leading runner");
        } else {
            if (!leader->CompareTag("man")) r.Fail(PathOf(*leader) + " is not tagged \"man\"");
            auto* skin = leader->GetComponent<SkinnedMeshRenderer>();
            if (!skin) r.Fail(PathOf(*leader) + " has no SkinnedMeshRenderer");
            if (!crowd->render || crowd->render.Get() != skin)
                r.Fail(at + " Player_increas_dec.render is not the leading runner's renderer");
            if (!leader->GetComponent<Collider>()) r.Fail(PathOf(*leader) + " has no collider");
        }
        if (!crowd->man)
            r.Fail(at + " Player_increas_dec.man is not set");
        else if (!crowd->man->CompareTag("man") || !crowd->man->GetComponent<Collider>() ||
                 !crowd->man->GetComponent<SkinnedMeshRenderer>())
            r.Fail(at + " Player_increas_dec.man needs the tag \"man\", a collider and a renderer");
        if (!crowd->text) r.Fail(at + " Player_increas_dec.text (the counter) is not set");
        if (!crowd->splashImage) r.Fail(at + " Player_increas_dec.splashImage is not set");
        if (!crowd->lossScrene) r.Fail(at + " Player_increas_dec.lossScrene is not set");
        if (!crowd->winPanel) {
            r.Fail(at + " Player_increas_dec.winPanel is not set");
        } else {
            GameObject* coins = ChildAt(*crowd->winPanel, 0);
            if (!coins || !coins->GetComponent<Text>())
                r.Fail(PathOf(*crowd->winPanel) + ": its first child has no UI Text for the coins");
        }
        auto* body = root.GetComponent<Rigidbody>();
        if (!body || !body->isKinematic) r.Fail(at + " has no kinematic Rigidbody");
        if (!HasTrigger(root)) r.Fail(at + " has no trigger collider for the gates");
        if (!root.GetComponent<ForwardMovement>()) r.Fail(at + " has no ForwardMovement");
        auto* side = root.GetComponent<SidewayMovement>();
        if (!side || !(side->_minLimitAmount < side->_maxLimitAmount))
            r.Fail(at + " has no SidewayMovement with limits min < max");
    }

    // Gates: in pairs under a common parent, as its children 3 and 4.
    std::set<GameObject*> pairs;
    for (M_Calculation* gate : engine.FindObjectsOfType<M_Calculation>(true)) {
        GameObject& go = gate->gameObject();
        std::string at = PathOf(go);
        if (!go.CompareTag("action")) r.Fail(at + " is a gate not tagged \"action\"");
        if (!HasTrigger(go)) r.Fail(at + " is a gate without a trigger collider");
        GameObject* label = ChildAt(go, 0);
        if (!label || !label->GetComponent<TextMesh>())
            r.Fail(at + ": the gate's first child has no TextMesh label");
        if (gate->useManual && FlagCount(*gate) != 1)
            r.Fail(at + " is a manual gate with " + std::to_string(FlagCount(*gate)) +
                   " kinds set (it needs exactly one)");
        Transform* parent = go.transform().parent();
        if (!parent) {
            r.Fail(at + " is a gate without a pair parent");
            continue;
        }
        GameObject& pair = parent->gameObject();
        if (ChildAt(pair, 3) != &go && ChildAt(pair, 4) != &go)
            r.Fail(at + " is not child 3 or 4 of its pair");
        pairs.insert(&pair);
    }
    for (GameObject* pair : pairs) {
        TrackStep step{TrackStep::Pair, pair->transform().position().z, GateKind::Random,
                       GateKind::Random, PathOf(*pair)};
        for (int index : {3, 4}) {
            GameObject* g = ChildAt(*pair, index);
            M_Calculation* calc = g ? g->GetComponent<M_Calculation>() : nullptr;
            if (!calc || !g->GetComponent<Collider>()) {
                r.Fail(PathOf(*pair) + ": child " + std::to_string(index) +
                       " is not a gate with M_Calculation and a collider");
                continue;
            }
            (index == 3 ? step.left : step.right) = KindOf(*calc);
        }
        r.steps.push_back(step);
    }

    // Obstacles: rows are the obstacles standing within a few units of each other along Z.
    std::vector<std::pair<float, std::string>> obstacles;
    for (hurdel* h : engine.FindObjectsOfType<hurdel>(true)) {
        if (!HasTrigger(h->gameObject()))
            r.Fail(PathOf(h->gameObject()) + " is an obstacle without a trigger collider");
        obstacles.emplace_back(h->transform().position().z, PathOf(h->gameObject()));
    }
    std::sort(obstacles.begin(), obstacles.end());
    for (size_t i = 0; i < obstacles.size(); ++i)
        if (i == 0 || obstacles[i].first - obstacles[i - 1].first > 3.0f)
            r.steps.push_back({TrackStep::Row, obstacles[i].first, GateKind::Random,
                               GateKind::Random, obstacles[i].second});

    std::vector<finishLine*> finishes = engine.FindObjectsOfType<finishLine>(true);
    if (finishes.size() != 1) r.Fail(std::to_string(finishes.size()) + " finish lines");
    if (!finishes.empty()) {
        finishLine* f = finishes.front();
        std::string at = PathOf(f->gameObject());
        if (!f->coin) r.Fail(at + " finishLine.coin is not set");
        if (!HasTrigger(f->gameObject())) r.Fail(at + " has no trigger collider");
        float finishZ = f->transform().position().z;
        r.trackLength = finishZ - startZ;
        if (r.trackLength <= 0) r.Fail(at + " is not ahead of the crowd");
        for (const TrackStep& s : r.steps)
            if (s.z <= startZ || s.z >= finishZ)
                r.Fail(s.name + " is not between the crowd and the finish line");
    }

    std::vector<CsmeraFollow*> cameras = engine.FindObjectsOfType<CsmeraFollow>(true);
    if (cameras.size() != 1) r.Fail(std::to_string(cameras.size()) + " camera follows");
    for (CsmeraFollow* follow : cameras) {
        if (!follow->gameObject().GetComponent<Camera>())
            r.Fail(PathOf(follow->gameObject()) + " follows without a Camera");
        if (!crowd || follow->target.Get() != &crowd->transform())
            r.Fail(PathOf(follow->gameObject()) + " CsmeraFollow.target is not the crowd");
    }

    // The first pair the crowd meets must let a crowd of one grow.
    auto first = std::min_element(r.steps.begin(), r.steps.end(),
                                  [](const TrackStep& a, const TrackStep& b) { return a.z < b.z; });
    if (first == r.steps.end() || first->type != TrackStep::Pair ||
        (first->left != GateKind::Add && first->right != GateKind::Add))
        r.Fail("the first thing on the track is not a gate pair with a manual add gate");
    return r;
}

// A scripted good player: it steers to the gate of each pair that leaves more runners and,
// around each obstacle row, to the side of the track the row leaves free.
class GoodPlayer {
public:
    struct Outcome {
        bool won = false;
        int finishers = 0;
        std::string problem;
    };

    Outcome Play(Engine& engine, float frame) {
        Outcome out;
        Player_increas_dec* crowd = FindCrowd();
        std::optional<CrowdLimits> limits = FindCrowdLimits();
        std::optional<float> finish = FinishLineZ();
        if (!crowd || !limits || !finish) {
            out.problem = "no crowd, limits or finish line";
            return out;
        }
        Plan(*limits);
        Ref<Player_increas_dec> alive(crowd);
        EventManager::Instance().DispatchClientEvent(ClientEventType::StartGame, {});
        // Long enough to cross the whole track at the run speed, plus the win panel's delay.
        const int frames = static_cast<int>((*finish + 10) / ForwardMovement::kRunSpeed / frame) +
                           static_cast<int>(3 / frame);
        for (int f = 0, ads = 0; f < frames && alive && !crowd->winPaid(); ++f) {
            if (FullScreenAd::Covered() && ++ads < 600) {
                // An ad placeholder stops the game until it is closed, as a player closes it.
                if (engine.Find("Panel/AD/Close")) UiSystem::ClickByPath("Panel/AD/Close");
                engine.RunFrame(frame);
                --f;
                continue;
            }
            Steer(*crowd, frame);
            engine.RunFrame(frame);
            if (!alive) break;
            Watch(*crowd, out);
            if (crowd->crowdCount() == 0) {
                out.problem =
                    "the crowd ran out at z " + std::to_string(crowd->transform().position().z);
                return out;
            }
        }
        if (!alive) {
            out.problem = "the crowd was destroyed";
            return out;
        }
        out.won = crowd->winPaid();
        out.finishers = crowd->crowdCount();
        if (!out.won && out.problem.empty()) out.problem = "the win panel never opened";
        return out;
    }

private:
    struct Step {
        float from = 0, to = 0;  // the crowd root's Z over which the step needs its side
        float x = 0;             // where the root should be; NaN: the gate is chosen on arrival
        GameObject* left = nullptr;
        GameObject* right = nullptr;
        std::string name;
        int before = -1;  // crowd size entering an obstacle row
        bool judged = false;
    };

    // The crowd stands within 3.5 along the track of its leader, the spinner's bar reaches 4.5 from
    // its post: a row needs its side from 9 before to 9 after it.
    void Plan(const CrowdLimits& limits) {
        steps_.clear();
        std::vector<GateInfo> gates = ListGates();
        std::set<GameObject*> seen;
        for (const GateInfo& g : gates) {
            if (!g.pair || seen.count(g.gate)) continue;
            seen.insert(g.gate);
            seen.insert(g.pair);
            Step s;
            s.from = g.position.z - 3;
            s.to = g.position.z + 3;
            s.x = NAN;
            s.left = g.gate;
            s.right = g.pair;
            s.name = PathOf(g.gate->transform().parent()->gameObject());
            steps_.push_back(s);
        }
        std::vector<ObstacleInfo> obstacles = ListObstacles();
        for (size_t i = 0; i < obstacles.size();) {
            size_t j = i;
            float sumX = 0;
            while (j < obstacles.size() &&
                   obstacles[j].position.z - obstacles[i].position.z <= 3.0f)
                sumX += obstacles[j++].position.x;
            float meanX = sumX / static_cast<float>(j - i);
            Step s;
            s.from = obstacles[i].position.z - 9;
            s.to = obstacles[j - 1].position.z + 9;
            // Obstacles on the right: go left; in the middle: decided by where the crowd is.
            s.x = meanX > 0.5f ? limits.minX : (meanX < -0.5f ? limits.maxX : NAN);
            s.name = PathOf(*obstacles[i].obstacle);
            steps_.push_back(s);
            i = j;
        }
        std::sort(steps_.begin(), steps_.end(),
                  [](const Step& a, const Step& b) { return a.from < b.from; });
        limits_ = limits;
    }

    float TargetFor(Step& s, const Player_increas_dec& crowd, float x) {
        if (!std::isnan(s.x)) return s.x;
        if (!s.left) {  // an obstacle in the middle: pass on the nearer side
            s.x = x >= 0 ? limits_.maxX : limits_.minX;
            return s.x;
        }
        GateInfo a, b;
        for (const GateInfo& g : ListGates()) {
            if (g.gate == s.left) a = g;
            if (g.gate == s.right) b = g;
        }
        int n = crowd.crowdCount();
        const GateInfo& pick = ApplyGate(a, n) >= ApplyGate(b, n) ? a : b;
        // Well inside the chosen half, clear of the middle where both gates touch the crowd.
        return pick.position.x > 0 ? 3.0f : -3.0f;
    }

    void Steer(Player_increas_dec& crowd, float frame) {
        Transform& root = crowd.transform();
        Vec3 p = root.position();
        for (Step& s : steps_) {
            if (s.to < p.z) continue;
            float target = TargetFor(s, crowd, p.x);
            // A quick swipe, not a jump: the whole track in about a quarter of a second.
            float most = 40.0f * frame;
            p.x += Clamp(target - p.x, -most, most);
            root.SetPosition(p);
            return;
        }
    }

    // Obstacle rows may cost a good player at most one runner each.
    void Watch(const Player_increas_dec& crowd, Outcome& out) {
        float z = crowd.transform().position().z;
        for (Step& s : steps_) {
            if (s.left || s.judged) continue;
            if (s.before < 0 && z >= s.from) s.before = crowd.crowdCount();
            if (s.before >= 0 && z > s.to) {
                s.judged = true;
                int lost = s.before - crowd.crowdCount();
                if (lost > 1 && out.problem.empty())
                    out.problem = s.name + " knocked out " + std::to_string(lost) + " runners";
            }
        }
    }

    std::vector<Step> steps_;
    CrowdLimits limits_;
};

// Brings up the shipped content as the game does: every module's components, the JSON scene
// reader and the build list from the assets folder.
class LevelCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The game's own log lines of 25 runs would bury the report; errors are caught below.
        Log::SetConsoleEnabled(false);
        AssetRegistry::SetAssetsRoot(AssetsDir());
        RegisterGameComponents();
        engine_.emplace();
        InstallGameServices(*engine_, AppOptions{});
        std::string error;
        ASSERT_TRUE(InstallJsonScenes("scenes/build_list.json", error)) << error;
        Random::Seed(20240611);
    }
    void TearDown() override {
        engine_.reset();
        AssetRegistry::Clear();
        SceneManager::SetBuildList({});
        SceneManager::SetFileReader(nullptr);
        AssetRegistry::SetAssetsRoot("");
        Log::SetConsoleEnabled(true);
    }

    // Loads a scene by build index, as the level flow does; the error lines logged on the way.
    std::vector<std::string> Load(int index) {
        CapturingLogSink log;
        SceneManager::LoadScene(index);
        // The start scene's own flow may ask for "1MainMenu" meanwhile; give loads a few frames.
        for (int i = 0; i < 4 && SceneManager::GetActiveScene().buildIndex() != index; ++i)
            engine_->RunFrame(kFrame);
        if (index == 0) engine_->RunFrame(kFrame);
        std::vector<std::string> errors;
        for (const LogLine& line : log.Lines())
            if (line.level == LogLevel::Error) errors.push_back(line.text);
        if (SceneManager::GetActiveScene().buildIndex() != index)
            errors.push_back("scene " + std::to_string(index) + " did not become active");
        return errors;
    }

    static constexpr float kFrame = 0.02f;
    TempPrefs prefs_;  // the crowd's stored levels start fresh
    std::optional<Engine> engine_;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "\n  " + l;
    return all;
}

TEST_F(LevelCheckerTest, BuildListStartsWithTheStartSceneAndListsTheLevelsInOrder) {
    const std::vector<SceneEntry>& list = SceneManager::BuildList();
    ASSERT_GE(list.size(), 26u);
    EXPECT_EQ(list[0].name, "Start");
    EXPECT_EQ(SceneManager::BuildIndexOf("1MainMenu"), 1);
    // Level k sits at index k, where the level flow loads it after k - 1 wins.
    const size_t levels = static_cast<size_t>(SceneManager::numberedSceneCount());
    ASSERT_GE(levels, 26u);
    for (size_t k = 2; k < levels; ++k)
        EXPECT_EQ(list[k].name, std::to_string(k) + "Level") << "index " << k;
}

// The SDK demo scenes sit after the levels, reached by name only: the level flow never draws
// them, and their buttons lead from one to the other.
TEST_F(LevelCheckerTest, DemoScenesAreReachedByNameAndNeverAsALevel) {
    const std::vector<SceneEntry>& list = SceneManager::BuildList();
    const int levels = SceneManager::numberedSceneCount();
    ASSERT_EQ(list.size(), static_cast<size_t>(levels) + 2);
    for (const char* name : {"main", "ExampleAD"}) {
        int index = SceneManager::BuildIndexOf(name);
        EXPECT_GE(index, levels) << name;
        EXPECT_TRUE(list[static_cast<size_t>(index)].byNameOnly) << name;
    }
    ASSERT_EQ(Joined(Load(0)), "");
    ASSERT_EQ(Joined(Load(SceneManager::BuildIndexOf("main"))), "");
    ASSERT_EQ(engine_->FindObjectsOfType<MainPanel>(true).size(), 1u);
    CapturingLogSink log;
    ASSERT_TRUE(UiSystem::ClickByPath("/Canvas/Panel/GoToADPanel"));
    for (int i = 0; i < 5; ++i) engine_->RunFrame(kFrame);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "ExampleAD");
    ASSERT_TRUE(UiSystem::ClickByPath("/Canvas/Panel/ShowInters"));
    ASSERT_TRUE(UiSystem::ClickByPath("/Canvas/Panel/BackMainPanel"));
    engine_->RunFrame(kFrame);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "main");
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // After twenty wins the next level is drawn at random, from the levels alone.
    Prefs::SetInt(KaleoTool::kLvlCount, 25);
    ASSERT_EQ(Joined(Load(1)), "");
    for (int draw = 0; draw < 200; ++draw) {
        FindCrowd()->loadRandScene();
        engine_->RunFrame(kFrame);
        const int at = SceneManager::GetActiveScene().buildIndex();
        ASSERT_GE(at, 1);
        ASSERT_LT(at, levels) << "draw " << draw;
    }
}

TEST_F(LevelCheckerTest, StartSceneKeepsSevenDistinctSkinsForEveryLevel) {
    ASSERT_EQ(Joined(Load(0)), "");
    std::vector<SkinManager*> managers = engine_->FindObjectsOfType<SkinManager>(true);
    ASSERT_EQ(managers.size(), 1u);
    const std::vector<AssetRef<Material>>& skins = managers.front()->skiens;
    ASSERT_GE(skins.size(), 7u);
    for (size_t i = 0; i < skins.size(); ++i) {
        ASSERT_TRUE(skins[i]) << "skin " << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(skins[i]->color(), skins[j]->color()) << "skins " << j << " and " << i;
    }

    ASSERT_EQ(Joined(Load(1)), "");
    ASSERT_TRUE(SkinManager::_instance) << "the skin manager did not survive the level load";
    EXPECT_EQ(SkinManager::_instance.Get(), managers.front());
}

TEST_F(LevelCheckerTest, EveryLevelLoadsCleanlyAndHoldsWhatTheGameReliesOn) {
    ASSERT_EQ(Joined(Load(0)), "");
    float lastLength = 0;
    for (int index = 1; index < SceneManager::numberedSceneCount(); ++index) {
        const std::string name = SceneManager::BuildList()[index].name;
        SCOPED_TRACE(name);
        std::vector<std::string> errors = Load(index);
        EXPECT_EQ(Joined(errors), "");
        if (!errors.empty()) continue;

        // Checked before the gates' first frame, while their kinds are still as authored.
        LevelReport report = InspectLevel(*engine_);
        EXPECT_EQ(report.Text(), "");
        Verdict verdict = JudgeTrack(report.steps);
        EXPECT_TRUE(verdict.winnable) << verdict.why;
        EXPECT_GE(report.trackLength, lastLength) << "levels should not get shorter";
        lastLength = report.trackLength;
        std::printf("[ level    ] %s: %.0f long, %zu steps, a good player keeps at least %lld\n",
                    name.c_str(), report.trackLength, report.steps.size(),
                    static_cast<long long>(verdict.finishCrowd));

        // A second of the level before the start: the crowd is set up without errors and
        // stays in place.
        CapturingLogSink log;
        engine_->Advance(1.0f, kFrame);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << Joined([&] {
            std::vector<std::string> lines;
            for (const LogLine& l : log.Lines()) lines.push_back(l.text);
            return lines;
        }());
        Player_increas_dec* crowd = FindCrowd();
        ASSERT_NE(crowd, nullptr);
        EXPECT_EQ(crowd->crowdCount(), 1);
        EXPECT_FALSE(crowd->lossScrene && crowd->lossScrene->activeSelf());
    }
}

// The inspector itself: a level with one fault of each kind gets one line for each.
TEST_F(LevelCheckerTest, InspectorNamesEveryFaultOfABrokenLevel) {
    ASSERT_EQ(Joined(Load(0)), "");
    std::ifstream in(fs::path(CROWDRUN_TESTS_DIR) / "app/fixtures" / "faulty_level.json");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    std::string error;
    {
        CapturingLogSink quiet;  // the broken crowd complains as it comes to life
        ASSERT_TRUE(BuildSceneFromJson(text.str(), "faulty_level.json", error)) << error;
    }
    LevelReport report = InspectLevel(*engine_);
    const char* expected[] = {
        "no object tagged \"man\"",
        "/Crowd/Runner is not tagged \"man\"",
        "Player_increas_dec.winPanel is not set",
        "Player_increas_dec.lossScrene is not set",
        "no object named \"CoinTxt\"",
        "/Gates2: child 4 is not a gate",
        "/Gates3/LeftGate is a gate not tagged \"action\"",
        "/Gates3/LeftGate is a manual gate with 2 kinds set",
        "/Block1/Body is an obstacle without a trigger collider",
        "/Block1/Body is not between the crowd and the finish line",
        "CsmeraFollow.target is not the crowd",
        "the first thing on the track is not a gate pair with a manual add gate",
    };
    std::string all = report.Text();
    for (const char* fragment : expected)
        EXPECT_NE(all.find(fragment), std::string::npos) << fragment << all;
    EXPECT_EQ(report.problems.size(), std::size(expected)) << all;
}

TEST_F(LevelCheckerTest, AGoodPlayerWinsEveryLevelFromOneRunner) {
    ASSERT_EQ(Joined(Load(0)), "");
    for (int index = 1; index < SceneManager::numberedSceneCount(); ++index) {
        const std::string name = SceneManager::BuildList()[index].name;
        SCOPED_TRACE(name);
        ASSERT_EQ(Joined(Load(index)), "");
        engine_->RunFrame(kFrame);  // the gates draw their kinds
        CapturingLogSink log;
        GoodPlayer player;
        GoodPlayer::Outcome outcome = player.Play(*engine_, kFrame);
        EXPECT_TRUE(outcome.won) << outcome.problem;
        EXPECT_EQ(outcome.problem, "");
        EXPECT_GE(outcome.finishers, 1);
        std::vector<std::string> errors;
        for (const LogLine& l : log.Lines())
            if (l.level == LogLevel::Error) errors.push_back(l.text);
        EXPECT_EQ(Joined(errors), "");
        std::printf("[ level    ] %s: %d runners at the finish\n", name.c_str(), outcome.finishers);
    }
}

}  // namespace
}  // namespace crowdrun
