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

namespace crowdrun {

using Request = SimulatedChannelSdk::Request;

// Records the client events raised while it lives, in order.
class EventRecorder : public IClientEventListener {
public:
    explicit EventRecorder(std::vector<ClientEventType> types) : types_(std::move(types)) {
        for (auto t : types_) EventManager::Instance().RegisterClientEventListener(t, this);
    }
    ~EventRecorder() override {
        for (auto t : types_) EventManager::Instance().UnRegisterClientEventListener(t, this);
    }
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override {
        seen.push_back(type);
        params.push_back(param);
    }
    std::vector<ClientEventType> seen;
    std::vector<ParamArray> params;

private:
    std::vector<ClientEventType> types_;
};

inline std::vector<ClientEventType> AllClientEvents() {
    std::vector<ClientEventType> all;
    for (int i = 0; i < kClientEventTypeCount; ++i) all.push_back(static_cast<ClientEventType>(i));
    return all;
}

class SdkFixture : public ::testing::Test {
protected:
    explicit SdkFixture(std::optional<Channel> channel = Channel::XiaoMi) {
        ResetSdkForTesting();
        KaleoTool::ADTime = 0;
        if (channel) ChannelRules::OverrideForTesting(ChannelRules::For(*channel));
        Network::OverrideReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    ~SdkFixture() override {
        sim.reset();
        ResetSdkForTesting();
        TimerTool::SetClockForTesting(nullptr);
        ChannelRules::OverrideForTesting(std::nullopt);
        Network::OverrideReachability(std::nullopt);
        KaleoTool::ADTime = 0;
    }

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

    Engine engine;
    CapturingLogSink log;
    std::unique_ptr<SimulatedChannelSdk> sim;
};

}  // namespace crowdrun
