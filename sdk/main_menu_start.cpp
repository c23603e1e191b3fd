/*
 * Requests the menu's banner through SDKManager when this behaviour starts.
 */
#include "sdk/main_menu_start.h"

#include "sdk/sdk_manager.h"

namespace crowdrun {

void MainMenuStart::OnStart() {
    SDKManager::Instance().ShowBanner("0");
}

}  // namespace crowdrun
