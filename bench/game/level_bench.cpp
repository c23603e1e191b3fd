// The real-level crowd benchmark: the shipped scenes, the game's own classes, the bot's finger.
//
// For each crowd size N it starts the game as the executable does (start scene, then
// "1MainMenu" one frame later), and times every Engine::RunFrame of 1/60 s:
//   spawn      the level flow loads a level with the stored character level at its highest
//              (500 runners), then the crowd grows to N through AddPeople, the event the
//              menu's upgrade raises, dispatched in one frame from the main-thread queue (as
//              an SDK answer would be): the slower of those two frames, and the frame after
//              (the new runners' first start and physics step)
//   leave      the level flow loads the next level while those N runners still stand there
//   run        level 2 from a crowd of N/2: the bot's steering (into the first obstacle, so
//              that runners hit it), the x2 gate that doubles the crowd to about N, the
//              steady frames at that size, the finish where every runner arrives, the win
//              panel, and leaving the level afterwards
//   heap       heap bytes per runner: a level standing with N runners against the same level
//              with one runner, after the same number of frames (every heap block, and the
//              pages of the lists that keep their own)
// Between the timed frames the benchmark steers with AutoplayBot::Steer and closes full-screen
// ad placeholders, as the bot does.
//
// Usage: level_bench [N ...] (default 1000 5000 10000 20000). Run it pinned to one core
// (taskset -c 3 build-rel/bench/level_bench) on a Release build.
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/autoplay_bot.h"
#include "app/game_registration.h"
#include "core/event_manager.h"
#include "core/global_object.h"
#include "core/kaleo_tool.h"
#include "gameplay/finish_line.h"
#include "gameplay/player_increas_dec.h"
#include "gameplay/track_view.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_synth.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/memory/trivial_vector.h"
#include "platform/random/random.h"
#include "platform/scene/asset.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_file.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_system.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

std::string AssetsDir() {
    if (const char* env = std::getenv("CROWDRUN_ASSETS"); env && *env) return env;
    return std::string(CROWDRUN_SOURCE_DIR) + "/assets";
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double Worst(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The heap's blocks, those it serves by mmap among them, and the lists that keep pages of
// their own.
size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd + memory_detail::MappedBytes();
}

struct Figures {
    int n = 0;
    double spawnSwitch = 0, spawnAfter = 0, leaveStanding = 0;
    double bytesPerRunner = 0;
    int x2From = 0, x2To = 0;
    double x2 = 0;
    int hits = 0, hitFrames = 0;
    double hitWorst = 0;
    int finished = 0, finishFrames = 0, adFrames = 0;
    double finishWorst = 0, winPanel = 0, leaveFinished = 0;
    std::vector<double> steady;  // frames at N between the x2 gate and the finish, no event
    std::vector<double> all;     // every frame of the run
};

class LevelBench {
public:
    LevelBench() {
        std::string pattern = (fs::temp_directory_path() / "crowdrun-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        Prefs::Install(SettingsStore::Open(dir_ + "/settings.db"));
        AssetRegistry::SetAssetsRoot(AssetsDir());
        RegisterGameComponents();
        std::string error;
        if (!InstallJsonScenes("scenes/build_list.json", error)) {
            std::fprintf(stderr, "cannot read the build list: %s\n", error.c_str());
            std::exit(1);
        }
    }
    ~LevelBench() {
        Prefs::Install(nullptr);
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    Figures Measure(int n) {
        Figures f;
        f.n = n;
        Random::Seed(7);
        Prefs::DeleteAll();
        Prefs::SetInt(KaleoTool::kLvlCount, 0);
        SetCrowd(1);
        {
            Engine engine;
            engine_ = &engine;
            AppOptions options;
            InstallGameServices(engine, options);
            engine.LoadSceneNow(0);
            WaitForScene(1);
            // The menu's music is made on a worker thread; pinned to one core, that worker
            // would share the core with the timed frames, so let it finish first.
            if (auto music = AssetRef<AudioClip>::Load(kMainBgClipName)) music->samples();
            AutoplayBot bot(engine, 1);
            bot_ = &bot;

            // Heap per runner: the same level with one runner, then with N.
            Load(3, 1);
            engine.RunFrames(30, kFrame);
            const size_t one = HeapInUse();
            f.spawnSwitch = Load(3, n);
            f.spawnSwitch = std::max(f.spawnSwitch, GrowTo(n));
            f.spawnAfter = Time();
            engine.RunFrames(28, kFrame);
            f.bytesPerRunner =
                (static_cast<double>(HeapInUse()) - static_cast<double>(one)) / (n - 1);
            f.leaveStanding = Load(4, 1);
            Time();

            Play(f);
            bot_ = nullptr;
            engine_ = nullptr;
        }
        GlobalObjectManager::Release();
        return f;
    }

private:
    static void SetCrowd(int runners) {
        // The leading runner is there already; the level adds one per character level above 1.
        Prefs::SetInt(KaleoTool::kCharacterLv, std::min(runners, KaleoTool::kMaxCharacterLv));
    }

    // The runners beyond the stored level's, added in the next frame; returns its time.
    double GrowTo(int runners) {
        Player_increas_dec* crowd = FindCrowd();
        const int missing = crowd ? runners - crowd->crowdCount() : 0;
        if (missing > 0)
            engine_->dispatcher().Enqueue([missing] {
                for (int i = 0; i < missing; ++i)
                    EventManager::Instance().DispatchClientEvent(ClientEventType::AddPeople, {});
            });
        return Time();
    }

    double Time() {
        auto t0 = std::chrono::steady_clock::now();
        engine_->RunFrame(kFrame);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    }

    void WaitForScene(int buildIndex) {
        for (int i = 0;
             i < 600 && !(engine_->activeScene().buildIndex() == buildIndex && FindCrowd()); ++i)
            engine_->RunFrame(kFrame);
    }

    // The level flow's load; returns the slowest frame until the new scene stands.
    double Load(int buildIndex, int runners) {
        SetCrowd(runners);
        SceneManager::LoadScene(buildIndex);
        double worst = 0;
        for (int i = 0; i < 10; ++i) {
            const Scene* before = &engine_->activeScene();
            worst = std::max(worst, Time());
            if (&engine_->activeScene() != before &&
                engine_->activeScene().buildIndex() == buildIndex)
                break;
        }
        return worst;
    }

    void Play(Figures& f) {
        // Level 2 with N/2 runners (the obstacle takes a few): its x2 gate
        // doubles them to about N.
        const int start = std::max(2, f.n / 2);
        Load(2, start);
        GrowTo(start);
        Time();
        if (!UiSystem::ClickByPath("StartGame_Bt"))
            std::fprintf(stderr, "level_bench: no start button; the run is not started\n");
        finishLine* finish = Engine::Current().FindObjectOfType<finishLine>();
        bool x2Done = false;
        for (int frame = 0; frame < 60 * 40; ++frame) {
            Player_increas_dec* crowd = FindCrowd();
            if (!crowd) break;
            if (crowd->winPaid()) break;
            if (bot_->HandleFullScreenAd()) {
                // The ad's frames are timed but belong to no event.
                f.all.push_back(Time());
                ++f.adFrames;
                continue;
            }
            const bool paidBefore = crowd->winPaid();
            const int before = crowd->crowdCount();
            const int coinsBefore = finish ? finish->coinCount() : 0;
            Steer(x2Done);
            const double ms = Time();
            f.all.push_back(ms);
            const int after = crowd->crowdCount();
            const int coins = finish ? finish->coinCount() : 0;
            if (std::getenv("LEVEL_BENCH_TRACE") && (frame % 20 == 0 || after != before))
                std::fprintf(stderr, "frame %d z %.1f x %.2f crowd %d -> %d coins %d %.2f ms\n",
                             frame, CrowdRootPosition() ? CrowdRootPosition()->z : 0.f,
                             CrowdRootPosition() ? CrowdRootPosition()->x : 0.f, before, after,
                             coins, ms);
            if (!paidBefore && crowd->winPaid()) f.winPanel = ms;
            if (after >= before * 3 / 2 && !x2Done) {
                x2Done = true;
                f.x2 = ms;
                f.x2From = before;
                f.x2To = after;
            } else if (coins > coinsBefore) {
                ++f.finishFrames;
                f.finishWorst = std::max(f.finishWorst, ms);
            } else if (after < before) {
                f.hits += before - after;
                ++f.hitFrames;
                f.hitWorst = std::max(f.hitWorst, ms);
            } else if (x2Done && coins == 0 && after == before && after <= f.n * 6 / 5) {
                f.steady.push_back(ms);
            }
        }
        bot_->ReleasePointer();
        f.finished = finish ? finish->coinCount() : 0;
        // The win panel opens 1.2 s after the first arrival.
        for (int i = 0; i < 120 && f.winPanel == 0; ++i) {
            Player_increas_dec* crowd = FindCrowd();
            if (!crowd || crowd->winPaid()) break;
            const double ms = Time();
            if (crowd->winPaid()) f.winPanel = ms;
        }
        // On to the next level with a small crowd, so the frame is the leaving.
        if (Player_increas_dec* crowd = FindCrowd()) {
            SetCrowd(1);
            crowd->loadRandScene();
            double worst = 0;
            for (int i = 0; i < 3; ++i) worst = std::max(worst, Time());
            f.leaveFinished = worst;
        }
    }

    // The bot's choice, except before the doubling where it grazes the obstacle ahead (when
    // no gate comes first), so that the crowd has runners knocked out.
    void Steer(bool pastDoubling) {
        auto pos = CrowdRootPosition();
        auto limits = FindCrowdLimits();
        if (!pos || !limits) return;
        float target =
            AutoplayBot::ChooseTargetX(pos->x, pos->z, CrowdSize(), limits->minX, limits->maxX);
        if (!pastDoubling) {
            for (const ObstacleInfo& o : ListObstacles()) {
                if (!o.active || o.position.z < pos->z - 1 || o.position.z > pos->z + 30) continue;
                bool gateFirst = false;
                for (const GateInfo& g : ListGates())
                    if (g.active && g.position.z > pos->z && g.position.z < o.position.z)
                        gateFirst = true;
                // The crowd packs about a unit either side of its root: graze the obstacle with
                // its edge, so that a tenth or so of the runners is knocked out.
                const float graze =
                    o.position.x + (o.position.x < 0 ? 1.0f : -1.0f) * (o.size.x * 0.5f + 1.0f);
                if (!gateFirst) target = std::clamp(graze, limits->minX, limits->maxX);
                break;
            }
        }
        bot_->Steer(target);
    }

    std::string dir_;
    Engine* engine_ = nullptr;
    AutoplayBot* bot_ = nullptr;
};

void Print(const std::vector<Figures>& all) {
    std::printf("\n%-34s", "figure (ms unless said)");
    for (const Figures& f : all) std::printf("%12d", f.n);
    std::printf("\n");
    auto row = [&](const char* name, auto get, const char* fmt = "%12.2f") {
        std::printf("%-34s", name);
        for (const Figures& f : all) std::printf(fmt, get(f));
        std::printf("\n");
    };
    row("spawn: scene switch frame", [](const Figures& f) { return f.spawnSwitch; });
    row("spawn: frame after", [](const Figures& f) { return f.spawnAfter; });
    row("leave with N standing", [](const Figures& f) { return f.leaveStanding; });
    row(
        "heap bytes per runner", [](const Figures& f) { return f.bytesPerRunner; }, "%12.0f");
    row(
        "run: x2 from (runners)", [](const Figures& f) { return f.x2From; }, "%12d");
    row(
        "run: x2 to (runners)", [](const Figures& f) { return f.x2To; }, "%12d");
    row("run: x2 gate frame", [](const Figures& f) { return f.x2; });
    row(
        "run: obstacle hits (runners)", [](const Figures& f) { return f.hits; }, "%12d");
    row(
        "run: obstacle hit frames", [](const Figures& f) { return f.hitFrames; }, "%12d");
    row("run: worst obstacle-hit frame", [](const Figures& f) { return f.hitWorst; });
    row(
        "run: runners finished", [](const Figures& f) { return f.finished; }, "%12d");
    row(
        "run: finish frames", [](const Figures& f) { return f.finishFrames; }, "%12d");
    row("run: worst finish frame", [](const Figures& f) { return f.finishWorst; });
    row("run: win panel frame", [](const Figures& f) { return f.winPanel; });
    row("leave after the finish", [](const Figures& f) { return f.leaveFinished; });
    row(
        "steady at N: frames", [](const Figures& f) { return static_cast<int>(f.steady.size()); },
        "%12d");
    row(
        "steady at N: median", [](const Figures& f) { return Percentile(f.steady, 0.5); },
        "%12.3f");
    row(
        "steady at N: p90", [](const Figures& f) { return Percentile(f.steady, 0.9); }, "%12.3f");
    row(
        "whole run: median", [](const Figures& f) { return Percentile(f.all, 0.5); }, "%12.3f");
    row(
        "whole run: p90", [](const Figures& f) { return Percentile(f.all, 0.9); }, "%12.3f");
    row("whole run: worst", [](const Figures& f) { return Worst(f.all); });
    for (size_t i = 1; i < all.size(); ++i) {
        if (all[i].n != 2 * all[i - 1].n) continue;
        std::printf(
            "steady median %d / %d: %.2f\n", all[i].n, all[i - 1].n,
            Percentile(all[i].steady, 0.5) / std::max(1e-9, Percentile(all[i - 1].steady, 0.5)));
    }
}

}  // namespace
}  // namespace crowdrun

int main(int argc, char** argv) {
    using namespace crowdrun;
    Log::SetConsoleMinLevel(LogLevel::Error);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::max(2, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {1000, 5000, 10000, 20000};
    LevelBench bench;
    std::vector<Figures> all;
    for (int n : sizes) {
        all.push_back(bench.Measure(n));
        std::fprintf(stderr, "level_bench: %d runners done\n", n);
    }
    Print(all);
    return 0;
}
