#pragma once
// Coin and level arithmetic saturates instead of wrapping: a wrapped balance would turn a
// fortune into a debt.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace crowdrun {

constexpr int32_t SaturateToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace crowdrun
