/*
 * Loads the numbered scenes after the start scene one by one, checks that each holds the objects
 * and references the gameplay needs, and works out whether a crowd of one can reach the finish.
 * InspectLevel turns gate pairs, obstacle rows and enemy crowds into track steps, Judge runs the
 * crowd arithmetic over them for the worst and the best draws, and the bot then plays the level
 * with several seeds. Findings collect as text lines in each LevelCheck, and a level with at least
 * one fails the run. The order counts: the store is wiped before a load, and the inspection comes
 * before the frames that move the scene on.
 */
#include "app/level_checker.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "app/autoplay_bot.h"
#include "app/game_registration.h"
#include "core/event_manager.h"
#include "gameplay/csmera_follow.h"
#include "gameplay/enemy_crowd.h"
#include "gameplay/finish_line.h"
#include "gameplay/hurdel.h"
#include "gameplay/m_calculation.h"
#include "gameplay/movement.h"
#include "gameplay/player_increas_dec.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_file.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_mesh.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

// [SECTION] Arithmetic

// The operand ranges M_Calculation draws from: add and subtract 5..49, divide 2..4, multiply 2.
int64_t After(GateKind kind, int64_t n, bool best) {
    // Gives the crowd after one gate at the kindest or harshest operand. The result may be zero or
    // negative, as with 10 runners and a worst subtract giving -39; Judge treats that as a lost
    // crowd.
    switch (kind) {
        case GateKind::Add:
            return n + (best ? 49 : 5);
        case GateKind::Sub:
            return n - (best ? 5 : 49);
        case GateKind::Mul:
            return n * 2;
        case GateKind::Div:
            // Adding d - 1 before the integer division rounds up: 7 runners become (7 + 1) / 2 = 4
            // at best and (7 + 3) / 4 = 2 at worst.
            return best ? (n + 1) / 2 : (n + 3) / 4;  // the crowd keeps ceil(n / d)
        case GateKind::Random:
            // The kind is open as well, so the extreme is taken over the three results listed. One
            // runner gives 50 at best and -48 at worst; from 50 runners up, doubling is at least
            // as good as adding 49.
            return best ? std::max<int64_t>({n + 49, n - 5, n * 2})
                        : std::min<int64_t>({n + 5, n - 49, n * 2});
        case GateKind::Nothing:
            return n;
    }
    // Reached only by a value outside the listed kinds, which leaves the crowd as it was.
    return n;
}

Verdict Judge(std::vector<TrackStep> steps, bool best) {
    // The arithmetic depends on the order of the steps, since adding before doubling differs from
    // doubling before adding. The stable sort keeps steps at the same z in the order they came in.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const TrackStep& a, const TrackStep& b) { return a.z < b.z; });
    Verdict v;
    // The walk starts from a single runner. At worst, an add and subtract pair gives max(6, -48) =
    // 6, a row then leaves 5, and 4 enemies leave 1, which still finishes; 5 enemies would leave 0
    // and end the walk. At a pair the larger side counts in both cases, because the player picks
    // the side while only the operands are left to chance. A row costs one runner at worst and
    // nothing at best.
    int64_t n = 1;
    for (const TrackStep& s : steps) {
        if (s.type == TrackStep::Row)
            n -= best ? 0 : 1;
        else if (s.type == TrackStep::Enemies)
            n -= s.enemies;
        else
            n = std::max(After(s.left, n, best), After(s.right, n, best));
        // No crowd grows past what a 32-bit count holds; keeps long tracks from overflowing.
        n = std::min<int64_t>(n, INT32_MAX);
        // The first step that can empty the crowd ends the walk, so the reason names that step and
        // later ones are not looked at.
        if (n < 1) {
            std::ostringstream out;
            out << s.name << " at z " << s.z << " can leave no runner";
            if (s.type == TrackStep::Pair)
                out << " (" << KindName(s.left) << " | " << KindName(s.right) << ")";
            if (s.type == TrackStep::Enemies) out << " (" << s.enemies << " enemies)";
            v.winnable = false;
            v.why = out.str();
            v.finishCrowd = 0;
            return v;
        }
    }
    v.finishCrowd = n;
    return v;
}

// [SECTION] Scene inspection helpers

GameObject* ChildAt(GameObject& go, int index) {
    // An index out of range gives null, which lets the callers report a missing child instead of
    // reading past the list.
    const auto& kids = go.transform().children();
    return index >= 0 && index < static_cast<int>(kids.size()) ? &kids[index]->gameObject()
                                                               : nullptr;
}

std::string PathOf(const GameObject& go) {
    return go.transform().Path();
}

bool HasTrigger(const GameObject& go) {
    // One trigger among several colliders is enough.
    for (Collider* c : go.GetComponents<Collider>())
        if (c->isTrigger) return true;
    return false;
}

GateKind KindOf(const M_Calculation& gate) {
    // Without useManual the four flags are ignored, even when some are set.
    if (!gate.useManual) return GateKind::Random;
    // The crowd applies the first flag in this order.
    if (gate.plus_b) return GateKind::Add;
    if (gate.minus_b) return GateKind::Sub;
    if (gate.multiplay_b) return GateKind::Mul;
    if (gate.devide_b) return GateKind::Div;
    return GateKind::Nothing;
}

int FlagCount(const M_Calculation& gate) {
    // KindOf settles for the first flag it finds, so this count is what reveals a manual gate with
    // none or several set.
    return int(gate.plus_b) + int(gate.minus_b) + int(gate.multiplay_b) + int(gate.devide_b);
}

// Indexed by GateKind: the name in problem lines and the short one of the report's gate list.
struct KindNames {
    const char* name;
    const char* brief;
};
// Neither lookup checks the index, so the entries must follow the order of GateKind's values, and
// a new kind needs an entry at its own position.
constexpr KindNames kKindNames[] = {{"add", "add"},    {"subtract", "sub"}, {"multiply", "mul"},
                                    {"divide", "div"}, {"random", "rnd"},   {"no kind", "none"}};

const char* ShortKind(GateKind kind) {
    return kKindNames[static_cast<int>(kind)].brief;
}

}  // namespace

const char* KindName(GateKind kind) {
    return kKindNames[static_cast<int>(kind)].name;
}

// The lowest draws, with a runner lost at each obstacle row. The steps are taken by value, so the
// sorting in Judge leaves the caller's list alone.
Verdict JudgeTrack(std::vector<TrackStep> steps) {
    return Judge(std::move(steps), false);
}
// The highest draws and no runner lost to obstacles; a track that fails even here cannot be won
// under this arithmetic.
Verdict JudgeBestCase(std::vector<TrackStep> steps) {
    return Judge(std::move(steps), true);
}

int LevelReport::Count(TrackStep::Type type) const {
    return static_cast<int>(std::count_if(steps.begin(), steps.end(),
                                          [type](const TrackStep& s) { return s.type == type; }));
}

float LevelReport::RunSeconds() const {
    // Assumes the run speed holds over the whole track length.
    return trackLength / ForwardMovement::kRunSpeed;
}

std::string LevelReport::Text() const {
    // Each problem brings its own leading line break, so the text can follow a heading directly
    // and is empty when there are no problems.
    std::string all;
    for (const std::string& p : problems) all += "\n  " + p;
    return all;
}

// [SECTION] InspectLevel

LevelReport InspectLevel(Engine& engine) {
    // Reads the scene as it stands and runs no frames. A failed check is noted and the inspection
    // goes on, so one pass lists as many problems as it can; this is why each pointer is tested
    // before the checks that build on it.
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
    // Stays null unless there is exactly one crowd. The crowd's own checks are then skipped,
    // startZ stays 0, and each camera follow is reported as not aimed at the crowd.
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
            // The renderer must be that of child 0, the leading runner, and not of some other
            // runner.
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
        // Negating the comparison also rejects equal limits and NaN, which a plain min >= max test
        // would let through in the NaN case.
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
        // A gate without a parent belongs to no pair, so it is reported here and adds no track
        // step.
        if (!parent) {
            r.Fail(at + " is a gate without a pair parent");
            continue;
        }
        GameObject& pair = parent->gameObject();
        if (ChildAt(pair, 3) != &go && ChildAt(pair, 4) != &go)
            r.Fail(at + " is not child 3 or 4 of its pair");
        // Both gates of a pair insert the same parent, and the set keeps it once, so a pair
        // becomes one step and not two. The set is ordered by address; the steps get their track
        // order from the sort at the end.
        pairs.insert(&pair);
    }
    for (GameObject* pair : pairs) {
        // Both sides start as Random, and a side whose gate is missing or incomplete keeps that
        // value. The pair is still recorded, so the arithmetic goes on beside the reported
        // problem.
        TrackStep step{
            TrackStep::Pair, pair->transform().position().z, GateKind::Random, GateKind::Random, 0,
            PathOf(*pair)};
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
    // Sorts by z and then by path, so that neighbours in the list are neighbours on the track and
    // a row gets the same name on each run.
    std::sort(obstacles.begin(), obstacles.end());
    r.obstacles = static_cast<int>(obstacles.size());
    // The gap is measured from the previous obstacle, not from the start of the row. Obstacles at
    // z 10, 12, 14.5 and 20 have gaps of 2, 2.5 and 5.5, which makes two rows, at 10 and at 20. A
    // row takes the position and name of its first obstacle.
    for (size_t i = 0; i < obstacles.size(); ++i)
        if (i == 0 || obstacles[i].first - obstacles[i - 1].first > 3.0f)
            r.steps.push_back({TrackStep::Row, obstacles[i].first, GateKind::Random,
                               GateKind::Random, 0, obstacles[i].second});

    for (EnemyCrowd* e : engine.FindObjectsOfType<EnemyCrowd>(true)) {
        std::string at = PathOf(e->gameObject());
        if (!HasTrigger(e->gameObject())) r.Fail(at + " is an enemy crowd without a trigger");
        if (!e->runner) r.Fail(at + " EnemyCrowd.runner is not set");
        if (e->size < 1) r.Fail(at + " is an enemy crowd of " + std::to_string(e->size));
        // A negative size is reported above and counted as 0 here and in the step; otherwise
        // subtracting it in Judge would add runners.
        r.enemyRunners += std::max(0, e->size);
        r.steps.push_back({TrackStep::Enemies, e->transform().position().z, GateKind::Random,
                           GateKind::Random, std::max(0, e->size), at});
    }

    std::vector<finishLine*> finishes = engine.FindObjectsOfType<finishLine>(true);
    if (finishes.size() != 1) r.Fail(std::to_string(finishes.size()) + " finish lines");
    if (!finishes.empty()) {
        // With several finish lines the count is reported and the first one found sets the track
        // length.
        finishLine* f = finishes.front();
        std::string at = PathOf(f->gameObject());
        if (!f->coin) r.Fail(at + " finishLine.coin is not set");
        if (!HasTrigger(f->gameObject())) r.Fail(at + " has no trigger collider");
        float finishZ = f->transform().position().z;
        r.trackLength = finishZ - startZ;
        if (r.trackLength <= 0) r.Fail(at + " is not ahead of the crowd");
        // A step exactly at the crowd's start or at the finish counts as outside. This must come
        // after gates, obstacles and enemies have been added to the steps.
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
    // The test for end comes first because an empty track has no step to read. Only a manual gate
    // can show as Add here, since KindOf calls the others Random; such a gate takes one runner to
    // at least 6.
    if (first == r.steps.end() || first->type != TrackStep::Pair ||
        (first->left != GateKind::Add && first->right != GateKind::Add))
        r.Fail("the first thing on the track is not a gate pair with a manual add gate");
    // Leaves the report in track order, which the gate list printed for the level relies on.
    std::stable_sort(r.steps.begin(), r.steps.end(),
                     [](const TrackStep& a, const TrackStep& b) { return a.z < b.z; });
    return r;
}

// [SECTION] Checking the build list

namespace {

// Keeps the error lines only; warnings and information do not count as problems.
std::vector<std::string> ErrorsOf(const CapturingLogSink& log) {
    std::vector<std::string> errors;
    for (const LogLine& line : log.Lines())
        if (line.level == LogLevel::Error) errors.push_back(line.text);
    return errors;
}

}  // namespace

std::vector<std::string> LoadBuildScene(Engine& engine, int index) {
    // The sink is in place before the load is requested, so errors of the load itself and of the
    // frames run below are both collected. An empty result means that the scene is active and
    // logged no error, and callers go by that alone.
    CapturingLogSink log;
    SceneManager::LoadScene(index);
    // The start scene's own flow may ask for "1MainMenu" meanwhile; give loads a few frames.
    for (int i = 0; i < 4 && SceneManager::GetActiveScene().buildIndex() != index; ++i)
        engine.RunFrame(kFrame);
    // The start scene gets one more frame even if it was active at once, and errors from that
    // frame are still captured.
    if (index == 0) engine.RunFrame(kFrame);
    std::vector<std::string> errors = ErrorsOf(log);
    // Catches a load that failed without logging an error, or one that was still not active after
    // the four frames.
    if (SceneManager::GetActiveScene().buildIndex() != index)
        errors.push_back("scene " + std::to_string(index) + " did not become active");
    return errors;
}

namespace {

void AddAll(std::vector<std::string>& to, const std::vector<std::string>& lines,
            const std::string& prefix = "") {
    for (const std::string& l : lines) to.push_back(prefix + l);
}

// The level as authored, then a second of it before the start.
void InspectLoaded(Engine& engine, LevelCheck& c) {
    // The inspection has to come before the engine advances, because it judges the positions and
    // references as authored.
    c.report = InspectLevel(engine);
    AddAll(c.problems, c.report.problems);
    c.worst = JudgeTrack(c.report.steps);
    c.best = JudgeBestCase(c.report.steps);
    if (!c.best.winnable)
        c.problems.push_back("cannot be won even with the best draws: " + c.best.why);
    // Later levels may be lost on bad draws, but those up to kTutorialLevels must be winnable even
    // at worst. This message can appear together with the one above.
    if (c.buildIndex <= kTutorialLevels && !c.worst.winnable)
        c.problems.push_back("a tutorial level a crowd of one may lose: " + c.worst.why);

    // A fresh sink limits the errors to this second of play; those of the load were already
    // collected by LoadBuildScene.
    CapturingLogSink log;
    engine.Advance(1.0f, kFrame);
    AddAll(c.problems, ErrorsOf(log), "before the start: ");
    // Looked up again after the frames have run, and tested for null, since the report holds no
    // pointer to the crowd.
    Player_increas_dec* crowd = engine.FindObjectOfType<Player_increas_dec>();
    if (!crowd) {
        c.problems.push_back("no crowd a second after the load");
    } else {
        // CheckLevels wipes the store just before the load, so no saved value should raise the
        // starting crowd above one.
        if (crowd->crowdCount() != 1)
            c.problems.push_back("a fresh store starts with " +
                                 std::to_string(crowd->crowdCount()) + " runners, not 1");
        if (crowd->lossScrene && crowd->lossScrene->activeSelf())
            c.problems.push_back("the loss panel shows before the start");
    }
}

void PlayWithTheBot(Engine& engine, LevelCheck& c, const LevelCheckOptions& o) {
    float seconds = 0;
    for (int seed = 1; seed <= o.seeds; ++seed) {
        // Wiping the store keeps what one run saved from helping the next, so each seed starts
        // from the same state.
        Prefs::DeleteAll();
        // Seed 3 on level 7 gives 3007, so a run has its own repeatable sequence as long as build
        // indexes stay below 1000. Seeding comes before the load so that draws made while loading
        // repeat as well.
        Random::Seed(static_cast<uint64_t>(seed) * 1000 + static_cast<uint64_t>(c.buildIndex));
        std::vector<std::string> errors = LoadBuildScene(engine, c.buildIndex);
        if (!errors.empty()) break;  // already reported by the inspection
        CapturingLogSink log;
        AutoplayBot bot(engine, 1, BotOptions{o.botSteers, false, {}});
        LevelResult r;
        if (!bot.PlayLevel(r)) {
            c.problems.push_back("seed " + std::to_string(seed) + ": the bot's run never ended");
            // A run that never ended is a problem of its own and enters neither the win count nor
            // the average time; the next seed is still tried.
            continue;
        }
        AddAll(c.problems, ErrorsOf(log), "seed " + std::to_string(seed) + ": ");
        ++c.botRuns;
        c.botWins += r.won ? 1 : 0;
        seconds += r.seconds;
    }
    // Averages over the finished runs only, and the guard avoids a division by zero when there are
    // none.
    if (c.botRuns > 0) c.botSeconds = seconds / static_cast<float>(c.botRuns);
    // Losses count against a level only when the bot steers; without steering the wins are still
    // recorded for the report.
    if (o.seeds <= 0 || !o.botSteers) return;
    if (c.buildIndex <= kTutorialLevels && c.botWins < c.botRuns)
        c.problems.push_back("the bot loses a tutorial level on " +
                             std::to_string(c.botRuns - c.botWins) + " of " +
                             std::to_string(c.botRuns) + " seeds");
}

// Gives the pairs in track order with short names, such as "add|sub rnd|mul"; the result is empty
// for a track without gates.
std::string PairList(const LevelReport& r) {
    std::string out;
    for (const TrackStep& s : r.steps) {
        if (s.type != TrackStep::Pair) continue;
        out += (out.empty() ? "" : " ") + std::string(ShortKind(s.left)) + "|" + ShortKind(s.right);
    }
    return out;
}

}  // namespace

std::vector<LevelCheck> CheckLevels(Engine& engine, const LevelCheckOptions& options) {
    std::vector<LevelCheck> checks;
    Prefs::DeleteAll();
    // The start scene gets no entry of its own, so its errors are kept and put on level 1 in the
    // loop.
    std::vector<std::string> startErrors = LoadBuildScene(engine, 0);
    float lastLength = 0;
    for (int index = 1; index < SceneManager::numberedSceneCount(); ++index) {
        LevelCheck c;
        c.buildIndex = index;
        c.name = SceneManager::BuildList()[static_cast<size_t>(index)].name;
        if (index == 1) AddAll(c.problems, startErrors, "the start scene: ");
        Prefs::DeleteAll();
        std::vector<std::string> errors = LoadBuildScene(engine, index);
        AddAll(c.problems, errors);
        // A level that failed to load is neither inspected nor played, and lastLength keeps the
        // value of the last level that did load, so the next one is compared with that.
        if (errors.empty()) {
            InspectLoaded(engine, c);
            if (c.report.trackLength < lastLength)
                c.problems.push_back("shorter than the level before it");
            lastLength = c.report.trackLength;
            PlayWithTheBot(engine, c, options);
        }
        checks.push_back(std::move(c));
    }
    Prefs::DeleteAll();
    return checks;
}

std::string FormatLevelCheck(const LevelCheck& c) {
    const LevelReport& r = c.report;
    char head[256];
    // The size limit cuts an overlong name short instead of writing past the buffer.
    std::snprintf(head, sizeof head,
                  "%2d %-10s %5.1f s (%3.0f long)  %d pairs, %d obstacles in %d rows, %d enemy "
                  "crowds of %d",
                  c.buildIndex, c.name.c_str(), r.RunSeconds(), r.trackLength,
                  r.Count(TrackStep::Pair), r.obstacles, r.Count(TrackStep::Row),
                  r.Count(TrackStep::Enemies), r.enemyRunners);
    std::string out = head;
    out += "\n     gates " + PairList(r);
    out += "\n     one runner keeps ";
    out += c.worst.winnable ? std::to_string(c.worst.finishCrowd) : std::string("none");
    out += " at worst, " + (c.best.winnable ? std::to_string(c.best.finishCrowd) : "none") +
           " at best";
    // Without a finished run the bot part is left out, which also keeps the percentage from
    // dividing by zero. Three wins in four runs print as 75 %.
    if (c.botRuns > 0) {
        char bot[96];
        std::snprintf(bot, sizeof bot, "; bot wins %d of %d (%.0f %%), %.1f s a run", c.botWins,
                      c.botRuns, 100.0 * c.botWins / c.botRuns, c.botSeconds);
        out += bot;
    }
    if (c.problems.empty()) out += "\n     ok";
    for (const std::string& p : c.problems) out += "\n     PROBLEM " + p;
    return out;
}

int RunCheckLevels(const AppOptions& o) {
    // A store of its own: the checker wipes it between runs.
    std::string dir = (fs::temp_directory_path() / "crowdrun-check-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer, and
    // dir holds the real folder name afterwards.
    if (!mkdtemp(dir.data())) {
        Log::Error("check-levels: cannot make a temporary folder");
        return 1;
    }
    // RunGame calls the checker before it opens the player's store, so the wipes reach this
    // temporary one only.
    Prefs::Install(SettingsStore::Open(dir + "/settings.db"));
    // The game's own lines of a hundred runs would bury the report; errors are collected.
    Log::SetConsoleMinLevel(LogLevel::Error);
    Log::SetConsoleEnabled(false);
    RegisterGameComponents();
    std::string error;
    int failed = 0;
    if (!InstallJsonScenes("scenes/build_list.json", error)) {
        // The console has to be back on before the error is logged, or the reason would not be
        // printed.
        Log::SetConsoleEnabled(true);
        Log::Error("cannot read the build list: " + error);
        failed = 1;
    } else {
        // The engine lives in this block only, so it is gone before the store is taken away and
        // its folder deleted below.
        Engine engine;
        InstallGameServices(engine, o);
        LevelCheckOptions options{o.seeds, o.botSteers};
        std::vector<LevelCheck> checks = CheckLevels(engine, options);
        for (const LevelCheck& c : checks) {
            std::printf("%s\n", FormatLevelCheck(c).c_str());
            // Counts levels with problems, not the problems themselves.
            failed += c.problems.empty() ? 0 : 1;
        }
        std::printf("check-levels: %zu levels, %d with problems\n", checks.size(), failed);
    }
    Log::SetConsoleEnabled(true);
    // Uninstalls the temporary store before its folder is removed.
    Prefs::Install(nullptr);
    std::error_code ec;
    // With the error code form a failed removal does not throw, and the exit code still depends on
    // the levels alone.
    fs::remove_all(dir, ec);
    return failed == 0 ? 0 : 1;
}

}  // namespace crowdrun
