/*
 * Holds the out-of-line rectangle arithmetic and the conversion between UI enums and their scene
 * names. Each enum has one name table, and a macro builds its EnumName and ParseEnum from that
 * table through two shared templates. The enumerator's value is the table index in both
 * directions, so a table must list its names in the enum's declaration order.
 */
#include "platform/ui/ui_types.h"

#include <algorithm>
#include <iterator>

#include "platform/log/log.h"

namespace crowdrun {

UiRect UiRect::Intersect(const UiRect& o) const {
    // Works on corners, so both rectangles need non-negative sizes; call Normalized first on a
    // mirrored one.
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    // Each axis is clamped on its own to avoid a negative size. {0, 0, 10, 10} with {20, 5, 10,
    // 10} gives {20, 5, 0, 5}: no area, yet the height stays 5.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

UiRect UiRect::Normalized() const {
    UiRect r = *this;
    if (r.width < 0) {
        // The corner moves while the width is still negative; flipping the sign first would shift
        // it the wrong way. {10, 0, -4, 5} becomes {6, 0, 4, 5}.
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

namespace {

template <class E, size_t N>
const char* NameIn(const char* const (&names)[N], E v) {
    size_t i = static_cast<size_t>(v);
    // A value beyond the table, such as one cast from a bad integer, reads as "?" instead of
    // indexing past the end.
    return i < N ? names[i] : "?";
}

template <class E, size_t N>
bool ParseIn(const char* const (&names)[N], std::string_view name, E& out) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

// Reordering these entries would also break HorizontalPart and VerticalPart if the enum followed,
// since they rely on rows of three.
constexpr const char* kTextAnchor[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                       "MiddleLeft", "MiddleCenter", "MiddleRight",
                                       "LowerLeft",  "LowerCenter",  "LowerRight"};
constexpr const char* kHorizontalWrap[] = {"Wrap", "Overflow"};
constexpr const char* kVerticalWrap[] = {"Truncate", "Overflow"};
constexpr const char* kFontStyle[] = {"Normal", "Bold", "Italic", "BoldAndItalic"};
constexpr const char* kImageType[] = {"Simple", "Sliced", "Tiled", "Filled"};
constexpr const char* kFillMethod[] = {"Horizontal", "Vertical", "Radial90", "Radial180",
                                       "Radial360"};
constexpr const char* kSliderDirection[] = {"LeftToRight", "RightToLeft", "BottomToTop",
                                            "TopToBottom"};
constexpr const char* kContentType[] = {"Standard", "IntegerNumber", "DecimalNumber",
                                        "Alphanumeric"};
constexpr const char* kLineType[] = {"SingleLine", "MultiLineSubmit", "MultiLineNewline"};
constexpr const char* kRenderMode[] = {"ScreenSpaceOverlay"};
constexpr const char* kScaleMode[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
constexpr const char* kMatchMode[] = {"MatchWidthOrHeight", "Expand", "Shrink"};
constexpr const char* kTextMeshAlignment[] = {"Left", "Center", "Right"};

}  // namespace

// A new enum needs a table, a line below and both declarations in the header; CheckEnumField and
// EnumFromField then work with it through overload resolution.
#define CROWDRUN_UI_ENUM(Type, table)                  \
    const char* EnumName(Type v) {                     \
        return NameIn(table, v);                       \
    }                                                  \
    bool ParseEnum(std::string_view name, Type& out) { \
        return ParseIn(table, name, out);              \
    }

CROWDRUN_UI_ENUM(TextAnchor, kTextAnchor)
CROWDRUN_UI_ENUM(HorizontalWrapMode, kHorizontalWrap)
CROWDRUN_UI_ENUM(VerticalWrapMode, kVerticalWrap)
CROWDRUN_UI_ENUM(FontStyle, kFontStyle)
CROWDRUN_UI_ENUM(ImageType, kImageType)
CROWDRUN_UI_ENUM(FillMethod, kFillMethod)
CROWDRUN_UI_ENUM(SliderDirection, kSliderDirection)
CROWDRUN_UI_ENUM(InputContentType, kContentType)
CROWDRUN_UI_ENUM(InputLineType, kLineType)
CROWDRUN_UI_ENUM(CanvasRenderMode, kRenderMode)
CROWDRUN_UI_ENUM(CanvasScaleMode, kScaleMode)
CROWDRUN_UI_ENUM(ScreenMatchMode, kMatchMode)
CROWDRUN_UI_ENUM(TextMeshAlignment, kTextMeshAlignment)

#undef CROWDRUN_UI_ENUM

void LogBadEnumField(const char* component, const char* field, const std::string& value,
                     const std::string& objectName) {
    Log::Error(std::string(component) + " on \"" + objectName + "\": unknown " + field + " \"" +
               value + "\"; using the default");
}

}  // namespace crowdrun
