#pragma once
// The shipped game, headless, for scenario tests: the real build list and scenes, every game
// component and service, a settings store of its own and the SDK the test picks:
//   Granting      the desktop SDK of a test build: rewarded videos count as watched at once
//                 and no ad placeholder opens
//   Placeholders  the desktop SDK as a player's desktop run has it: every ad opens its panel
//   Simulated     the Android path against the simulated channel SDK (--sdk simulated)
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_options.h"
#include "app/autoplay_bot.h"
#include "app/game_registration.h"
#include "core/global_object.h"
#include "core/kaleo_tool.h"
#include "gameplay/player_increas_dec.h"
#include "gameplay/track_view.h"
#include "platform/engine/engine.h"
#include "platform/haptics/haptics.h"
#include "platform/log/log.h"
#include "platform/net/network.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_file.h"
#include "platform/storage/prefs.h"
#include "platform/time/time.h"
#include "platform/ui/ui_system.h"
#include "sdk/full_screen_ad.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_interface_default.h"
#include "sdk/sdk_setup.h"
#include "tests/support/game_test.h"

namespace crowdrun {

enum class ScenarioSdk { Granting, Placeholders, Simulated };

class GameScenario : public GameTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit GameScenario(ScenarioSdk sdk = ScenarioSdk::Granting) : sdk_(sdk) {
        Network::OverrideReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        Random::Seed(11);
        Haptics::SetBackend(&haptics);
        Log::SetConsoleEnabled(false);
    }

    void SetUp() override {
        RegisterGameComponents();
        std::string error;
        ASSERT_TRUE(InstallJsonScenes("scenes/build_list.json", error)) << error;
        if (sdk_ == ScenarioSdk::Simulated) {
            AppOptions o;
            o.sdk = SdkMode::Simulated;
            InstallGameServices(engine, o);
        } else {
            NimboSDKInterface::InstallForTesting(
                std::make_unique<SDKInterfaceDefault>(sdk_ == ScenarioSdk::Granting));
            InstallGameServices(engine, AppOptions{});
        }
    }

    // A fresh launch: the start scene, then its flow on to the first level (after the
    // splash, where the channel shows one).
    void Launch() {
        ASSERT_TRUE(engine.LoadSceneNow(0));
        for (int i = 0; i < 10 * 60 && ActiveIndex() != 1; ++i) engine.RunFrame(kFrame);
        ASSERT_EQ(ActiveIndex(), 1) << "the start-up flow moves on to the first level";
        engine.RunFrame(kFrame);
    }
    // Runs frames while a full-screen ad covers the game, closing a placeholder the way a
    // player does and waiting out the simulated channel's own ads. The frames it ran.
    int WaitOutAds() {
        int frames = 0;
        for (; frames < 60 * 60 && FullScreenAd::Covered(); ++frames) {
            if (engine.Find("Panel/AD/Close")) UiSystem::ClickByPath("Panel/AD/Close");
            engine.RunFrame(kFrame);
        }
        EXPECT_FALSE(FullScreenAd::Covered()) << "an ad that never ends";
        return frames;
    }
    // Loads the level at `index` the way the game does, and runs its first frame.
    void EnterLevel(int index) {
        SceneManager::LoadScene(index);
        engine.RunFrame(kFrame);
        ASSERT_EQ(ActiveIndex(), index);
        engine.RunFrame(kFrame);
    }

    // Runs frames until the game clock reads `seconds`, waiting out the ads on the way.
    void RunUntilGameTime(float seconds) {
        for (int i = 0; i < 60 * 60 && Time::time() < seconds; ++i) {
            if (FullScreenAd::Covered())
                WaitOutAds();
            else
                engine.RunFrame(kFrame);
        }
    }

    // The warnings and errors logged so far, one a line, for failure messages.
    std::string Warnings() const {
        std::string out;
        for (const LogLine& l : log.Lines())
            if (l.level != LogLevel::Info) out += l.text + "\n";
        return out;
    }

    static int ActiveIndex() { return SceneManager::GetActiveScene().buildIndex(); }
    bool Visible(const std::string& path) const {
        GameObject* o = engine.Find(path);
        return o && o->activeInHierarchy();
    }
    static void Click(const std::string& path) { ASSERT_TRUE(UiSystem::ClickByPath(path)) << path; }
    // Moves the crowd root along the track by `dz` world units at `x`, in steps a running
    // crowd would take in one frame, running the frames.
    void Walk(float x, float dz) {
        Player_increas_dec* crowd = FindCrowd();
        ASSERT_NE(crowd, nullptr);
        const float step = 17.0f * kFrame;
        for (float done = 0; done < dz; done += step) {
            Vec3 p = crowd->transform().position();
            crowd->transform().SetPosition({x, p.y, p.z + step});
            engine.RunFrame(kFrame);
        }
    }

    // Presses start and plays the level the way the bot steers, until the win or the loss
    // panel shows. True for a win.
    bool PlayToEnd() {
        WaitOutAds();
        if (!UiSystem::ClickByPath("StartGame_Bt")) return false;
        for (int frame = 0; frame < 120 * 60; ++frame) {
            if (FullScreenAd::Covered()) WaitOutAds();
            Player_increas_dec* crowd = FindCrowd();
            auto limits = FindCrowdLimits();
            if (crowd && limits) {
                Vec3 p = crowd->transform().position();
                p.x = AutoplayBot::ChooseTargetX(p.x, p.z, crowd->crowdCount(), limits->minX,
                                                 limits->maxX);
                crowd->transform().SetPosition(p);
            }
            engine.RunFrame(kFrame);
            if (Visible("/Canvas/WinPanel")) return true;
            if (Visible("/Canvas/LossPanel")) return false;
        }
        ADD_FAILURE() << "the level neither ended in a win nor a loss";
        return false;
    }

    RecordingHapticsBackend haptics;

private:
    ScenarioSdk sdk_;
};

}  // namespace crowdrun
