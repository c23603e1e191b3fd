#include "gameplay/csmera_follow.h"

#include "sdk/sdk_manager.h"

namespace crowdrun {

void CsmeraFollow::OnStart() {
    SDKManager::Instance().ShowBanner("0");
    SDKManager::Instance().ShowInters();
}

void CsmeraFollow::OnLateUpdate() {
    // A target destroyed with its scene leaves the camera where it is.
    if (!target) return;
    Vec3 p = transform().position();
    p.z = target->position().z + offset.z;
    transform().SetPosition(p);
}

}  // namespace crowdrun
