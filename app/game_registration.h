#pragma once
#include "app/app_options.h"
#include "sdk/sdk_script.h"

namespace crowdrun {

class Engine;

// Every component type of the engine and the game, for scene files.
void RegisterGameComponents();
// Services that depend on how the game runs (SDK implementation, backends).
void InstallGameServices(Engine& engine, const AppOptions& options, SdkScript sdkScript = {});

}  // namespace crowdrun
