#pragma once
// Haptic feedback with the player's vibration switch. The switch lives in memory only, so
// every launch starts with vibration on; while it is off no request reaches the haptics layer.
//
//     AddVibrations::MediumVibrate();             // the crowd passes a gate
//     AddVibrations::Instance().isVibrate = false;
#include <memory>

namespace crowdrun {

class AddVibrations {
public:
    bool isVibrate = true;

    static AddVibrations& Instance();

    static void LightVibrate();
    static void SoftVibrate();
    static void MediumVibrate();
    static void HeavyVibrate();
    static void SelectionVibrate();
    // Devices that play only presets get a full-strength soft impact instead.
    static void ContinueVibrate(float intensity, float sharpness, float duration);
    static void StopContinuousHapticVibration();

private:
    static inline std::unique_ptr<AddVibrations> instance;
};

}  // namespace crowdrun
