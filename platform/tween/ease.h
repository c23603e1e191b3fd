#pragma once
// Easing curves for tweens: the classic Penner set, evaluated on normalised time.
#include <cstdint>
#include <string_view>

namespace crowdrun {

enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
};

// The easing every new tween gets unless it calls SetEase.
constexpr Ease kDefaultEase = Ease::OutQuad;

// Overshoot of the Back curves.
constexpr float kBackOvershoot = 1.70158f;

// Eased progress for `t` in [0, 1]: exactly 0 at t <= 0 and exactly 1 at t >= 1 (so a
// tween lands on its end value); Back curves leave [0, 1] in between. NaN reads as 0.
float Evaluate(Ease ease, float t);

// "OutQuad" etc., as the enumerator is spelt; scene data may name a curve this way.
const char* EaseName(Ease ease);
// Reads a name written by EaseName; false (and `out` unchanged) for an unknown name.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace crowdrun
