#include "gameplay/ping_pong_move.h"

#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/time/time.h"

namespace crowdrun {

void PingPongMove::OnStart() {
    origin_ = transform().localPosition();
    elapsed_ = 0;
}

void PingPongMove::OnUpdate() {
    if (period <= 0) return;  // a zero period would mean infinite speed: stand still instead
    elapsed_ += Time::deltaTime();
    double turns = elapsed_ / period + phase;
    float s = static_cast<float>(std::sin(turns * 2.0 * 3.14159265358979323846));
    transform().SetLocalPosition(origin_ + amplitude * s);
}

}  // namespace crowdrun
