/*
 * Handles button actions that load scenes, open the store page or flip two application-wide
 * switches. The switches are not stored here: sound is AudioListener::pause and vibration is a
 * flag in AddVibrations, so the icons are drawn from those values at start and after each flip.
 */
#include "ui/ui_button_navigation.h"

#include "core/add_vibrations.h"
#include "platform/audio/audio_source.h"
#include "platform/net/url_opener.h"
#include "platform/scene/methods.h"
#include "platform/scene/scene.h"
#include "ui/shell_settings.h"

namespace crowdrun {

void UIButtonNavigation::OnStart() {
    if (soundButton) ShowSoundIcon();
    if (vibrationButton) ShowVibrationIcon();
}

// Scene buttons find their handlers by these strings, so changing one also means changing the
// scenes that use it.
void UIButtonNavigation::DeclareMethods(MethodTable& t) {
    t.Add<&UIButtonNavigation::Home>("Home");
    t.Add<&UIButtonNavigation::RateUsN>("RateUsN");
    t.Add<&UIButtonNavigation::Replay>("Replay");
    t.Add<&UIButtonNavigation::VibrationOnOff>("VibrationOnOff");
    t.Add<&UIButtonNavigation::soundOnOff>("soundOnOff");
}

void UIButtonNavigation::Home() {
    SceneManager::LoadScene(0);
}

void UIButtonNavigation::RateUsN() {
    UrlOpener::Open(ShellSettings::StorePageUrl());
}

void UIButtonNavigation::Replay() {
    SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex());
}

void UIButtonNavigation::VibrationOnOff() {
    // The flag is flipped before the icon is chosen; the other way round, the icon would show the
    // previous state.
    AddVibrations::Instance().isVibrate = !AddVibrations::Instance().isVibrate;
    ShowVibrationIcon();
}

void UIButtonNavigation::soundOnOff() {
    AudioListener::pause = !AudioListener::pause;
    ShowSoundIcon();
}

void UIButtonNavigation::ShowSoundIcon() {
    // The flag means paused, so true selects the off icon, the reverse of isVibrate below.
    if (soundButton) soundButton->SetSprite(AudioListener::pause ? soundOff : soundOn);
}

void UIButtonNavigation::ShowVibrationIcon() {
    if (vibrationButton)
        vibrationButton->SetSprite(AddVibrations::Instance().isVibrate ? vibratioOn : vibrationOff);
}

}  // namespace crowdrun
