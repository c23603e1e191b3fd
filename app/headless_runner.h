#pragma once
#include "app/app_options.h"

namespace crowdrun {

class Engine;

// Runs the game without a window: the autoplay bot when asked, otherwise a fixed number of
// frames of fixed length. Returns the exit code.
int RunHeadless(Engine& engine, const AppOptions& options);

}  // namespace crowdrun
