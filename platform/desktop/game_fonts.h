#pragma once
// The UI font: the CJK face (WenQuanYi Micro Hei) rasterised at two sizes with only the
// glyphs the game's texts use (glyph_text.h), plus ASCII, Latin-1 and common CJK
// punctuation for texts the game builds at run time. Works without a window or a GL
// context: building only rasterises into the atlas's memory.
//
// Texts the player types (a name, a feedback, an identity number) may hold any character:
// Want() notes the characters of a text that the atlas lacks and the face has, and
// RebuildIfWanted() builds the atlas again with them, between frames, so the next frame
// shows them as typed.
#include <imgui.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/glyph_text.h"

namespace crowdrun {

// $CROWDRUN_FONT if set and readable, else the first installed CJK face found; empty if none.
std::string FindCjkFontFile();

// The characters the build found (`baked`), those of the assets under `assetsRoot` (skipped
// when empty) and the fixed extras.
CodepointSet GameTextCodepoints(const std::string& assetsRoot, std::span<const uint32_t> baked);

class GameFonts {
public:
    // Pixel heights of the two rasters; a text is drawn from the smallest one at least as
    // big as it, or scaled down from the large one.
    static constexpr float kSmallSize = 26;
    static constexpr float kLargeSize = 64;

    // Clears `atlas` and builds it. Without a CJK face it logs one error and falls back to
    // ImGui's own font (Latin only). `scale` multiplies both sizes (high-DPI screens).
    // False only if the atlas cannot be built at all.
    bool Build(ImFontAtlas& atlas, const CodepointSet& codepoints, float scale = 1);

    ImFont* small() const { return small_; }
    ImFont* large() const { return large_; }
    // The raster to draw a text of `pixelSize` with.
    ImFont* ForSize(float pixelSize) const;
    bool cjk() const { return cjk_; }
    const std::string& fontFile() const { return file_; }
    // Characters asked for that the face has no glyph for.
    const CodepointSet& missing() const { return missing_; }

    // Notes the characters of `utf8` that have no glyph yet (those the face lacks are left
    // out: they would never come). Cheap enough to call for every text of every frame.
    void Want(std::string_view utf8);
    bool wanting() const { return !wanted_.empty(); }
    // With characters wanted: the atlas again with them added; the caller uploads it. False
    // when nothing was wanted or the build failed (the old glyphs are built again then).
    bool RebuildIfWanted(ImFontAtlas& atlas);

private:
    ImVector<ImWchar> ranges_;  // read by the atlas while it builds; kept with it
    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
    float scale_ = 1;
    bool cjk_ = false;
    std::string file_;
    CodepointSet missing_;
    CodepointSet codepoints_;  // what the atlas was built for
    CodepointSet wanted_;
};

}  // namespace crowdrun
