#include "gameplay/gate_tint.h"

#include "gameplay/m_calculation.h"
#include "platform/scene/game_object.h"

namespace crowdrun {

void GateTint::OnLateUpdate() {
    if (applied_) return;
    applied_ = true;
    auto* gate = GetComponent<M_Calculation>();
    MeshRenderer* target = panel.Get();
    if (!gate || !target) return;
    const AssetRef<Material>* pick = nullptr;
    // The crowd applies the flags in this order, so the first set one is what the gate does.
    if (gate->plus_b || (!gate->minus_b && gate->multiplay_b)) pick = &goodMaterial;
    else if (gate->minus_b || gate->devide_b) pick = &badMaterial;
    if (pick && *pick) target->SetSharedMaterials({*pick});
}

}  // namespace crowdrun
