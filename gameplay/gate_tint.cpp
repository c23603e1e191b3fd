/*
 * Acts once, in the late update of its first frame: it asks the M_Calculation on the same object
 * for its effect and swaps the panel's shared material.
 */
#include "gameplay/gate_tint.h"

#include "gameplay/m_calculation.h"
#include "platform/scene/game_object.h"

namespace crowdrun {

void GateTint::OnLateUpdate() {
    if (applied_) return;
    // Set before the checks, so a gate without a kind or panel is not examined again every frame.
    applied_ = true;
    auto* gate = GetComponent<M_Calculation>();
    MeshRenderer* target = panel.Get();
    if (!gate || !target) return;
    using Effect = M_Calculation::Effect;
    const Effect e = gate->effect();
    if (e == Effect::None) return;
    const AssetRef<Material>& pick =
        (e == Effect::Add || e == Effect::Multiply) ? goodMaterial : badMaterial;
    if (pick) target->SetSharedMaterials({pick});
}

}  // namespace crowdrun
