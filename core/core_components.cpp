/*
 * Registers KeepAcrossScenes with the component registry, the one behaviour this function covers.
 */
#include "core/core_components.h"

#include "core/keep_across_scenes.h"
#include "platform/scene/component_registry.h"

namespace crowdrun {

void RegisterCoreComponents() {
    ComponentRegistry::Register<KeepAcrossScenes>();
}

}  // namespace crowdrun
