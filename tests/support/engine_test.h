#pragma once
// The base of the engine-level test fixtures: an engine, a settings store of its own in a
// fresh temporary folder and a sink that records every log line, with the process-wide state
// of the engine layer reset before and after each test: scene build list and reader, asset
// cache and assets folder, time scale, screen size, haptics backend, network reachability,
// opened URLs (recorder gone, headless again), the buttons' click observer, the audio
// listener's pause and volume and the console log. Fixtures that need the game's own state
// reset as well derive from CoreTest (core_test.h) or, with the SDK, GameTest (game_test.h).
#include <gtest/gtest.h>

#include <optional>

#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/haptics/haptics.h"
#include "platform/log/log.h"
#include "platform/net/network.h"
#include "platform/net/url_opener.h"
#include "platform/scene/asset.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_screen.h"
#include "tests/support/temp_prefs.h"

namespace crowdrun {

inline void ResetEngineLayerState() {
    SceneManager::SetBuildList({});
    SceneManager::SetFileReader(nullptr);
    AssetRegistry::Clear();
    AssetRegistry::SetAssetsRoot("");
    Time::SetTimeScale(1);
    UiScreen::Reset();
    Haptics::SetBackend(nullptr);
    Network::OverrideReachability(std::nullopt);
    UrlOpener::SetRecorder(nullptr);
    UrlOpener::SetHeadless(true);
    Selectable::SetClickObserver(nullptr);
    AudioListener::pause = false;
    AudioListener::volume = 1.0f;
    Log::SetConsoleEnabled(true);
    Log::SetConsoleMinLevel(LogLevel::Info);
}

class EngineTest : public ::testing::Test {
protected:
    EngineTest() { ResetEngineLayerState(); }
    ~EngineTest() override { ResetEngineLayerState(); }

    TempPrefs prefs;
    Engine engine;
    CapturingLogSink log;
};

}  // namespace crowdrun
