/*
 * Publishes RemoveIndication by name and hides the hint by deactivating the object it sits on.
 */
#include "gameplay/indication.h"

#include "platform/scene/game_object.h"

namespace crowdrun {

void indication::DeclareMethods(MethodTable& t) {
    t.Add<&indication::RemoveIndication>("RemoveIndication");
}

void indication::RemoveIndication() {
    gameObject().SetActive(false);
}

}  // namespace crowdrun
