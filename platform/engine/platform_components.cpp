/*
 * Runs the physics, render and audio registration functions in that order, then the UI one if its
 * header was found at build time, behind a single call.
 */
#include "platform/engine/platform_components.h"

#include "platform/audio/audio_components.h"
#include "platform/physics/physics_components.h"
#include "platform/render/render_components.h"
#if __has_include("platform/ui/ui_components.h")
#include "platform/ui/ui_components.h"
#define CROWDRUN_HAVE_UI 1
#endif

namespace crowdrun {

void RegisterPlatformComponents() {
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterAudioComponents();
#ifdef CROWDRUN_HAVE_UI
    RegisterUiComponents();
#endif
}

}  // namespace crowdrun
