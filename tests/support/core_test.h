#pragma once
// The base of the fixtures that need the game's core state on top of what EngineTest gives:
// global objects (the event bus with them), the splash and interstitial timers and their
// clock, the win and chest counters, the vibration switch and the stored values already
// reported as bad, reset before and after each test. Needs the library of core/ only;
// fixtures that use the SDK as well derive from GameTest (game_test.h).
#include "core/add_vibrations.h"
#include "core/global_object.h"
#include "core/kaleo_tool.h"
#include "core/stored_values.h"
#include "core/timer_tool.h"
#include "tests/support/engine_test.h"

namespace crowdrun {

inline void ResetCoreState() {
    GlobalObjectManager::Release();
    TimerTool::SetClockForTesting(nullptr);
    TimerTool::ResetForTesting();
    KaleoTool::WinCoin = 0;
    KaleoTool::GetChestCount = 0;
    KaleoTool::ADTime = 0;
    AddVibrations::Instance().isVibrate = true;
    StoredValues::ForgetReports();
}

class CoreTest : public EngineTest {
protected:
    CoreTest() { ResetCoreState(); }
    ~CoreTest() override { ResetCoreState(); }
};

}  // namespace crowdrun
