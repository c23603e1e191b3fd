/*
 * Hands the concrete behaviour types of the game to ComponentRegistry, one Register call per type,
 * and then lets the effect components add theirs. The registration is a template over the
 * component class, which is why the headers of the behaviours are pulled in here rather than
 * forward declared. Movement itself is absent, because it is only the shared base: its two derived
 * movers carry the component macro and are registered in its place.
 */
#include "gameplay/gameplay_components.h"

#include "gameplay/crowd_drag.h"
#include "gameplay/crowd_formation.h"
#include "gameplay/csmera_follow.h"
#include "gameplay/effects/effect_components.h"
#include "gameplay/enemy_crowd.h"
#include "gameplay/finish_line.h"
#include "gameplay/float_on_road_value_ins.h"
#include "gameplay/gate_tint.h"
#include "gameplay/hurdel.h"
#include "gameplay/indication.h"
#include "gameplay/level_progress_bar.h"
#include "gameplay/loading_screne_on_next.h"
#include "gameplay/m_calculation.h"
#include "gameplay/mouse_input.h"
#include "gameplay/movement.h"
#include "gameplay/ping_pong_move.h"
#include "gameplay/player_increas_dec.h"
#include "gameplay/rotate_self.h"
#include "gameplay/skin_manager.h"
#include "gameplay/surface_slider.h"
#include "platform/scene/component_registry.h"

namespace crowdrun {

void RegisterGameplayComponents() {
    ComponentRegistry::Register<Player_increas_dec>();
    ComponentRegistry::Register<M_Calculation>();
    ComponentRegistry::Register<SkinManager>();
    ComponentRegistry::Register<ForwardMovement>();
    ComponentRegistry::Register<SidewayMovement>();
    ComponentRegistry::Register<MouseInput>();
    ComponentRegistry::Register<SurfaceSlider>();
    ComponentRegistry::Register<CsmeraFollow>();
    ComponentRegistry::Register<indication>();
    ComponentRegistry::Register<RotateSelf>();
    ComponentRegistry::Register<hurdel>();
    ComponentRegistry::Register<finishLine>();
    ComponentRegistry::Register<loadingScrene_OnNext>();
    ComponentRegistry::Register<FloatOnRoadValueIns>();
    ComponentRegistry::Register<CrowdDrag>();
    ComponentRegistry::Register<PingPongMove>();
    ComponentRegistry::Register<GateTint>();
    ComponentRegistry::Register<CrowdFormation>();
    ComponentRegistry::Register<EnemyCrowd>();
    ComponentRegistry::Register<LevelProgressBar>();
    // Effect behaviours keep their own list behind this call, so a new one belongs there, while a
    // new gameplay behaviour needs a line above.
    RegisterEffectComponents();
}

}  // namespace crowdrun
