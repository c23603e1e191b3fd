#pragma once

namespace crowdrun {

// Registers the runner gameplay behaviours so scene files can name them.
void RegisterGameplayComponents();

}  // namespace crowdrun
