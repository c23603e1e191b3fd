/*
 * Registers the engine's component types by calling each module's own function, so a module's new
 * types need no change here.
 */
#include "platform/platform_components.h"

#include "platform/audio/audio_components.h"
#include "platform/physics/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_components.h"

namespace crowdrun {

void RegisterPlatformComponents() {
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterAudioComponents();
    RegisterUiComponents();
}

}  // namespace crowdrun
