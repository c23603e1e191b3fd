#pragma once
// The base of the game-level test fixtures: what CoreTest gives, with the SDK's process-wide
// state reset before and after each test as well: the interface, the simulated channel SDK,
// the channel rules and the ad pacing. Needs the libraries of core/ and sdk/.
#include <optional>

#include "sdk/channel_rules.h"
#include "sdk/sdk_setup.h"
#include "tests/support/core_test.h"

namespace crowdrun {

inline void ResetSdkState() {
    ResetSdkForTesting();
    ChannelRules::OverrideForTesting(std::nullopt);
}

class GameTest : public CoreTest {
protected:
    GameTest() { ResetSdkState(); }
    ~GameTest() override { ResetSdkState(); }
};

}  // namespace crowdrun
