// libFuzzer target: any text the Android side could send to "BrisaReceive". Every callback
// field is filled, so whatever parses also runs the handlers. Built by run_fuzz.sh (clang);
// the .cc name keeps it out of the gtest binary's glob.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "sdk/nimbo_sdk_callback.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_interface_default.h"

namespace {

using namespace crowdrun;

struct World {
    World() {
        Log::SetConsoleEnabled(false);
        NimboSDKInterface::InstallForTesting(std::make_unique<SDKInterfaceDefault>(true));
        auto& sdk = NimboSDKInterface::Instance();
        sdk.OnRewardVideo = [this](const std::string& c) { sink += c.size(); };
        sdk.OnInitSDKSuccessful = [this] { ++sink; };
        sdk.OnInitSDKFail = [this] { ++sink; };
        sdk.OnLoginSuccess = [this] { ++sink; };
        sdk.OnLoginFail = [this] { ++sink; };
        sdk.OnLoginOut = [this] { ++sink; };
        sdk.OnSwitchAccount = [this] { ++sink; };
        sdk.OnResourceResult = [this](const std::string& m) { sink += m.size(); };
        sdk.OnGetGameArchive = [this](int t, const std::string& m) {
            sink += size_t(t) + m.size();
        };
        receiver = NimboSDKCallback::InitCallback();
    }
    Engine engine;
    NimboSDKCallback* receiver = nullptr;
    size_t sink = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;  // kept to the end: nothing to tear down between runs
    world->receiver->recieveMessageFromAndroid(
        std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
