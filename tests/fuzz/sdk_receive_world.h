#pragma once
// The SDK message receiver with every callback filled, as the fuzzer drives it and the
// corpus replay test checks it: each delivered text reaches at most one callback. It needs
// a running engine.
#include <memory>
#include <string>

#include "sdk/nimbo_sdk_callback.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_interface_default.h"

namespace crowdrun {

struct SdkReceiveWorld {
    SdkReceiveWorld() {
        NimboSDKInterface::InstallForTesting(std::make_unique<SDKInterfaceDefault>(true));
        auto& sdk = NimboSDKInterface::Instance();
        sdk.OnRewardVideo = [this](const std::string&) { ++calls; };
        sdk.OnInitSDKSuccessful = [this] { ++calls; };
        sdk.OnInitSDKFail = [this] { ++calls; };
        sdk.OnLoginSuccess = [this] { ++calls; };
        sdk.OnLoginFail = [this] { ++calls; };
        sdk.OnLoginOut = [this] { ++calls; };
        sdk.OnSwitchAccount = [this] { ++calls; };
        sdk.OnResourceResult = [this](const std::string&) { ++calls; };
        sdk.OnGetGameArchive = [this](int, const std::string&) { ++calls; };
        receiver = NimboSDKCallback::InitCallback();
    }
    // The number of callbacks the text reached.
    int Deliver(const std::string& text) {
        calls = 0;
        receiver->recieveMessageFromAndroid(text);
        return calls;
    }

    NimboSDKCallback* receiver = nullptr;
    int calls = 0;
};

}  // namespace crowdrun
