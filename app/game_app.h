#pragma once
#include "app/app_options.h"

namespace crowdrun {

// Sets up storage, assets and scenes, then runs the game in the chosen mode.
// Returns the process exit code.
int RunGame(const AppOptions& options);

}  // namespace crowdrun
