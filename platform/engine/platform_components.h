#pragma once

namespace crowdrun {

// Registers every component type of the engine layer for scene files; call once at start-up.
void RegisterPlatformComponents();

}  // namespace crowdrun
