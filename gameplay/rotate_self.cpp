/*
 * Spins its object about its own Z axis, scaled by frame time so frame rate does not change the
 * speed.
 */
#include "gameplay/rotate_self.h"

#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace crowdrun {

void RotateSelf::OnUpdate() {
    transform().Rotate(Vec3{0, 0, kDegreesPerSecond * Time::deltaTime()}, Space::Self);
}

}  // namespace crowdrun
