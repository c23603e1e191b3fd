#pragma once
// A click for every button and toggle the player taps, through the effects' limiter
// (EffectSounds). It sits
// on the sound manager's object, so it lives as long as the game does; the first one made
// serves, a second stays quiet.
#include <string>

#include "platform/scene/component.h"

namespace crowdrun {

class ButtonTapSound : public Behaviour {
    CROWDRUN_COMPONENT(ButtonTapSound)
public:
    std::string sfxName;

    ButtonTapSound();
    void Fields(FieldVisitor& v) override { v("sfxName", sfxName); }
    void OnCreate() override;
    void OnDestroy() override;

    int taps() const { return taps_; }

private:
    static inline ButtonTapSound* active_ = nullptr;
    int taps_ = 0;
};

}  // namespace crowdrun
