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
    // A lost run is over: nothing that reaches the line afterwards counts.
    if (Player_increas_dec* crowd = Crowd(); crowd && crowd->runLost()) return;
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

Player_increas_dec* finishLine::Crowd() {
    // Looked up once: thousands of runners may arrive, and a scene walk each is too much.
    if (!crowd_) crowd_ = FindObjectOfType<Player_increas_dec>();
    return crowd_.Get();
}

void finishLine::winpanelOpen() {
    if (Player_increas_dec* crowd = Crowd()) {
        crowd->openWinPanel();
    } else {
        Log::Error("finishLine: no Player_increas_dec in the scene");
    }
    Log::Info("call for finish");
}

}  // namespace crowdrun
