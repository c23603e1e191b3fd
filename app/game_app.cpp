#include "app/game_app.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/autoplay_bot.h"
#include "app/baked_glyphs.h"
#include "app/game_registration.h"
#include "app/headless_runner.h"
#include "app/jni_android_side.h"
#include "app/level_checker.h"
#include "app/level_fallback.h"
#include "app/startup_probe.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/net/network.h"
#include "platform/random/random.h"
#include "platform/scene/asset.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_file.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"
#include "sdk/toast_mgr.h"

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

// The folder a screenshot goes to must be there and writable before a window is opened for it.
bool ScreenshotFolderUsable(const std::string& file, std::string& error) {
    fs::path folder = fs::path(file).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "--screenshot: the folder " + folder.string() + " does not exist";
        return false;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        error = "--screenshot: the folder " + folder.string() + " is not writable";
        return false;
    }
    if (fs::is_directory(file, ec)) {
        error = "--screenshot: " + file + " is a folder, not a file name";
        return false;
    }
    return true;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int RunGame(const AppOptions& o) {
    // Bad switches end here, with the reason and exit code 2, before anything opens.
    std::string error;
    if (!o.screenshot.empty() && !ScreenshotFolderUsable(o.screenshot, error)) {
        std::fprintf(stderr, "crowdrun: %s\n", error.c_str());
        return 2;
    }
    SdkScript sdkScript;
    if (!o.sdkScript.empty() && !ReadSdkScript(o.sdkScript, sdkScript, error)) {
        std::fprintf(stderr, "crowdrun: --sdk-script: %s\n", error.c_str());
        return 2;
    }
    const LogLevel level = o.logLevel.value_or(LogLevel::Info);
    if (!o.logFile.empty() && !Log::OpenFile(o.logFile, level, error)) {
        std::fprintf(stderr, "crowdrun: --log-file: %s\n", error.c_str());
        return 2;
    }
    struct CloseLogFile {
        ~CloseLogFile() { Log::CloseFile(); }
    } closeLogFile;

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
    Log::SetConsoleMinLevel(o.logLevel.value_or(o.autoplay ? LogLevel::Warning : LogLevel::Info));
    AssetRegistry::SetAssetsRoot(FindAssets(o));
    if (o.checkLevels) return RunCheckLevels(o);
    if (!o.dataDir.empty()) setenv("CROWDRUN_DATA_DIR", o.dataDir.c_str(), 1);
    Prefs::Install(SettingsStore::Open(SettingsStore::DefaultPath()));
    if (o.offline) Network::OverrideReachability(NetworkReachability::NotReachable);

    RegisterGameComponents();
    if (!InstallJsonScenes("scenes/build_list.json", error)) {
        Log::Error("cannot read the build list: " + error);
        return 1;
    }

    bool window =
        o.mode == RunMode::Window || (o.mode == RunMode::Auto && HasDisplay() && !o.autoplay);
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
    LevelFallback fallback(engine,
                           window ? LevelFallback::Mode::FallBack : LevelFallback::Mode::Stop);
    InstallGameServices(engine, o, std::move(sdkScript));
    if (!engine.LoadSceneNow(startScene)) return 1;
    // The progress of a store that cannot be written is still played; the player hears once
    // that it will not be kept.
    if (Prefs::Store().Unsaved()) ToastMgr::ShowFromAnyThread("存档无法写入，本次进度不会保存");
#ifdef HAVE_CROWDRUN_DESKTOP
    if (window) {
        DesktopOptions d;
        d.width = o.width;
        d.height = o.height;
        d.assetsRoot = AssetRegistry::AssetsRoot();
        d.textCodepoints = BakedGameCodepoints();
        d.screenshotPath = o.screenshot;
        d.hidden = !o.screenshot.empty();
        d.audio = o.screenshot.empty();
        d.frames = o.framesGiven ? o.frames : o.screenshot.empty() || o.autoplay ? 0 : 60;
        d.screenshotEvery = o.screenshotEvery;
        if (o.autoplay && !o.screenshot.empty()) {
            // The bot plays the window's frames; the frame count given ends the play early.
            d.drive = [&engine, &o](const std::function<bool()>& step) {
                bool stopped = false;
                const int code = RunAutoplay(engine, o, [&] {
                    if (step()) return true;
                    stopped = true;
                    return false;
                });
                return code == 0 || stopped;
            };
        }
        if (o.exitWhenInteractive) {
            int frame = 0;
            d.afterFrame = [&frame] {
                ++frame;
                if (!MainMenuInteractive()) return true;
                std::printf("interactive: main menu after %.3f s (frame %d)\n", SecondsSinceStart(),
                            frame);
                std::fflush(stdout);
                return false;
            };
        }
        return RunDesktop(engine, d);
    }
#endif
    const int code = RunHeadless(engine, o);
    if (!fallback.failure().empty()) {
        std::fprintf(stderr, "crowdrun: a level could not be loaded: %s\n",
                     fallback.failure().c_str());
        return 1;
    }
    return code;
}

}  // namespace crowdrun
