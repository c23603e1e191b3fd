// The crowd counter is an overlay world text: it must stay readable wherever the crowd is,
// never merging with a gate label ahead and never leaving the screen.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/desktop/game_fonts.h"
#include "platform/desktop/ui_draw.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// Starts inside out, so the first vertex sets all four sides. A box that received no vertex
// overlaps nothing, and boxes that only touch at an edge don't count as overlapping.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Bounds of the vertices in the half-open range [from, to), read straight from the draw list, so
// it measures what was really emitted.
Box BoxOf(const ImDrawList& list, int from, int to) {
    Box b;
    for (int i = from; i < to; ++i) {
        const ImVec2 p = list.VtxBuffer[i].pos;
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

TextMeshView Label(const char* text, Vec3 at, bool overlay) {
    TextMeshView v;
    v.text = text;
    v.position = at;
    v.lineHeight = 1.2f;
    v.color = Color::White();
    v.anchor = TextAnchor::MiddleCenter;
    v.alignment = TextMeshAlignment::Center;
    v.overlay = overlay;
    return v;
}

class OverlayTextTest : public EngineTest {
protected:
    void SetUp() override {
        // The context has to come first: GetIO below reads the current context, and the atlas is
        // built into its font list.
        ctx_ = ImGui::CreateContext();
        ASSERT_TRUE(fonts_.Build(*ImGui::GetIO().Fonts, GameTextCodepoints("", {})));
        GameObject* go = GameObject::Create("Main Camera");
        go->transform().SetPosition({0, 9, -12});
        go->transform().SetRotation(Quat::Euler(28, 0, 0));
        camera_ = go->AddComponent<Camera>();
        width_ = float(camera_->pixelWidth());
        height_ = float(camera_->pixelHeight());
    }
    void TearDown() override { ImGui::DestroyContext(ctx_); }

    // Draws `views` and returns the screen box of each, in order of `views`.
    std::vector<Box> Draw(const std::vector<TextMeshView>& views) {
        std::vector<Box> boxes;
        std::vector<int> counts;
        // First pass: each text goes alone into a scratch list, just to learn how many vertices it
        // emits. The slicing below relies on a text emitting the same number wherever it ends up.
        for (const TextMeshView& v : views) {
            ImDrawList alone(ImGui::GetDrawListSharedData());
            alone._ResetForNewFrame();
            alone.PushTextureID(ImGui::GetIO().Fonts->TexID);
            drawer_.DrawTextMeshes(alone, {v}, *camera_, height_);
            counts.push_back(alone.VtxBuffer.Size);
        }
        // Second pass: all texts share one list, so overlays can react to their neighbours. A
        // hand-made list has no texture yet, hence the push before text goes in.
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
        drawer_.DrawTextMeshes(list, views, *camera_, height_);
        // Plain texts come first, overlays after them.
        int at = 0;
        boxes.resize(views.size());
        // Walks the shared buffer in drawing order but stores by input index. For {counter, gate}
        // the gate takes the first counts[1] vertices and lands in boxes[1], then the counter's go
        // to boxes[0].
        for (bool overlay : {false, true})
            for (size_t i = 0; i < views.size(); ++i)
                if (views[i].overlay == overlay) {
                    boxes[i] = BoxOf(list, at, at + counts[i]);
                    at += counts[i];
                }
        return boxes;
    }
    // Each text's box with no neighbour to avoid: the baseline for what happens when they are
    // drawn together.
    std::vector<Box> Alone(const std::vector<TextMeshView>& views) {
        std::vector<Box> boxes;
        for (const TextMeshView& v : views) boxes.push_back(Draw({v})[0]);
        return boxes;
    }

    ImGuiContext* ctx_ = nullptr;
    GameFonts fonts_;
    UiDrawer drawer_{fonts_};
    Camera* camera_ = nullptr;
    float width_ = 0, height_ = 0;
};

TEST_F(OverlayTextTest, CounterMovesClearOfAGateLabelItWouldRunInto) {
    // A gate just ahead: its label sits on the counter on screen.
    const TextMeshView gate = Label("+12", {0, 2.6f, 0.8f}, false);
    const TextMeshView counter = Label("148", {0, 2.4f, 0}, true);
    std::vector<Box> alone = Alone({gate, counter});
    // Without this overlap the later check would pass even if the drawer moved nothing.
    ASSERT_TRUE(alone[0].Overlaps(alone[1]))
        << "the case needs the two to meet: gate " << alone[0].y0 << ".." << alone[0].y1
        << ", counter " << alone[1].y0 << ".." << alone[1].y1;
    std::vector<Box> both = Draw({gate, counter});
    EXPECT_FALSE(both[0].Overlaps(both[1])) << "the counter runs into the gate label";
    // Screen y grows downwards, so a larger y0 means the counter sits lower than the gate label.
    EXPECT_GT(both[1].y0, both[0].y0) << "it gives way downwards, towards its crowd";
}

TEST_F(OverlayTextTest, CounterStaysInsideTheScreenAtTheRails) {
    for (float x : {-4.6f, 4.6f}) {
        SCOPED_TRACE(x);
        // At z -4 the text is 8 units ahead of the camera along z, against 12 for the counter in
        // the other case, so it is drawn larger and pushed further towards the side.
        const Box b = Draw({Label("12345", {x, 2.4f, -4}, true)})[0];
        EXPECT_GE(b.x0, 0);
        EXPECT_LE(b.x1, width_);
        EXPECT_GE(b.y0, 0);
        EXPECT_LE(b.y1, height_);
    }
}

}  // namespace
}  // namespace crowdrun
