#pragma once
// Haptic feedback: short preset pulses and a continuous buzz, through a swappable backend.
// The desktop has none (NullHapticsBackend); tests install a RecordingHapticsBackend; a phone
// build installs one that talks to the device. Intensity and sharpness are clamped into
// [0, 1] and a negative or NaN duration becomes 0 before any backend sees them.
#include <atomic>
#include <mutex>
#include <vector>

namespace crowdrun {

enum class HapticPreset { LightImpact, MediumImpact, HeavyImpact, SoftImpact, Selection };

const char* HapticPresetName(HapticPreset preset);

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void Play(HapticPreset preset) = 0;
    // Devices that play only presets play `fallback` at full strength instead.
    virtual void PlayContinuous(float intensity, float sharpness, float durationSeconds,
                                HapticPreset fallback) = 0;
    virtual void Stop() = 0;
};

class NullHapticsBackend : public HapticsBackend {
public:
    void Play(HapticPreset) override {}
    void PlayContinuous(float, float, float, HapticPreset) override {}
    void Stop() override {}
};

// Keeps every request in order; safe to read while another thread plays.
class RecordingHapticsBackend : public HapticsBackend {
public:
    struct Call {
        enum class Kind { Preset, Continuous, Stop };
        Kind kind = Kind::Preset;
        HapticPreset preset = HapticPreset::LightImpact;  // Preset: what; Continuous: fallback
        float intensity = 0;
        float sharpness = 0;
        float duration = 0;
    };

    void Play(HapticPreset preset) override;
    void PlayContinuous(float intensity, float sharpness, float durationSeconds,
                        HapticPreset fallback) override;
    void Stop() override;

    std::vector<Call> Calls() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

class Haptics {
public:
    static void Play(HapticPreset preset);
    static void PlayContinuous(float intensity, float sharpness, float durationSeconds,
                               HapticPreset fallback = HapticPreset::SoftImpact);
    static void Stop();
    // Not owned; it must outlive its use. Null restores the do-nothing backend.
    static void SetBackend(HapticsBackend* backend);
    static HapticsBackend& backend();
};

}  // namespace crowdrun
