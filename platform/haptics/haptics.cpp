/*
 * Forwards static haptic calls to one process-wide backend, after bringing the numbers of a
 * continuous buzz into range. The backend sits in an atomic pointer that starts at a do-nothing
 * object and is never null, so the forwarding calls need no check. The recording backend logs what
 * reaches it under a mutex, in order of arrival.
 */
#include "platform/haptics/haptics.h"

#include <algorithm>
#include <cmath>

namespace crowdrun {
namespace {

NullHapticsBackend g_null;
std::atomic<HapticsBackend*> g_backend{&g_null};

// std::clamp would let NaN through, since both of its comparisons are false, so NaN is turned into
// 0 first. 1.7 gives 1 and -0.2 gives 0.
float Unit(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

const char* HapticPresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::LightImpact:
            return "LightImpact";
        case HapticPreset::MediumImpact:
            return "MediumImpact";
        case HapticPreset::HeavyImpact:
            return "HeavyImpact";
        case HapticPreset::SoftImpact:
            return "SoftImpact";
        case HapticPreset::Selection:
            return "Selection";
    }
    return "?";
}

void RecordingHapticsBackend::Play(HapticPreset preset) {
    std::lock_guard lock(mutex_);
    Call c;
    c.kind = Call::Kind::Preset;
    c.preset = preset;
    calls_.push_back(c);
}

void RecordingHapticsBackend::PlayContinuous(float intensity, float sharpness,
                                             float durationSeconds, HapticPreset fallback) {
    std::lock_guard lock(mutex_);
    Call c;
    c.kind = Call::Kind::Continuous;
    c.preset = fallback;
    c.intensity = intensity;
    c.sharpness = sharpness;
    c.duration = durationSeconds;
    calls_.push_back(c);
}

void RecordingHapticsBackend::Stop() {
    std::lock_guard lock(mutex_);
    Call c;
    c.kind = Call::Kind::Stop;
    calls_.push_back(c);
}

// Returns a copy made under the lock, so the caller can walk it while another thread appends.
std::vector<RecordingHapticsBackend::Call> RecordingHapticsBackend::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void RecordingHapticsBackend::Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void Haptics::Play(HapticPreset preset) {
    backend().Play(preset);
}

void Haptics::PlayContinuous(float intensity, float sharpness, float durationSeconds,
                             HapticPreset fallback) {
    // Only the lower end is bounded: an infinite duration reaches the backend as it is.
    const float duration = std::isnan(durationSeconds) ? 0.0f : std::max(0.0f, durationSeconds);
    backend().PlayContinuous(Unit(intensity), Unit(sharpness), duration, fallback);
}

void Haptics::Stop() {
    backend().Stop();
}

void Haptics::SetBackend(HapticsBackend* backend) {
    g_backend = backend ? backend : &g_null;
}

HapticsBackend& Haptics::backend() {
    return *g_backend.load();
}

}  // namespace crowdrun
