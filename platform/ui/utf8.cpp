/*
 * Decodes and encodes UTF-8 by hand, one code point at a time. DecodeUtf8 is the single judge of
 * validity: counting and stepping backwards both call it, so they agree on where a character ends
 * and treat an invalid byte as a unit of its own.
 */
#include "platform/ui/utf8.h"

namespace crowdrun {

// The caller must make sure that i is below text.size(), as the first byte is read unchecked.
// After a false result cp may be unset or hold partial bits.
bool DecodeUtf8(std::string_view text, size_t& i, char32_t& cp) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    int extra;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        // `min` is the smallest code point that needs this length, used below to reject overlong
        // forms: C0 80 decodes to 0, which is under 0x80.
        min = 0x80;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        min = 0x800;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        min = 0x10000;
        cp = b0 & 0x07;
    } else {
        ++i;
        return false;
    }
    // i + extra is the index of the last byte needed, so it has to lie inside the text before the
    // loop reads it.
    if (i + extra >= text.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            // Skipping only the lead byte keeps what follows: in E4 41 42 the next call starts at
            // 41 and reads "A".
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += extra + 1;
    return true;
}

// Does no validation, so surrogates or values above U+10FFFF would be written as bytes that
// DecodeUtf8 rejects. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t CountCodePoints(std::string_view text) {
    size_t n = 0;
    char32_t cp;
    // Ends because DecodeUtf8 moves i forward even when it fails.
    for (size_t i = 0; i < text.size(); ++n) DecodeUtf8(text, i, cp);
    return n;
}

size_t PreviousCodePointStart(std::string_view text, size_t end) {
    if (end == 0) return 0;
    // Step back over at most three continuation bytes, then check the sequence decodes to
    // exactly `end`; otherwise the last byte stands alone.
    size_t start = end - 1;
    for (int k = 0; k < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
         ++k)
        --start;
    size_t i = start;
    char32_t cp;
    // For "a" followed by E2 82 AC and end 4, start walks back to 1 and decoding stops at 4, so 1
    // is returned. For "a" followed by a stray 80 and end 2, decoding from 0 stops at 1, so the
    // stray byte is returned alone.
    if (DecodeUtf8(text, i, cp) && i == end) return start;
    return end - 1;
}

bool IsWideBreakable(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) ||  // CJK radicals, punctuation, kana, ideographs
           (cp >= 0xAC00 && cp <= 0xD7AF) ||  // hangul
           (cp >= 0xF900 && cp <= 0xFAFF) ||  // compatibility ideographs
           (cp >= 0xFE30 && cp <= 0xFE4F) ||  // compatibility forms
           (cp >= 0xFF00 && cp <= 0xFFEF) ||  // full-width forms
           (cp >= 0x20000 && cp <= 0x3FFFF);  // supplementary ideographs
}

}  // namespace crowdrun
