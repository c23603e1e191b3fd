/*
 * Maps normalised time to eased progress and converts curves to and from their names. Evaluate
 * settles both ends first, so each formula only has to be right strictly between 0 and 1.
 * ParseEase searches by calling EaseName, which keeps the spelling in one place.
 */
#include "platform/tween/ease.h"

#include <cmath>

namespace crowdrun {

namespace {
constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kPiF = 3.14159265358979323846f;
}  // namespace

float Evaluate(Ease ease, float t) {
    // Written as a negated comparison so that NaN, which fails every ordering test, also returns
    // 0.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    constexpr float c1 = kBackOvershoot;
    // c2 comes to about 2.595 and gives the two-sided Back curve a stronger pull for its
    // half-length sides.
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // The halves meet at 0.5: the second gives -1 + (4 - 1) * 0.5 = 0.5.
            return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            // The Out curves shift time so that u runs from -1 to 0. At t = 0.5, u cubed is -0.125
            // and the result 0.875.
            float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1.0f;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            float u = t - 1.0f;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::InSine:
            return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPiF * t) - 1.0f);
        case Ease::InExpo:
            // Close to t = 0 this is about 0.001 rather than 0; the early returns are what make
            // the ends exact.
            return std::exp2(10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            if (t < 0.5f) return 0.5f * std::exp2(20.0f * t - 10.0f);
            return 0.5f * (2.0f - std::exp2(-20.0f * t + 10.0f));
        case Ease::InBack:
            // Dips below 0 before rising: at t = 0.5 it is 0.25 * (1.351 - 1.702), about -0.088.
            // OutBack mirrors this and reaches about 1.088 there.
            return t * t * (c3 * t - c1);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + u * u * (c3 * u + c1);
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                float u = 2.0f * t;
                return 0.5f * u * u * ((c2 + 1.0f) * u - c2);
            }
            float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((c2 + 1.0f) * u + c2) + 2.0f);
        }
    }
    // Reached only by a value that is no enumerator, which then behaves as linear.
    return t;
}

const char* EaseName(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InQuart:
            return "InQuart";
        case Ease::OutQuart:
            return "OutQuart";
        case Ease::InOutQuart:
            return "InOutQuart";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InExpo:
            return "InExpo";
        case Ease::OutExpo:
            return "OutExpo";
        case Ease::InOutExpo:
            return "InOutExpo";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
    }
    return "?";
}

bool ParseEase(std::string_view name, Ease& out) {
    // Relies on the enumerators being contiguous from 0 with InOutBack last. A curve added after
    // it would not be found unless this bound moves too. The match is exact, including case.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBack); ++i) {
        auto e = static_cast<Ease>(i);
        if (name == EaseName(e)) {
            out = e;
            return true;
        }
    }
    return false;
}

}  // namespace crowdrun
