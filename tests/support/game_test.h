#pragma once
// The base of the game-level test fixtures: what EngineTest gives, with the game's own
// process-wide state reset before and after each test as well: global objects, the SDK
// (interface, channel rules, ad timers, the test clock), the win and chest counters and the
// vibration switch. Needs the libraries of core/ and sdk/.
#include "core/add_vibrations.h"
#include "core/global_object.h"
#include "core/kaleo_tool.h"
#include "core/timer_tool.h"
#include "sdk/channel_rules.h"
#include "sdk/sdk_setup.h"
#include "tests/support/engine_test.h"

namespace crowdrun {

inline void ResetGameState() {
    GlobalObjectManager::Release();
    ResetSdkForTesting();
    ChannelRules::OverrideForTesting(std::nullopt);
    TimerTool::SetClockForTesting(nullptr);
    KaleoTool::WinCoin = 0;
    KaleoTool::GetChestCount = 0;
    KaleoTool::ADTime = 0;
    AddVibrations::Instance().isVibrate = true;
}

class GameTest : public EngineTest {
protected:
    GameTest() { ResetGameState(); }
    ~GameTest() override { ResetGameState(); }
};

}  // namespace crowdrun
