#pragma once
// Which characters the game's texts use, so the font atlas can hold just those glyphs: a
// full CJK range makes an atlas of 4096 x 16384, and the "common Chinese" subset misses
// characters the game shows (帧, 阱).
//
// Sources: strings in assets/**/*.json (decoded, so "\u91d1" counts as 金), every line of
// assets/**/*.txt, and every non-ASCII character or \u escape in the game's C++ sources.
// The build scans the code and the shipped assets (app/tools/glyph_scan_main.cpp); the
// desktop font adds at start-up whatever the assets in use contain.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace crowdrun {

using CodepointSet = std::set<char32_t>;

// Decodes UTF-8; malformed bytes are skipped. Returns false if any were.
bool AddUtf8Codepoints(std::string_view utf8, CodepointSet& out);
// Strings (keys and values) of a JSON text, read as every JSON file of the game is (comments
// allowed); false with `error` (starting with `label`) if it does not parse.
bool AddJsonStringCodepoints(std::string_view json, const std::string& label, CodepointSet& out,
                             std::string& error);
// Non-ASCII characters and \uXXXX / \UXXXXXXXX escapes of a C++ source text.
void AddSourceCodepoints(std::string_view source, CodepointSet& out);

// Walks a folder: *.json and *.txt as asset texts, *.cpp and *.h as code. Unreadable or
// unparsable files are counted in `problems` (one line each) and otherwise skipped.
void AddAssetFolderCodepoints(const std::string& dir, CodepointSet& out, std::string* problems);
void AddCodeFolderCodepoints(const std::string& dir, CodepointSet& out, std::string* problems);

}  // namespace crowdrun
