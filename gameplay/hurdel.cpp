/*
 * Reacts to objects tagged "man" with a vibration and hit feedback, then leaves the removal to the
 * crowd controller, which owns the list of runners.
 */
#include "gameplay/hurdel.h"

#include "core/add_vibrations.h"
#include "gameplay/effects/run_feedback.h"
#include "gameplay/player_increas_dec.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"

namespace crowdrun {

void hurdel::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("man")) return;
    AddVibrations::LightVibrate();
    RunFeedback::ObstacleHit(other.transform().position());
    Player_increas_dec* crowd = FindObjectOfType<Player_increas_dec>();
    if (!crowd) {
        Log::Error("hurdel: no Player_increas_dec in the scene");
        return;
    }
    // The crowd finds its entry by object identity, so the touching object itself is passed.
    crowd->RemoveElements(&other.gameObject());
}

}  // namespace crowdrun
