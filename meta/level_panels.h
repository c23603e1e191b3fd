#pragma once
// The in-level panels. WinPanel opens when the crowd reaches the finish: its pointer swings
// over a dial of multipliers and a rewarded video multiplies the level's coins by 2, 3 or 5
// according to where the pointer stopped; the next button appears after 3 s of real time.
// LossPanel opens on an empty crowd; GamePanel is the play panel.
//
// Dial zones, by the pointer's world Z angle in [0, 360): 0..95 pays x2, 305..360 pays x5,
// anything between pays x3 (bounds included, tested in that order). The dial art must put
// its printed 2, 3 and 5 where these angles fall for the pointer's starting rotation.
#include <cstdint>
#include <string>

#include "meta/coin_fly.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/selectable.h"

namespace crowdrun {

class WinPanel : public Behaviour {
    CROWDRUN_COMPONENT(WinPanel)
public:
    static constexpr float kSwingDegrees = -190;
    static constexpr float kSwingSeconds = 1.2f;
    static constexpr float kNextButtonDelay = 3;

    Ref<Transform> pointer;
    TweenHandle pointerTween;
    int32_t bonusMultiplier = 0;
    Ref<GameObject> ObjNextBtn;
    Ref<Button> BtnMulityReward;
    // Coins fly from the panel to the level's coin counter whenever the panel pays: the level's
    // reward as the panel opens, the extra of a multiplied reward after the video.
    Ref<CoinBurst> coinBurst;

    void Fields(FieldVisitor& v) override {
        v("pointer", pointer);
        v("bonusMultiplier", bonusMultiplier);
        v("ObjNextBtn", ObjNextBtn);
        v("BtnMulityReward", BtnMulityReward);
        v("coinBurst", coinBurst);
    }
    void DeclareMethods(MethodTable& t) override;

    void OnStart() override;
    void OnEnable() override;

    void GetMultiPlyReward();
    void OnClickMuiltyRewardBtn();
    void OnRewardVideo(const std::string& code);

    // The multiplier for a world Z angle in degrees.
    static int32_t MultiplierForAngle(float z);
};

class LossPanel : public Behaviour {
    CROWDRUN_COMPONENT(LossPanel)
public:
    void DeclareMethods(MethodTable& t) override;
    void OnEnable() override;
    // The replay button: the level again, by the active scene's build index, as the settings
    // navigation's replay does.
    void Replay();
};

class GamePanel : public Behaviour {
    CROWDRUN_COMPONENT(GamePanel)
public:
    void OnEnable() override;
};

}  // namespace crowdrun
