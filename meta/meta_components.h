#pragma once

namespace crowdrun {

// Registers the meta screens' behaviours (menu, panels, chest, skins, rewards, routine host)
// so scene files can name them.
void RegisterMetaComponents();

}  // namespace crowdrun
