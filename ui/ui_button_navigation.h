#pragma once
// What the settings and end-of-level buttons call (bound by name in the scene): go to the
// first scene, open the game's store page, replay the level, and the vibration and sound
// switches with their on and off icons. The switches live in memory only: a new launch starts
// with vibration on and audio playing.
#include "platform/scene/asset.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"

namespace crowdrun {

class UIButtonNavigation : public Behaviour {
    CROWDRUN_COMPONENT(UIButtonNavigation)
    void Fields(FieldVisitor& v) override {
        v("soundButton", soundButton);
        v("soundOn", soundOn);
        v("soundOff", soundOff);
        v("vibrationButton", vibrationButton);
        v("vibratioOn", vibratioOn);
        v("vibrationOff", vibrationOff);
    }

    // Either image may be absent.
    Ref<Image> soundButton;
    AssetRef<Sprite> soundOn;
    AssetRef<Sprite> soundOff;
    Ref<Image> vibrationButton;
    AssetRef<Sprite> vibratioOn;
    AssetRef<Sprite> vibrationOff;

    // Shows the icons of the switches as they are now.
    void OnStart() override;
    void DeclareMethods(MethodTable& t) override;

    // Loads the first scene of the build.
    void Home();
    void RateUsN();
    // Loads the active scene again by its build index.
    void Replay();
    void VibrationOnOff();
    // Flips the engine's global audio pause: all audio output of the application at once.
    void soundOnOff();

private:
    void ShowSoundIcon();
    void ShowVibrationIcon();
};

}  // namespace crowdrun
