/*
 * Registers the effect behaviours with ComponentRegistry in one call, so a caller needs this
 * function alone and not the header of each effect; a new effect type gets its line here.
 */
#include "gameplay/effects/effect_components.h"

#include "gameplay/effects/camera_shake.h"
#include "gameplay/effects/feedback_director.h"
#include "gameplay/effects/finale_stair.h"
#include "gameplay/effects/floating_label.h"
#include "gameplay/effects/particle_burst.h"
#include "platform/scene/component_registry.h"

namespace crowdrun {

void RegisterEffectComponents() {
    ComponentRegistry::Register<ParticleBurst>();
    ComponentRegistry::Register<FloatingLabel>();
    ComponentRegistry::Register<CameraShake>();
    ComponentRegistry::Register<FeedbackDirector>();
    ComponentRegistry::Register<FinaleStair>();
}

}  // namespace crowdrun
