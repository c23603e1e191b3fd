#include "app/game_registration.h"

#include "platform/engine/engine.h"
#include "platform/engine/platform_components.h"

#ifdef HAVE_CROWDRUN_CORE
#include "core/core_components.h"
#endif
#ifdef HAVE_CROWDRUN_GAMEPLAY
#include "gameplay/gameplay_components.h"
#endif

namespace crowdrun {

void RegisterGameComponents() {
    RegisterPlatformComponents();
#ifdef HAVE_CROWDRUN_CORE
    RegisterCoreComponents();
#endif
#ifdef HAVE_CROWDRUN_GAMEPLAY
    RegisterGameplayComponents();
#endif
}

void InstallGameServices(Engine&, const AppOptions&) {}

}  // namespace crowdrun
