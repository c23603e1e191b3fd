/*
 * Turns the characters the game's texts need into two rasters of one font in an ImGui atlas.
 * GameTextCodepoints gathers the set, Build rasterises it and records what the face lacks, and
 * ForSize picks a raster for a text. While the game runs, Want collects characters the atlas does
 * not hold yet, and RebuildIfWanted puts them through Build again. The caller uploads the finished
 * atlas, as nothing here touches the GPU.
 */
#include "platform/desktop/game_fonts.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/log/log.h"
#include "platform/ui/utf8.h"

namespace crowdrun {
namespace {

// Punctuation and symbols texts assembled at run time may use even if no asset does yet.
constexpr std::string_view kExtras =
    "，。！？：；、…—“”‘’（）《》【】·～￥％＋－×÷＝０１２３４５６７８９";

bool Readable(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string FindCjkFontFile() {
    // The variable wins, but a value that names no regular file falls through to the list below.
    if (const char* env = std::getenv("CROWDRUN_FONT"); env && Readable(env)) return env;
    static const char* kCandidates[] = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    };
    for (const char* c : kCandidates)
        if (Readable(c)) return c;
    return {};
}

CodepointSet GameTextCodepoints(const std::string& assetsRoot, std::span<const uint32_t> baked) {
    CodepointSet set;
    for (uint32_t c : baked) set.insert(char32_t(c));
    AddUtf8Codepoints(kExtras, set);
    if (!assetsRoot.empty()) {
        std::string problems;
        AddAssetFolderCodepoints(assetsRoot, set, &problems);
    }
    return set;
}

ImFont* GameFonts::ForSize(float pixelSize) const {
    // At scale 1 the limit is 26 * 1.15 = 29.9: a 29 pixel text enlarges the small raster
    // slightly, a 30 pixel one shrinks the large.
    if (small_ && pixelSize <= kSmallSize * scale_ * 1.15f) return small_;
    return large_ ? large_ : small_;
}

void GameFonts::Want(std::string_view utf8) {
    if (!cjk_ || !large_) return;
    // The loop has no step of its own, so it relies on DecodeUtf8 moving i, on a failed decode
    // too.
    for (size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {  // ASCII is always there
            ++i;
            continue;
        }
        char32_t c = 0;
        if (!DecodeUtf8(utf8, i, c)) continue;
        // Skipping what missing_ holds keeps a character the face lacks from causing a rebuild
        // every frame.
        if (c <= 0xFFFF && !large_->FindGlyphNoFallback(ImWchar(c)) && !missing_.count(c))
            wanted_.insert(c);
    }
}

bool GameFonts::RebuildIfWanted(ImFontAtlas& atlas) {
    if (wanted_.empty()) return false;
    CodepointSet all = codepoints_;
    all.insert(wanted_.begin(), wanted_.end());
    wanted_.clear();
    if (Build(atlas, all, scale_)) return true;
    Build(atlas, codepoints_, scale_);
    return false;
}

bool GameFonts::Build(ImFontAtlas& atlas, const CodepointSet& codepoints, float scale) {
    codepoints_ = codepoints;
    // This destroys the old fonts, so an ImFont pointer taken before the call is dead after it.
    atlas.Clear();
    small_ = large_ = nullptr;
    missing_.clear();
    scale_ = scale > 0 ? scale : 1;
    file_ = FindCjkFontFile();
    cjk_ = !file_.empty();
    // Some room around each glyph so the mipmaps of neighbours do not bleed into it.
    atlas.TexGlyphPadding = 2;

    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas.GetGlyphRangesDefault());
    // U+1F600 cut to a 16-bit ImWchar would be 0xF600, another character, so such codes stay out.
    for (char32_t c : codepoints)
        if (c >= 0x20 && c <= 0xFFFF) builder.AddChar(ImWchar(c));
    // BuildRanges appends a zero-terminated list; left-over ranges would end it early and hide the
    // new ones.
    ranges_.clear();
    builder.BuildRanges(&ranges_);

    if (cjk_) {
        ImFontConfig cfg;
        cfg.OversampleH = 1;  // CJK strokes are dense; oversampling only grows the atlas
        cfg.OversampleV = 1;
        cfg.PixelSnapH = true;
        small_ = atlas.AddFontFromFileTTF(file_.c_str(), kSmallSize * scale_, &cfg, ranges_.Data);
        large_ = small_ ? atlas.AddFontFromFileTTF(file_.c_str(), kLargeSize * scale_, &cfg,
                                                   ranges_.Data)
                        : nullptr;
        if (!small_ || !large_) {
            Log::Error("ui: the font " + file_ + " cannot be loaded; texts show in Latin only");
            atlas.Clear();
            small_ = large_ = nullptr;
            cjk_ = false;
        }
    } else {
        Log::Error(
            "ui: no CJK font found (install fonts-wqy-microhei or set CROWDRUN_FONT); "
            "Chinese texts show as '?'");
    }
    // Tested again rather than an else, because a face that failed to load lands here too. Both
    // sizes then share one font, so ForSize keeps working.
    if (!cjk_) {
        ImFontConfig cfg;
        cfg.SizePixels = 13 * 2 * scale_;
        small_ = large_ = atlas.AddFontDefault(&cfg);
    }
    if (!atlas.Build()) {
        Log::Error("ui: the font atlas cannot be built");
        small_ = large_ = nullptr;
        return false;
    }
    for (char32_t c : codepoints) {
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) continue;  // controls draw nothing
        if (c > 0xFFFF || !large_->FindGlyphNoFallback(ImWchar(c))) missing_.insert(c);
    }
    if (!missing_.empty() && cjk_) {
        std::string list;
        for (char32_t c : missing_) {
            // With four-digit codes at seven characters each, nine entries make 63 and the tenth
            // becomes the dots.
            if (list.size() > 60) {
                list += " ...";
                break;
            }
            char buf[16];
            std::snprintf(buf, sizeof buf, " U+%04X", unsigned(c));
            list += buf;
        }
        Log::Warning("ui: " + std::to_string(missing_.size()) +
                     " characters of the game's texts have no glyph in " + file_ + ":" + list);
    }
    return true;
}

}  // namespace crowdrun
