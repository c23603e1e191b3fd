#pragma once
// In the main menu scene: asks for a banner before the scene's first frame.
#include "platform/scene/component.h"

namespace crowdrun {

class MainMenuStart : public Behaviour {
    CROWDRUN_COMPONENT(MainMenuStart)
public:
    void OnStart() override;
};

}  // namespace crowdrun
