#pragma once
// Line breaking for UI texts, shared by the drawing side and headless checks, so a text
// breaks the same way wherever it is measured.
//
// A line feed always ends a line (a "\r" before it is dropped). With wrapping on, a line also
// ends before the character that would make it wider than `maxWidth`: at the last space
// (which is dropped), else between two wide characters (Chinese breaks between any two
// ideographs), else right there (a word longer than the line is cut). A line always keeps
// at least one character, so a too-narrow width still makes progress.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace crowdrun {

struct TextLine {
    size_t begin = 0;  // byte range in the text, without the line break
    size_t end = 0;
    float width = 0;  // sum of the advances of its characters
};

// `advance` gives a code point's width in the units of maxWidth.
std::vector<TextLine> LayoutTextLines(std::string_view text, float maxWidth, bool wrap,
                                      const std::function<float(char32_t)>& advance);

// A stand-in font for headless layout: wide characters one em, others 0.55 em, a space 0.3.
float EstimateAdvance(char32_t cp, float fontSize);

}  // namespace crowdrun
