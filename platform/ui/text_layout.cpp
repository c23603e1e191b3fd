/*
 * Splits UTF-8 text into lines in one pass, adding up advances and remembering the latest place
 * where the line may break. When a character does not fit, the line ends at that place or right
 * before the character, and the width already gathered past the break carries over to the next
 * line. Lines are byte ranges into the caller's text, so no characters are copied.
 */
#include "platform/ui/text_layout.h"

#include "platform/ui/utf8.h"

namespace crowdrun {

std::vector<TextLine> LayoutTextLines(std::string_view text, float maxWidth, bool wrap,
                                      const std::function<float(char32_t)>& advance) {
    std::vector<TextLine> lines;
    size_t lineStart = 0;
    float width = 0;
    // The last place the line may end: the line would be [lineStart, breakEnd) of width
    // breakWidth, and the next one start at breakNext having `restStart` of `width` behind it.
    bool haveBreak = false;
    size_t breakEnd = 0, breakNext = 0;
    float breakWidth = 0, restStart = 0;

    auto endLine = [&](size_t end, float w, size_t next) {
        lines.push_back({lineStart, end, w});
        lineStart = next;
        // The saved break belongs to the line just ended; using it again would end the next line
        // before its start.
        haveBreak = false;
    };

    size_t i = 0;
    while (i < text.size()) {
        size_t at = i;
        char32_t cp;
        // Malformed bytes are measured as the replacement character. The loop relies on DecodeUtf8
        // moving i forward then too.
        if (!DecodeUtf8(text, i, cp)) cp = 0xFFFD;
        if (cp == '\n') {
            size_t end = at;
            if (end > lineStart && text[end - 1] == '\r') --end;
            endLine(end, width, i);
            width = 0;
            continue;
        }
        if (cp == '\r') continue;
        float adv = advance(cp);
        bool wide = IsWideBreakable(cp);
        // The test on lineStart keeps at least one character in each wrapped line, so a tiny
        // maxWidth cannot loop forever.
        if (wrap && at > lineStart && width + adv > maxWidth) {
            if (cp == ' ') {
                endLine(at, width, i);  // the space at the break is dropped
                width = 0;
                continue;
            }
            // A wide character that does not fit starts the next line itself, even if a space came
            // earlier.
            if (wide || !haveBreak) {
                endLine(at, width, at);
                width = 0;
            } else {
                // With advances of 1 and maxWidth 4, "ab cd" overflows at d: width is 4 and
                // restStart 3, so "ab" ends with width 2 and c carries over 1.
                float rest = width - restStart;
                endLine(breakEnd, breakWidth, breakNext);
                width = rest;
                // The carried part can still be too wide: if it measures 9 of 10 and the character
                // 2, it must be cut here.
                if (at > lineStart && width + adv > maxWidth) {
                    endLine(at, width, at);
                    width = 0;
                }
            }
        }
        if (cp == ' ') {
            haveBreak = true;
            breakEnd = at;
            breakNext = i;
            breakWidth = width;
            restStart = width + adv;
        }
        width += adv;
        if (wide) {
            haveBreak = true;
            // Nothing is dropped after a wide character, so the next line starts exactly where
            // this one ends.
            breakEnd = breakNext = i;
            breakWidth = restStart = width;
        }
    }
    // Runs for empty text and after a final line feed too, so the result has at least one line.
    lines.push_back({lineStart, text.size(), width});
    return lines;
}

float EstimateAdvance(char32_t cp, float fontSize) {
    if (cp == ' ') return 0.3f * fontSize;
    if (IsWideBreakable(cp)) return fontSize;
    return 0.55f * fontSize;
}

}  // namespace crowdrun
