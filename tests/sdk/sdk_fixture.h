#pragma once
// A fresh engine and SDK state for one test: the channel rules of one channel, the network
// reachable, the SDK interface made anew, and (with the simulated channel SDK) a record of
// every request that crossed the bridge.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/kaleo_tool.h"
#include "core/timer_tool.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/net/network.h"
#include "sdk/channel_rules.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_setup.h"
#include "sdk/simulated_channel_sdk.h"
#include "tests/support/event_log.h"
#include "tests/support/game_test.h"

namespace crowdrun {

using Request = SimulatedChannelSdk::Request;

// The client events raised while it lives, in order.
using EventRecorder = EventLog;

inline std::vector<ClientEventType> AllClientEvents() {
    std::vector<ClientEventType> all;
    for (int i = 0; i < kClientEventTypeCount; ++i) all.push_back(static_cast<ClientEventType>(i));
    return all;
}

class SdkFixture : public GameTest {
protected:
    explicit SdkFixture(std::optional<Channel> channel = Channel::XiaoMi) {
        if (channel) ChannelRules::OverrideForTesting(ChannelRules::For(*channel));
        Network::OverrideReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    // The simulated channel SDK goes before the base resets the SDK.
    ~SdkFixture() override { sim.reset(); }

    // The simulated channel SDK as the Android side, with SDKInterfaceAndroid on it.
    SimulatedChannelSdk& UseSimulatedSdk() {
        sim = std::make_unique<SimulatedChannelSdk>();
        sim->logRequests = false;
        // The request flow's own timing: the simulated ads do not stop the game here.
        sim->coverScreen = false;
        InstallSdk(SdkChoice::Simulated);
        NimboSDKInterface::Instance();
        return *sim;
    }

    std::vector<Request> Requests() const { return sim->Requests(); }

    std::unique_ptr<SimulatedChannelSdk> sim;
};

}  // namespace crowdrun
