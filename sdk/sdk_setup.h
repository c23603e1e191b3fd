#pragma once
// Which SDK the game talks to. The app calls InstallSdk before the start scene loads:
//
//     InstallSdk(options.sdk == SdkMode::Simulated ? SdkChoice::Simulated : SdkChoice::Default);
//     engine.LoadSceneNow(0);
//
// Default: the desktop and headless runs use SDKInterfaceDefault, whose placeholder panels
// stand in for every ad (a test build grants rewarded videos at once instead). Simulated:
// the game runs on SDKInterfaceAndroid against a simulated activity that plays the channel
// SDK (simulated_channel_sdk.h), so the whole Android path runs without a phone. Bridge: the
// game runs on SDKInterfaceAndroid over the process's AndroidBridge as it is set (the JNI bridge
// to a JVM of `crowdrun --sdk jni`).
#include "sdk/sdk_script.h"

namespace crowdrun {

class SimulatedChannelSdk;

enum class SdkChoice { Default, Simulated, Bridge };

// Takes effect when the SDK interface is first made; a second call after that only logs.
// `script` changes the answers of a simulated channel SDK that this call makes.
void InstallSdk(SdkChoice choice, SdkScript script = {});
SdkChoice InstalledSdkChoice();
// The simulated channel SDK that InstallSdk(Simulated) put in place; null otherwise.
SimulatedChannelSdk* InstalledSimulatedSdk();
// An Android side answers the bridge: on Android, while a simulated channel SDK is in place,
// and with the Bridge choice.
bool AndroidSidePresent();

// Back to a fresh process: no SDK interface, no simulated SDK, the default choice, the ad
// timers of TimerTool and the facade's pacing intervals reset. Tests only.
void ResetSdkForTesting();

}  // namespace crowdrun
