#pragma once
// Small value types shared by the UI components: screen rectangles and the enums that scene
// files name by text ("alignment": "MiddleCenter", "type": "Filled").
//
// Coordinates. Screen rectangles are in pixels with the origin at the bottom-left corner of
// the screen and y growing upwards, the same convention as platform/input, so a pointer
// position can be tested against a rectangle as it comes. A backend that draws from the
// top-left (Dear ImGui) converts with UiRect::FlippedY(screenHeight).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/math/vec.h"

namespace crowdrun {

struct UiRect {
    float x = 0, y = 0;           // lower-left corner
    float width = 0, height = 0;  // never negative once Normalized()

    constexpr UiRect() = default;
    constexpr UiRect(float x_, float y_, float w_, float h_)
        : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const UiRect&) const = default;

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Edges included, so two rectangles that touch both claim the shared edge.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr bool Overlaps(const UiRect& o) const {
        return x <= o.xMax() && o.x <= xMax() && y <= o.yMax() && o.y <= yMax();
    }
    // Empty (zero size, at the nearer corner) when the two do not overlap.
    UiRect Intersect(const UiRect& o) const;
    // Negative sizes (a mirroring scale) turned into positive ones covering the same area.
    UiRect Normalized() const;
    // The same area with y counted from the top edge of a screen `screenHeight` pixels high.
    constexpr UiRect FlippedY(float screenHeight) const {
        return {x, screenHeight - (y + height), width, height};
    }
};

using ListenerId = uint64_t;

// Where text sits in its rectangle (UI Text) or around its origin (TextMesh).
enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// 0 left, 1 centre, 2 right.
constexpr int HorizontalPart(TextAnchor a) {
    return static_cast<int>(a) % 3;
}
// 0 upper, 1 middle, 2 lower.
constexpr int VerticalPart(TextAnchor a) {
    return static_cast<int>(a) / 3;
}

enum class HorizontalWrapMode : uint8_t { Wrap, Overflow };
enum class VerticalWrapMode : uint8_t { Truncate, Overflow };
enum class FontStyle : uint8_t { Normal, Bold, Italic, BoldAndItalic };

enum class ImageType : uint8_t { Simple, Sliced, Tiled, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

enum class InputContentType : uint8_t { Standard, IntegerNumber, DecimalNumber, Alphanumeric };
enum class InputLineType : uint8_t { SingleLine, MultiLineSubmit, MultiLineNewline };

enum class CanvasRenderMode : uint8_t { ScreenSpaceOverlay };
enum class CanvasScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode : uint8_t { MatchWidthOrHeight, Expand, Shrink };

enum class TextMeshAlignment : uint8_t { Left, Center, Right };

// Enum <-> scene text. Parse returns false (and leaves `out` alone) for an unknown name;
// the names are the enumerators as written above.
const char* EnumName(TextAnchor v);
const char* EnumName(HorizontalWrapMode v);
const char* EnumName(VerticalWrapMode v);
const char* EnumName(FontStyle v);
const char* EnumName(ImageType v);
const char* EnumName(FillMethod v);
const char* EnumName(SliderDirection v);
const char* EnumName(InputContentType v);
const char* EnumName(InputLineType v);
const char* EnumName(CanvasRenderMode v);
const char* EnumName(CanvasScaleMode v);
const char* EnumName(ScreenMatchMode v);
const char* EnumName(TextMeshAlignment v);
bool ParseEnum(std::string_view name, TextAnchor& out);
bool ParseEnum(std::string_view name, HorizontalWrapMode& out);
bool ParseEnum(std::string_view name, VerticalWrapMode& out);
bool ParseEnum(std::string_view name, FontStyle& out);
bool ParseEnum(std::string_view name, ImageType& out);
bool ParseEnum(std::string_view name, FillMethod& out);
bool ParseEnum(std::string_view name, SliderDirection& out);
bool ParseEnum(std::string_view name, InputContentType& out);
bool ParseEnum(std::string_view name, InputLineType& out);
bool ParseEnum(std::string_view name, CanvasRenderMode& out);
bool ParseEnum(std::string_view name, CanvasScaleMode& out);
bool ParseEnum(std::string_view name, ScreenMatchMode& out);
bool ParseEnum(std::string_view name, TextMeshAlignment& out);

// An enum kept as its scene text, so scene files and Instantiate copy it as a plain string
// field; a bad name is reported once by CheckEnumField and then reads as `fallback`.
template <class E>
E EnumFromField(const std::string& text, E fallback) {
    E v = fallback;
    return ParseEnum(text, v) ? v : fallback;
}
void LogBadEnumField(const char* component, const char* field, const std::string& value,
                     const std::string& objectName);

// Logs one error naming the component and field when `text` is not a known name.
template <class E>
bool CheckEnumField(const std::string& text, const char* component, const char* field,
                    const std::string& objectName) {
    E v{};
    if (ParseEnum(text, v)) return true;
    LogBadEnumField(component, field, text, objectName);
    return false;
}

}  // namespace crowdrun
