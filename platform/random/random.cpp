/*
 * Draws everything from one shared generator, so each draw shifts the values that later callers
 * get, and a replay must repeat the calls in order.
 */
#include "platform/random/random.h"

#include <cmath>

namespace crowdrun {

std::mt19937_64& Random::Engine() {
    // Fixed seed: runs repeat unless Seed or SeedFromEntropy is called.
    static std::mt19937_64 engine{0x6372'6f77'6472'756eull};
    return engine;
}

void Random::Seed(uint64_t seed) {
    Engine().seed(seed);
}

uint64_t Random::SeedFromEntropy() {
    std::random_device entropy;
    const uint64_t seed = (uint64_t{entropy()} << 32) ^ entropy();
    Seed(seed);
    return seed;
}

float Random::Range(float a, float b) {
    if (a == b) return a;
    // Closed interval: nextafter makes the upper bound reachable.
    float lo = std::fmin(a, b), hi = std::fmax(a, b);
    std::uniform_real_distribution<float> d(lo, std::nextafter(hi, INFINITY));
    float v = d(Engine());
    return v > hi ? hi : v;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // The distribution includes both ends: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(a, b - 1);
    return d(Engine());
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace crowdrun
