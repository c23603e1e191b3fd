/*
 * Makes both audio components known to the component registry and installs the clip loader in one
 * call.
 */
#include "platform/audio/audio_components.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/component_registry.h"

namespace crowdrun {

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<AudioListener>();
    RegisterAudioClipLoader();
}

}  // namespace crowdrun
