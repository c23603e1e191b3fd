/*
 * Adds the SDK's behaviour classes to ComponentRegistry, the step that makes them usable from
 * scene files.
 */
#include "sdk/sdk_components.h"

#include "platform/scene/component_registry.h"
#include "sdk/date_picker_demo.h"
#include "sdk/first_in.h"
#include "sdk/main_menu_start.h"
#include "sdk/main_panel.h"
#include "sdk/nimbo_sdk_callback.h"
#include "sdk/sdk_manager.h"
#include "sdk/toast_mgr.h"

namespace crowdrun {

void RegisterSdkComponents() {
    // This must run before loading a scene that names one of these classes, and a new SDK
    // behaviour needs its own line here.
    ComponentRegistry::Register<FirstIn>();
    ComponentRegistry::Register<MainMenuStart>();
    ComponentRegistry::Register<MainPanel>();
    ComponentRegistry::Register<NimboSDKCallback>();
    ComponentRegistry::Register<SDKManager>();
    ComponentRegistry::Register<ToastMgr>();
    ComponentRegistry::Register<ToastPanel>();
    ComponentRegistry::Register<Test>();
}

}  // namespace crowdrun
