/*
 * Passes haptic requests on to the platform layer only while the shared switch isVibrate is on.
 * The preset methods go through PlayIfOn, while the continuous ones test the switch themselves.
 */
#include "core/add_vibrations.h"

#include "platform/haptics/haptics.h"

namespace crowdrun {
namespace {

void PlayIfOn(HapticPreset preset) {
    if (AddVibrations::Instance().isVibrate) Haptics::Play(preset);
}

}  // namespace

AddVibrations& AddVibrations::Instance() {
    // Made on the first call and kept, so a change to the switch holds for later calls.
    if (!instance) instance = std::make_unique<AddVibrations>();
    return *instance;
}

void AddVibrations::LightVibrate() {
    PlayIfOn(HapticPreset::LightImpact);
}
void AddVibrations::SoftVibrate() {
    PlayIfOn(HapticPreset::SoftImpact);
}
void AddVibrations::MediumVibrate() {
    PlayIfOn(HapticPreset::MediumImpact);
}
void AddVibrations::HeavyVibrate() {
    PlayIfOn(HapticPreset::HeavyImpact);
}
void AddVibrations::SelectionVibrate() {
    PlayIfOn(HapticPreset::Selection);
}

void AddVibrations::ContinueVibrate(float intensity, float sharpness, float duration) {
    if (!Instance().isVibrate) return;
    Haptics::PlayContinuous(intensity, sharpness, duration, HapticPreset::SoftImpact);
}

void AddVibrations::StopContinuousHapticVibration() {
    if (Instance().isVibrate) Haptics::Stop();
}

}  // namespace crowdrun
