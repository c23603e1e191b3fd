#pragma once

namespace crowdrun {

// Registers the core behaviours so scene files can name them.
void RegisterCoreComponents();

}  // namespace crowdrun
