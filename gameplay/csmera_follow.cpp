#include "gameplay/csmera_follow.h"

namespace crowdrun {

void CsmeraFollow::OnLateUpdate() {
    // A target destroyed with its scene leaves the camera where it is.
    if (!target) return;
    Vec3 p = transform().position();
    p.z = target->position().z + offset.z;
    transform().SetPosition(p);
}

}  // namespace crowdrun
