#pragma once

namespace crowdrun {

// Registers every UI component type for scene files and the "sprites" asset loader; call once
// at start-up.
void RegisterUiComponents();

}  // namespace crowdrun
