#pragma once
// A marker behaviour of the level scenes; it does nothing.
#include "platform/scene/component.h"

namespace crowdrun {

class FloatOnRoadValueIns : public Behaviour {
    CROWDRUN_COMPONENT(FloatOnRoadValueIns)
};

}  // namespace crowdrun
