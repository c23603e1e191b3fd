/*
 * Builds the process's SDK object on the first Instance() call and hands out the same one
 * afterwards, unless InstallForTesting swaps it.
 */
#include "sdk/nimbo_sdk_interface.h"

#include "core/version.h"
#include "sdk/sdk_interface_android.h"
#include "sdk/sdk_interface_default.h"
#include "sdk/sdk_setup.h"

namespace crowdrun {

NimboSDKInterface& NimboSDKInterface::Instance() {
    if (instance_) return *instance_;
    // Tested before Version, so a test build with Simulated or Bridge installed gets
    // SDKInterfaceAndroid too.
    if (InstalledSdkChoice() == SdkChoice::Simulated || InstalledSdkChoice() == SdkChoice::Bridge)
        instance_ = std::make_unique<SDKInterfaceAndroid>();
    else if (Version::IsTest())
        instance_ = std::make_unique<SDKInterfaceDefault>();
    else if (Version::IsAndroid())
        instance_ = std::make_unique<SDKInterfaceAndroid>();
    else
        instance_ = std::make_unique<SDKInterfaceDefault>();
    return *instance_;
}

void NimboSDKInterface::InstallForTesting(std::unique_ptr<NimboSDKInterface> sdk) {
    // Destroys the previous instance along with the callbacks stored in it.
    instance_ = std::move(sdk);
}

}  // namespace crowdrun
