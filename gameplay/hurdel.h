#pragma once
// An obstacle: every runner that touches it is knocked out of the crowd.
#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace crowdrun {

class hurdel : public Behaviour {
    CROWDRUN_COMPONENT(hurdel)
public:
    AssetRef<AudioClip> audioClip;

    void Fields(FieldVisitor& v) override { v("audioClip", audioClip); }
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace crowdrun
