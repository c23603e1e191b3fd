#pragma once
// The characters beyond ASCII that the build found in the game's code and shipped assets
// (app/tools/glyph_scan_main.cpp writes them); the desktop font holds a glyph for each.
#include <cstdint>
#include <span>

namespace crowdrun {

std::span<const uint32_t> BakedGameCodepoints();

}  // namespace crowdrun
