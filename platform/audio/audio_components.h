#pragma once
// Scene-file names for the audio components (AudioSource, AudioListener), and the loader of
// the generated clips.

namespace crowdrun {

void RegisterAudioComponents();

}  // namespace crowdrun
