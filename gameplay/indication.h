#pragma once
// The start hint over the track; it goes away when the run starts.
#include "platform/scene/component.h"

namespace crowdrun {

class indication : public Behaviour {
    CROWDRUN_COMPONENT(indication)
public:
    void DeclareMethods(MethodTable& t) override;
    void RemoveIndication();
};

}  // namespace crowdrun
