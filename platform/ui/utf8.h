#pragma once
// UTF-8 helpers for typed text and line breaking.
#include <cstddef>
#include <string>
#include <string_view>

namespace crowdrun {

// Reads the code point at text[i] and moves i past it. An invalid sequence (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, a value above U+10FFFF)
// gives false and moves i by one byte.
bool DecodeUtf8(std::string_view text, size_t& i, char32_t& cp);
void AppendUtf8(std::string& out, char32_t cp);
// Invalid bytes count one each.
size_t CountCodePoints(std::string_view text);
// Start of the code point that ends at `end` (0 if there is none).
size_t PreviousCodePointStart(std::string_view text, size_t end);
// Ideographs, kana, hangul and full-width forms: text that may break between any two
// characters.
bool IsWideBreakable(char32_t cp);

}  // namespace crowdrun
