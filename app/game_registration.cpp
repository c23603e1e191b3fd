#include "app/game_registration.h"

#include "platform/engine/engine.h"
#include "platform/engine/platform_components.h"

#ifdef HAVE_CROWDRUN_CORE
#include "core/core_components.h"
#endif
#if defined(HAVE_CROWDRUN_GAMEPLAY) && __has_include("gameplay/gameplay_components.h")
#include "gameplay/gameplay_components.h"
#define CROWDRUN_REGISTER_GAMEPLAY 1
#endif

namespace crowdrun {

void RegisterGameComponents() {
    RegisterPlatformComponents();
#ifdef HAVE_CROWDRUN_CORE
    RegisterCoreComponents();
#endif
#ifdef CROWDRUN_REGISTER_GAMEPLAY
    RegisterGameplayComponents();
#endif
}

void InstallGameServices(Engine&, const AppOptions&) {}

}  // namespace crowdrun
