#pragma once
// A demo behaviour that opens the Android date picker on the day the class was first used.
// Its listener does nothing with the picked date.
#include "platform/scene/component.h"

namespace crowdrun {

class Test : public Behaviour {
    CROWDRUN_COMPONENT(Test)
public:
    void OnStart() override;
};

}  // namespace crowdrun
