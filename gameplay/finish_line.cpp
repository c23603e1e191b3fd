#include "gameplay/finish_line.h"

#include "gameplay/csmera_follow.h"
#include "gameplay/effects/run_feedback.h"
#include "gameplay/player_increas_dec.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween.h"

namespace crowdrun {

void finishLine::DeclareMethods(MethodTable& t) {
    t.Add<&finishLine::winpanelOpen>("winpanelOpen");
}

void finishLine::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("man")) return;
    if (CsmeraFollow* follow = FindObjectOfType<CsmeraFollow>()) Destroy(follow);
    CoinCountt++;
    GameObject& runner = other.gameObject();
    if (coin) {
        GameObject* flying =
            Instantiate(*coin, runner.transform().position(), Quat::Euler(90, 0, 0));
        Vec3 p = flying->transform().position();
        DOMove(flying->transform(), Vec3{p.x, kCoinFlightHeight, p.z}, kCoinFlightSeconds);
    } else {
        Log::Error("finishLine: no coin template set");
    }
    RunFeedback::RunnerFinished(runner.transform().position(), CoinCountt - 1);
    // The runner stays in the crowd list, so the list still counts it as finished.
    Destroy(&runner);
    if (!check) {
        check = true;
        Invoke("winpanelOpen", kWinPanelDelay);
    }
}

void finishLine::winpanelOpen() {
    if (Player_increas_dec* crowd = FindObjectOfType<Player_increas_dec>()) {
        crowd->openWinPanel();
    } else {
        Log::Error("finishLine: no Player_increas_dec in the scene");
    }
    Log::Info("call for finish");
}

}  // namespace crowdrun
