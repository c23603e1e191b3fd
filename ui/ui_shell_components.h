#pragma once

namespace crowdrun {

// Registers every behaviour of the UI shell so scene files and prefabs can name them.
void RegisterUiShellComponents();

}  // namespace crowdrun
