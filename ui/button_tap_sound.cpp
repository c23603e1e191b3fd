/*
 * Installs the click observer of Selectable, which counts each tap and plays sfxName.
 */
#include "ui/button_tap_sound.h"

#include "platform/ui/selectable.h"
#include "ui/effect_clips.h"
#include "ui/effect_sounds.h"

namespace crowdrun {

ButtonTapSound::ButtonTapSound() : sfxName(effect_clips::kButtonTap) {}

void ButtonTapSound::OnCreate() {
    if (active_) return;
    active_ = this;
    Selectable::SetClickObserver([this](Selectable&) {
        ++taps_;
        EffectSounds::Play(sfxName);
    });
}

void ButtonTapSound::OnDestroy() {
    // A second instance installed nothing, so its end must not remove the first one's observer.
    if (active_ != this) return;
    active_ = nullptr;
    Selectable::SetClickObserver(nullptr);
}

}  // namespace crowdrun
