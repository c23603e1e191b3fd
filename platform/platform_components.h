#pragma once
// The top of the engine layer: it names every module that has components, and no module
// includes it.

namespace crowdrun {

// Registers every component type of the engine layer for scene files; call once at start-up.
void RegisterPlatformComponents();

}  // namespace crowdrun
