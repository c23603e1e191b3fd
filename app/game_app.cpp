#include "app/game_app.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/game_registration.h"
#include "app/headless_runner.h"
#include "app/jni_android_side.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/net/network.h"
#include "platform/random/random.h"
#include "platform/scene/asset.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_file.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"

#ifdef HAVE_CROWDRUN_DESKTOP
#include "platform/desktop/desktop_app.h"
#endif

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

// The shipped assets: --assets, then $CROWDRUN_ASSETS, then ./assets, then the source tree
// next to the build folder the binary lives in.
std::string FindAssets(const AppOptions& o) {
    if (!o.assetsDir.empty()) return o.assetsDir;
    if (const char* env = std::getenv("CROWDRUN_ASSETS"); env && *env) return env;
    std::error_code ec;
    if (fs::exists("assets/scenes/build_list.json", ec)) return "assets";
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
        if (fs::exists(p / "assets/scenes/build_list.json", ec)) return (p / "assets").string();
    }
    return "assets";
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int RunGame(const AppOptions& o) {
    uint64_t seed = 0;
    if (o.seed) {
        seed = *o.seed;
        Random::Seed(seed);
    } else {
        seed = Random::SeedFromEntropy();
    }
    // Any bot run can be played again with --seed.
    if (o.autoplay) {
        std::printf("autoplay: seed %llu\n", static_cast<unsigned long long>(seed));
        std::fflush(stdout);
    }
    // The bot prints one line per level; the game's information lines would drown them.
    if (o.autoplay) Log::SetConsoleMinLevel(LogLevel::Warning);
    AssetRegistry::SetAssetsRoot(FindAssets(o));
    if (!o.dataDir.empty()) setenv("CROWDRUN_DATA_DIR", o.dataDir.c_str(), 1);
    Prefs::Install(SettingsStore::Open(SettingsStore::DefaultPath()));
    if (o.offline) Network::OverrideReachability(NetworkReachability::NotReachable);

    RegisterGameComponents();
    std::string error;
    if (!InstallJsonScenes("scenes/build_list.json", error)) {
        Log::Error("cannot read the build list: " + error);
        return 1;
    }

    bool window = o.mode == RunMode::Window || (o.mode == RunMode::Auto && HasDisplay() && !o.autoplay);
#ifndef HAVE_CROWDRUN_DESKTOP
    if (o.mode == RunMode::Window) {
        Log::Error("this build has no desktop front end; run with --headless");
        return 1;
    }
    window = false;
#endif

    int startScene = 0;
    if (!o.scene.empty()) {
        startScene = SceneManager::BuildIndexOf(o.scene);
        if (startScene < 0) {
            Log::Error("no scene \"" + o.scene + "\" in the build list");
            return 1;
        }
    }

    EngineConfig config;
    // A window runs on real time. Headless runs and screenshots keep the manual clock their
    // fixed steps drive, so what a screenshot shows never depends on how busy the machine is.
    if (window && o.screenshot.empty()) config.clock = std::make_shared<SteadyClock>();
    Engine engine(config);
    // Before the SDK is chosen, and gone before the engine: the JVM's answers go to its queue.
    struct JniSideHolder {
        ~JniSideHolder() { StopJniAndroidSide(); }
    } jniSide;
    if (o.sdk == SdkMode::Jni && !StartJniAndroidSide(error)) {
        Log::Error("--sdk jni: " + error);
        return 1;
    }
    InstallGameServices(engine, o);
    if (!engine.LoadSceneNow(startScene)) return 1;
#ifdef HAVE_CROWDRUN_DESKTOP
    if (window) {
        DesktopOptions d;
        d.width = o.width;
        d.height = o.height;
        d.assetsRoot = AssetRegistry::AssetsRoot();
        d.screenshotPath = o.screenshot;
        d.hidden = !o.screenshot.empty();
        d.audio = o.screenshot.empty();
        d.frames = o.framesGiven ? o.frames : o.screenshot.empty() ? 0 : 60;
        return RunDesktop(engine, d);
    }
#endif
    return RunHeadless(engine, o);
}

}  // namespace crowdrun
