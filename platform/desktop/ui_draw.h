#pragma once
// Draws the retained UI with Dear ImGui draw lists: the canvas graphics in draw-list order
// (no ImGui windows), and the world texts (TextMesh) projected through the main camera.
// Coordinates handed to ImGui are screen pixels from the top-left; the UI's own are from the
// bottom-left, so every rectangle is flipped on the way.
#include <imgui.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/desktop/game_fonts.h"
#include "platform/render/camera.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_system.h"

namespace crowdrun {

// What a sprite name draws: an image, or a shape made here.
struct SpriteImage {
    enum class Shape { Rect, Rounded, Circle, Coin };
    ImTextureID texture = nullptr;  // null: draw `shape` in the element's colour
    float width = 0, height = 0;    // pixels of the image, for preserveAspect
    Shape shape = Shape::Rect;
};

class SpriteSource {
public:
    virtual ~SpriteSource() = default;
    virtual SpriteImage Find(std::string_view name) = 0;
};

// Without a sprite file: a few names every game uses get shapes, everything else a plain
// rectangle of the element's colour.
SpriteImage GeneratedSprite(std::string_view name);

// The part of an image its fill shows, as a triangle fan around the first point, in the
// rectangle's own coordinates: (0, 0) bottom-left, (1, 1) top-right. Not filled or full: the
// whole rectangle; nothing at fillAmount 0. Radial fills sweep from fillOrigin (360 and 180:
// 0 bottom, 1 right, 2 top, 3 left; 90: the corners 0 bottom-left, 1 top-left, 2 top-right,
// 3 bottom-right) over fillAmount of a full, half or quarter turn.
std::vector<Vec2> UiFillPolygon(const UiElementView& e);

class UiDrawer {
public:
    explicit UiDrawer(const GameFonts& fonts) : fonts_(fonts) {}
    void SetSprites(SpriteSource* sprites) { sprites_ = sprites; }

    // `time` drives the caret's blink.
    void DrawElements(ImDrawList& list, const std::vector<UiElementView>& elements,
                      float screenHeight, double time);
    // With `depth`, also the NDC depth of every vertex added (indexed as list.VtxBuffer), so
    // the texts can be drawn against the scene's depth buffer and hide behind nearer things.
    // Overlay texts (TextMesh::overlay) come last, in front of everything, outlined, moved
    // down the screen clear of the other texts' boxes and kept inside the camera's screen.
    void DrawTextMeshes(ImDrawList& list, const std::vector<TextMeshView>& texts,
                        const Camera& camera, float screenHeight,
                        std::vector<float>* depth = nullptr);

    int elementsDrawn() const { return elements_; }
    int textMeshesDrawn() const { return textMeshes_; }

    // The text's line breaking at a pixel size, as drawn (for tests and measuring).
    std::vector<TextLine> Layout(std::string_view text, float pixelSize, float maxWidth,
                                 bool wrap) const;

private:
    // A drawn text's extent, in top-left screen pixels.
    struct ScreenBox {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        void Add(ImVec2 p) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    };

    bool DrawTextMesh(ImDrawList& list, const TextMeshView& t, const Camera& camera,
                      float screenHeight, std::vector<float>* depth);
    // The move that takes an overlay's box clear of boxes_ and inside width x height.
    ImVec2 PlaceOverlay(ScreenBox box, float width, float height, float margin) const;
    void DrawImage(ImDrawList& list, const UiElementView& e, ImVec2 topLeft, ImVec2 size);
    void DrawText(ImDrawList& list, const UiElementView& e, ImVec2 topLeft, ImVec2 size,
                  double time);

    const GameFonts& fonts_;
    SpriteSource* sprites_ = nullptr;
    int elements_ = 0;
    int textMeshes_ = 0;
    std::vector<ScreenBox> boxes_;  // this frame's world texts, for the overlays to avoid
};

}  // namespace crowdrun
