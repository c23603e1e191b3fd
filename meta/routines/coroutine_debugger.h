#pragma once
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace crowdrun {

class GameObject;

// Debug overlay: two boxes, the live routine count and the idle pooled wait objects. This
// engine has no immediate-mode GUI, so the boxes are UI texts made under the behaviour's
// object on first use and refreshed after each frame's updates.
class CoroutineHelper_Debuger : public Behaviour {
    CROWDRUN_COMPONENT(CoroutineHelper_Debuger)
public:
    // The two box texts, top first.
    static std::vector<std::string> BoxTexts();
    void OnLateUpdate() override;

private:
    Ref<GameObject> mBoxes[2];
};

}  // namespace crowdrun
