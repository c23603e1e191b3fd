/*
 * Records who answers SDK requests and owns the simulated SDK when one is made here. InstallSdk
 * has to run before the first use of NimboSDKInterface, as a later call changes nothing but the
 * log. The queries below combine that choice with whichever simulated SDK is current.
 */
#include "sdk/sdk_setup.h"

#include <memory>

#include "core/timer_tool.h"
#include "core/version.h"
#include "platform/android/android_bridge.h"
#include "platform/log/log.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_manager.h"
#include "sdk/simulated_channel_sdk.h"

namespace crowdrun {
namespace {

SdkChoice g_choice = SdkChoice::Default;
// Stays null when the simulated SDK in use was put in place by someone else.
std::unique_ptr<SimulatedChannelSdk> g_simulated;

}  // namespace

// The script is used only when a simulated SDK is made here; otherwise it is dropped.
void InstallSdk(SdkChoice choice, SdkScript script) {
    if (NimboSDKInterface::HasInstance()) {
        Log::Warning("InstallSdk: the SDK interface is already made; the choice stays as it was");
        return;
    }
    g_choice = choice;
    if (choice == SdkChoice::Simulated) {
        // One already in place (a test's) plays the part; otherwise this process gets its own.
        if (!SimulatedChannelSdk::Current())
            g_simulated = std::make_unique<SimulatedChannelSdk>(std::move(script));
        Log::Info("SDK: the simulated channel SDK plays the Android side");
    } else if (choice == SdkChoice::Bridge) {
        g_simulated.reset();
        Log::Info(std::string("SDK: the Android side answers over the ") +
                  AndroidBridge::Current().Name() + " bridge");
    } else {
        g_simulated.reset();
    }
}

SdkChoice InstalledSdkChoice() {
    return g_choice;
}

// Null unless Simulated was chosen, even if a simulated SDK is current; AndroidSidePresent counts
// that one too.
SimulatedChannelSdk* InstalledSimulatedSdk() {
    return g_choice == SdkChoice::Simulated ? SimulatedChannelSdk::Current() : nullptr;
}

bool AndroidSidePresent() {
    return Version::IsAndroid() || SimulatedChannelSdk::Current() != nullptr ||
           g_choice == SdkChoice::Bridge;
}

void ResetSdkForTesting() {
    NimboSDKInterface::InstallForTesting(nullptr);
    g_simulated.reset();
    g_choice = SdkChoice::Default;
    TimerTool::ResetForTesting();
    // SDKManager writes these statics only when a channel rule gives a value, so an old interval
    // would otherwise carry over into the next test.
    SDKManager::mShowBannerOffestTime = 0;
    SDKManager::mShowIntersOffestTime = 0;
}

}  // namespace crowdrun
