#pragma once
// The finish: each arriving runner turns into a coin that flies up, and the win panel opens
// a moment after the first one arrives.
#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace crowdrun {

class Player_increas_dec;

class finishLine : public Behaviour {
    CROWDRUN_COMPONENT(finishLine)
public:
    static constexpr float kWinPanelDelay = 1.2f;
    static constexpr float kCoinFlightHeight = 30.0f;
    static constexpr float kCoinFlightSeconds = 0.5f;

    Ref<GameObject> coin;
    Ref<GameObject> endposCOin;

    void Fields(FieldVisitor& v) override {
        v("coin", coin);
        v("endposCOin", endposCOin);
    }
    void DeclareMethods(MethodTable& t) override;
    void OnTriggerEnter(Collider& other) override;
    void winpanelOpen();

    int32_t coinCount() const { return CoinCountt; }
    bool winScheduled() const { return check; }

private:
    Player_increas_dec* Crowd();

    Ref<Player_increas_dec> crowd_;
    bool check = false;
    int32_t CoinCountt = 0;
};

}  // namespace crowdrun
