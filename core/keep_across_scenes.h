#pragma once
// Keeps its scene object alive across scene loads (the object must be a root).
#include "platform/scene/component.h"

namespace crowdrun {

class KeepAcrossScenes : public Behaviour {
    CROWDRUN_COMPONENT(KeepAcrossScenes)
public:
    void OnCreate() override;
};

}  // namespace crowdrun
