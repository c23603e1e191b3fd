#pragma once

namespace crowdrun {

// Registers the SDK subsystem's behaviours so scene files can name them.
void RegisterSdkComponents();

}  // namespace crowdrun
