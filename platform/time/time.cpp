/*
 * Static read access to the current engine's time state, with fallback values when no engine is
 * running: 0 for clocks and deltas, 1 for the scale and 0.02 for the fixed step.
 */
#include "platform/time/time.h"

#include "platform/engine/engine.h"

namespace crowdrun {
namespace {
const TimeState* T() {
    Engine* e = Engine::TryCurrent();
    return e ? &e->time() : nullptr;
}
}  // namespace

float Time::deltaTime() {
    auto* t = T();
    if (!t) return 0;
    // Code shared by the frame update and the fixed step can read one value and get the length of
    // the step it is in.
    return t->inFixedStep ? t->fixedDeltaTime : t->deltaTime;
}
float Time::unscaledDeltaTime() {
    auto* t = T();
    return t ? t->unscaledDeltaTime : 0;
}
float Time::time() {
    auto* t = T();
    return t ? static_cast<float>(t->time) : 0;
}
float Time::unscaledTime() {
    auto* t = T();
    return t ? static_cast<float>(t->unscaledTime) : 0;
}
double Time::timeAsDouble() {
    auto* t = T();
    return t ? t->time : 0;
}
double Time::unscaledTimeAsDouble() {
    auto* t = T();
    return t ? t->unscaledTime : 0;
}
float Time::realtimeSinceStartup() {
    auto* t = T();
    // Subtracted as doubles and narrowed last, so a large clock origin costs no precision.
    return t ? static_cast<float>(t->realtimeNow - t->realtimeStart) : 0;
}
float Time::timeScale() {
    auto* t = T();
    return t ? t->timeScale : 1;
}
void Time::SetTimeScale(float scale) {
    if (Engine* e = Engine::TryCurrent()) e->time().timeScale = scale < 0 ? 0 : scale;
}
float Time::fixedDeltaTime() {
    auto* t = T();
    return t ? t->fixedDeltaTime : 0.02f;
}
long long Time::frameCount() {
    auto* t = T();
    return t ? t->frameCount : 0;
}

}  // namespace crowdrun
