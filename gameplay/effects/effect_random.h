#pragma once
// The effects' own random numbers. They must not draw from the game's generator: a burst of
// sparks would shift every gate operand and spawn offset drawn after it, and seeded runs (the
// bot, the tests) would stop repeating.
#include <cstdint>

namespace crowdrun {

class EffectRandom {
public:
    explicit EffectRandom(uint64_t seed = 0x853C49E6748FEA9Bull) : state_(seed | 1) {}
    // Uniform in [a, b].
    float Range(float a, float b) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        const float u = float(state_ >> 40) / float(1ull << 24);
        return a + (b - a) * u;
    }

private:
    uint64_t state_;
};

}  // namespace crowdrun
