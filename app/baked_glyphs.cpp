#include "app/baked_glyphs.h"

namespace crowdrun {
namespace {

// A leading 0 keeps the array valid when the scan found no character beyond ASCII.
constexpr uint32_t kBaked[] = {
    0,
#include "baked_glyphs.inc"
};

}  // namespace

std::span<const uint32_t> BakedGameCodepoints() {
    return std::span<const uint32_t>(kBaked).subspan(1);
}

}  // namespace crowdrun
