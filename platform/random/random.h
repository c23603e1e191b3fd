#pragma once
// Game randomness. A real is drawn from the closed interval [a, b]; an integer from
// [a, b), lower bound included, upper bound excluded. Seedable for tests and replays.
#include <cstdint>
#include <random>

namespace crowdrun {

class Random {
public:
    static void Seed(uint64_t seed);
    // Seeds from the system's entropy, so that every launch draws differently, and returns
    // the seed drawn: Seed(it) replays the same draws.
    static uint64_t SeedFromEntropy();
    static float Range(float a, float b);  // [a, b]
    static int Range(int a, int b);        // [a, b); returns a when b <= a
    static float Value();                  // [0, 1]
    static std::mt19937_64& Engine();
};

}  // namespace crowdrun
