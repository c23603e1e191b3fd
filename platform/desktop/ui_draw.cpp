/*
 * Turns UI element views and world texts into ImGui draw list geometry. DrawElements walks the
 * elements in order, flips their bottom-up rectangles to ImGui's top-down pixels, lets DrawImage
 * or DrawText add vertices, and rotates those afterwards. DrawTextMeshes lays text out flat with
 * the same font and layout helpers, then projects the new vertices through the camera and can
 * record a depth for each. Labels go first and leave their boxes in boxes_, which PlaceOverlay
 * reads to keep overlays clear of them.
 */
#include "platform/desktop/ui_draw.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/text_mesh.h"
#include "platform/ui/utf8.h"

namespace crowdrun {
namespace {

// The alpha argument replaces c.a, which is ignored, so a caller that wants the colour's own alpha
// has to pass it.
ImU32 ToU32(Color c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(alpha, 0.0f, 1.0f)));
}

Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Turns the vertices added since `from` about `pivot` (top-left pixel coordinates) by
// `degrees` counter-clockwise as seen on screen.
void RotateVertices(ImDrawList& list, int from, ImVec2 pivot, float degrees) {
    if (degrees == 0) return;
    const float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    for (int i = from; i < list.VtxBuffer.Size; ++i) {
        ImVec2& p = list.VtxBuffer[i].pos;
        const float dx = p.x - pivot.x, dy = p.y - pivot.y;
        // With y pointing down the sine signs are swapped from the textbook form: at 90 degrees a
        // point 10 to the right of the pivot lands 10 above it.
        p = ImVec2(pivot.x + dx * c + dy * s, pivot.y - dx * s + dy * c);
    }
}

// A fan of triangles around pts[0], in one colour and texture coordinates per point.
void FillFan(ImDrawList& list, const std::vector<ImVec2>& pts, const std::vector<ImVec2>& uvs,
             ImU32 col) {
    if (pts.size() < 3) return;
    const int tris = int(pts.size()) - 2;
    // Six points make four triangles: 0-1-2, 0-2-3, 0-3-4 and 0-4-5. uvs must be as long as pts.
    list.PrimReserve(tris * 3, int(pts.size()));
    // Read after PrimReserve, which may start a new vertex offset and set the current index back
    // to 0 when 16-bit indices would run out.
    const auto base = ImDrawIdx(list._VtxCurrentIdx);
    for (size_t i = 0; i < pts.size(); ++i) list.PrimWriteVtx(pts[i], uvs[i], col);
    for (int t = 0; t < tris; ++t) {
        list.PrimWriteIdx(base);
        list.PrimWriteIdx(ImDrawIdx(base + t + 1));
        list.PrimWriteIdx(ImDrawIdx(base + t + 2));
    }
}

float AdvanceOf(const ImFont* font, char32_t cp, float size) {
    // Code points above 0xFFFF do not fit a 16-bit ImWchar, so they count as one full size wide,
    // as does text without a font.
    if (!font || cp > 0xFFFF) return size;
    // Advances are stored for the font's own size: 20 at size 40 becomes 10 at size 20.
    return font->GetCharAdvance(ImWchar(cp)) * size / font->FontSize;
}

}  // namespace

// Gives the filled part as a triangle fan in 0..1 coordinates with y up. The first point is the
// hub and the rest follow the border; an empty result means nothing to draw.
std::vector<Vec2> UiFillPolygon(const UiElementView& e) {
    const float amount = std::clamp(e.fillAmount, 0.0f, 1.0f);
    // The hub is the middle and the first corner is repeated at the end to close the loop, so
    // FillFan makes four triangles.
    auto quad = [](float u0, float v0, float u1, float v1) {
        return std::vector<Vec2>{
            {(u0 + u1) / 2, (v0 + v1) / 2}, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
    };
    if (e.imageType != ImageType::Filled || amount >= 1) return quad(0, 0, 1, 1);
    if (amount <= 0) return {};
    // Wraps any origin into 0..3, negatives included: -1 becomes 3 and 5 becomes 1.
    const int origin = ((e.fillOrigin % 4) + 4) % 4;
    switch (e.fillMethod) {
        case FillMethod::Horizontal:
            // Origin 1 fills from the right, so an amount of 0.25 covers u from 0.75 to 1; other
            // origins fill from the left.
            return origin == 1 ? quad(1 - amount, 0, 1, 1) : quad(0, 0, amount, 1);
        case FillMethod::Vertical:
            return origin == 1 ? quad(0, 1 - amount, 1, 1) : quad(0, 0, 1, amount);
        default:
            break;
    }
    // Radial: work in [-1, 1]^2 so the fan meets the rectangle's corners where they are.
    Vec2 centre{0, 0};
    float inward = 0, span = 360;
    if (e.fillMethod == FillMethod::Radial360) {
        static constexpr float kStart[] = {-90, 0, 90, 180};
        // The angle of the starting edge, counter-clockwise from the right: origin 0 is the bottom
        // edge, then right, top and left.
        inward = kStart[origin];
    } else if (e.fillMethod == FillMethod::Radial180) {
        // The hub is the middle of an edge and the inward angle points across the rectangle:
        // origin 0 sits at the bottom and looks up, at 90 degrees.
        static constexpr Vec2 kCentre[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        static constexpr float kInward[] = {90, 180, -90, 0};
        centre = kCentre[origin];
        inward = kInward[origin];
        span = 180;
    } else {
        // The hub is a corner and the inward angle is its diagonal: origin 0 is the bottom left at
        // 45 degrees. Both tables must keep the same order.
        static constexpr Vec2 kCorner[] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        static constexpr float kInward[] = {45, -45, -135, 135};
        centre = kCorner[origin];
        inward = kInward[origin];
        span = 90;
    }
    // 360 starts at the origin edge; the others at the side of their half or quarter.
    const float start = span == 360 ? inward : inward + (e.fillClockwise ? span / 2 : -span / 2);
    // Negative is clockwise. A clockwise half fill from the bottom starts at 90 + 90 = 180
    // degrees, and an amount of 0.5 sweeps -90 to end pointing straight up.
    const float sweep = (e.fillClockwise ? -1.0f : 1.0f) * span * amount;
    // Angles are kept as distances from start along the sweep. Corners inside the sweep must be
    // added, or the fan would cut straight across them.
    std::vector<float> at = {0, std::abs(sweep)};
    for (Vec2 c : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) {
        const Vec2 d{c.x - centre.x, c.y - centre.y};
        // A quarter fill has its hub on one corner, which has no direction from itself.
        if (std::abs(d.x) < 1e-6f && std::abs(d.y) < 1e-6f) continue;
        const float phi = std::atan2(d.y, d.x) * 180 / kPi;
        // Adding 720 keeps the fmod argument positive. For a clockwise full-circle fill starting
        // at -90, the corner at 135 gives -225 + 720 = 495, so 135 degrees along the sweep.
        float k = std::fmod((sweep >= 0 ? phi - start : start - phi) + 720.0f, 360.0f);
        // The small tolerance drops corners that coincide with either end, which are in the list
        // already.
        if (k > 1e-4f && k < std::abs(sweep) - 1e-4f) at.push_back(k);
    }
    // The fan needs its border points in sweep order.
    std::sort(at.begin(), at.end());
    std::vector<Vec2> out{{(centre.x + 1) / 2, (centre.y + 1) / 2}};
    for (float k : at) {
        const float a = (start + (sweep >= 0 ? k : -k)) * kPi / 180;
        const Vec2 d{std::cos(a), std::sin(a)};
        // Finds the distance along the ray to the nearest side it heads for. From the middle at 45
        // degrees both sides give about 1.414, which is the corner (1, 1).
        float t = 1e9f;
        // The 1e-6 limits matter when the hub lies on an edge and the ray runs along it: rounding
        // can leave a tiny component towards that edge, whose distance is 0 and would pull the
        // point back onto the hub.
        if (d.x > 1e-6f) t = std::min(t, (1 - centre.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (-1 - centre.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (1 - centre.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (-1 - centre.y) / d.y);
        if (t > 1e8f) t = 0;
        const Vec2 p{centre.x + d.x * t, centre.y + d.y * t};
        out.push_back({(p.x + 1) / 2, (p.y + 1) / 2});
    }
    return out;
}

// Picks a shape from words in the name, ignoring case. The order decides when several match:
// "coin_button" is a coin and "dot_panel" a circle. A name that matches nothing keeps
// SpriteImage's default shape.
SpriteImage GeneratedSprite(std::string_view name) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    SpriteImage s;
    if (n.find("coin") != std::string::npos)
        s.shape = SpriteImage::Shape::Coin;
    else if (n == "knob" || n.find("circle") != std::string::npos ||
             n.find("dot") != std::string::npos)
        s.shape = SpriteImage::Shape::Circle;
    else if (n == "uisprite" || n == "background" || n.find("button") != std::string::npos ||
             n.find("panel") != std::string::npos || n.find("round") != std::string::npos)
        s.shape = SpriteImage::Shape::Rounded;
    // Equal sides give the shape a 1:1 proportion, which DrawImage uses when it fits the image.
    s.width = s.height = 1;
    return s;
}

std::vector<TextLine> UiDrawer::Layout(std::string_view text, float size, float maxWidth,
                                       bool wrap) const {
    const ImFont* font = fonts_.ForSize(size);
    // Measures with the font that ForSize gives for this size, as the drawing code does, so line
    // widths agree with the glyphs drawn.
    return LayoutTextLines(text, maxWidth, wrap,
                           [&](char32_t cp) { return AdvanceOf(font, cp, size); });
}

// Draws in the order given, so later elements cover earlier ones. elements_ ends as the number
// handed to DrawImage or DrawText, even if those added nothing.
void UiDrawer::DrawElements(ImDrawList& list, const std::vector<UiElementView>& elements,
                            float screenHeight, double time) {
    elements_ = 0;
    for (const UiElementView& e : elements) {
        if (e.alpha <= 0) continue;
        const UiRect r = e.rect.Normalized().FlippedY(screenHeight);
        if (e.clipped) {
            const UiRect c = e.clipRect.Normalized().FlippedY(screenHeight);
            // This exit comes before the push, so pushes and pops stay balanced.
            if (c.width <= 0 || c.height <= 0) continue;
            // The last argument intersects the rectangle with the clip already in force.
            list.PushClipRect(ImVec2(c.x, c.y), ImVec2(c.xMax(), c.yMax()), true);
        }
        // Vertices from here on belong to this element, which lets the rotation below leave the
        // others alone.
        const int from = list.VtxBuffer.Size;
        if (e.kind == UiElementKind::Image)
            DrawImage(list, e, ImVec2(r.x, r.y), ImVec2(r.width, r.height));
        else
            DrawText(list, e, ImVec2(r.x, r.y), ImVec2(r.width, r.height), time);
        RotateVertices(list, from, ImVec2(e.pivot.x, screenHeight - e.pivot.y), e.rotation);
        if (e.clipped) list.PopClipRect();
        ++elements_;
    }
}

void UiDrawer::DrawImage(ImDrawList& list, const UiElementView& e, ImVec2 p, ImVec2 size) {
    if (size.x <= 0 || size.y <= 0) return;
    SpriteImage sprite;
    // An empty name keeps the default SpriteImage. Without a sprite source, names resolve to
    // generated shapes alone.
    if (!e.sprite.empty()) sprite = sprites_ ? sprites_->Find(e.sprite) : GeneratedSprite(e.sprite);
    // preserveAspect, and round shapes, fit the image's proportions inside the rectangle.
    if ((e.preserveAspect || sprite.shape == SpriteImage::Shape::Circle ||
         sprite.shape == SpriteImage::Shape::Coin) &&
        sprite.width > 0 && sprite.height > 0) {
        // The smaller ratio fits both sides: a 1x1 shape in 200x100 gets k 100, so it becomes
        // 100x100 and moves 50 to the right.
        const float k = std::min(size.x / sprite.width, size.y / sprite.height);
        const ImVec2 fit(sprite.width * k, sprite.height * k);
        p = ImVec2(p.x + (size.x - fit.x) / 2, p.y + (size.y - fit.y) / 2);
        size = fit;
    }
    Color color = e.color;
    const ImU32 col = ToU32(color, e.alpha);
    const bool full = e.imageType != ImageType::Filled || e.fillAmount >= 1;
    const ImVec2 q(p.x + size.x, p.y + size.y);
    const ImVec2 centre(p.x + size.x / 2, p.y + size.y / 2);
    const float radius = std::min(size.x, size.y) / 2;

    // Whole generated shapes use ImGui's primitives and return here; textures and partial fills go
    // on to the polygon below.
    if (!sprite.texture && full) {
        switch (sprite.shape) {
            case SpriteImage::Shape::Rect:
                list.AddRectFilled(p, q, col);
                return;
            case SpriteImage::Shape::Rounded:
                // The corner radius is a quarter of the shorter side, up to 28: a side of 60 gives
                // 15 and one of 200 gives 28.
                list.AddRectFilled(p, q, col, std::min(std::min(size.x, size.y) * 0.25f, 28.0f));
                return;
            case SpriteImage::Shape::Circle:
                list.AddCircleFilled(centre, radius, col, 48);
                return;
            case SpriteImage::Shape::Coin: {
                // The tint multiplies the coin's colours, so white leaves them as they are.
                const Color gold = Times(color, {1.0f, 0.78f, 0.12f, 1});
                const Color rim = Times(color, {0.86f, 0.55f, 0.05f, 1});
                const Color shine = Times(color, {1.0f, 0.93f, 0.55f, 1});
                // Painted back to front. At radius 50 the gold disc of 42 leaves an 8-pixel rim,
                // and the inner ring sits at 31 with a thickness of 5.
                list.AddCircleFilled(centre, radius, ToU32(rim, e.alpha), 48);
                list.AddCircleFilled(centre, radius * 0.84f, ToU32(gold, e.alpha), 48);
                list.AddCircle(centre, radius * 0.62f, ToU32(rim, e.alpha), 40,
                               std::max(1.0f, radius * 0.1f));
                list.AddCircleFilled(ImVec2(centre.x - radius * 0.3f, centre.y - radius * 0.32f),
                                     radius * 0.16f, ToU32(shine, e.alpha * 0.9f), 16);
                return;
            }
        }
    }
    const std::vector<Vec2> fan = UiFillPolygon(e);
    if (fan.size() < 3) return;
    std::vector<ImVec2> pts, uvs;
    // Sampling the atlas's white pixel lets plain colour go through the same textured shader.
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    for (Vec2 f : fan) {
        // The fan's y runs upwards and the screen's downwards, hence 1 - f.y.
        pts.emplace_back(p.x + f.x * size.x, p.y + (1 - f.y) * size.y);
        // Texture rows go bottom-up (Texture2D's layout), so v grows upwards as the fan does.
        uvs.push_back(sprite.texture ? ImVec2(f.x, f.y) : white);
    }
    if (sprite.texture) list.PushTextureID(sprite.texture);
    FillFan(list, pts, uvs, col);
    if (sprite.texture) list.PopTextureID();
}

void UiDrawer::DrawText(ImDrawList& list, const UiElementView& e, ImVec2 p, ImVec2 size,
                        double time) {
    // An empty field with a caret goes on, as the caret still has to be drawn.
    if (e.text.empty() && !e.caret) return;
    const float px = e.fontSize > 0 ? e.fontSize : 14;
    ImFont* font = fonts_.ForSize(px);
    if (!font) return;
    const bool wrap = e.horizontalOverflow == HorizontalWrapMode::Wrap;
    std::vector<TextLine> lines = Layout(e.text, px, size.x, wrap);
    // One empty line gives the caret a place and keeps lines.size() - 1 from wrapping round.
    if (lines.empty()) lines.push_back({0, 0, 0});
    const float step = px * (e.lineSpacing > 0 ? e.lineSpacing : 1);
    // The last line counts its height without spacing: three lines of 20 at spacing 1.5 take 2 *
    // 30 + 20 = 80.
    const float total = step * float(lines.size() - 1) + px;
    const int v = VerticalPart(e.alignment), h = HorizontalPart(e.alignment);
    // In a 200-high rectangle, a block of 80 starts 60 down when centred and 120 down when
    // bottom-aligned.
    float y = v == 0 ? p.y : v == 1 ? p.y + (size.y - total) / 2 : p.y + size.y - total;
    const ImU32 col = ToU32(e.color, e.alpha);
    const bool bold = e.fontStyle == FontStyle::Bold || e.fontStyle == FontStyle::BoldAndItalic;
    const bool italic = e.fontStyle == FontStyle::Italic || e.fontStyle == FontStyle::BoldAndItalic;
    const bool truncate = e.verticalOverflow == VerticalWrapMode::Truncate;
    ImVec2 caretAt(p.x, y);
    // The first line is drawn even when truncation finds it too tall, so a small box still shows
    // some text.
    for (const TextLine& line : lines) {
        // A line that does not fit is left out, with a little slack for the font's descent.
        if (truncate && y + px > p.y + size.y + px * 0.25f && &line != &lines.front()) break;
        const float x = h == 0   ? p.x
                        : h == 1 ? p.x + (size.x - line.width) / 2
                                 : p.x + size.x - line.width;
        const char* b = e.text.data() + line.begin;
        const char* end = e.text.data() + line.end;
        const int from = list.VtxBuffer.Size;
        // Whole-pixel positions keep the glyphs from blurring.
        list.AddText(font, px, ImVec2(std::floor(x), std::floor(y)), col, b, end);
        // Bold is a second copy shifted right by at least one pixel, or by 2 at size 56.
        if (bold)
            list.AddText(font, px, ImVec2(std::floor(x) + std::max(1.0f, px / 28), std::floor(y)),
                         col, b, end);
        // Slants by 0.2 pixels for each pixel above the line's bottom, so a vertex 20 up moves 4.
        // from was taken before both copies, so bold text leans as a whole.
        if (italic)
            for (int i = from; i < list.VtxBuffer.Size; ++i)
                list.VtxBuffer[i].pos.x += (y + px - list.VtxBuffer[i].pos.y) * 0.2f;
        // Ends up after the last line drawn, at its unrounded position.
        caretAt = ImVec2(x + line.width, y);
        y += step;
    }
    // Blinks once a second, shown for the first 0.55 of it.
    if (e.caret && std::fmod(time, 1.0) < 0.55) {
        const float w = std::max(1.5f, px / 14);
        list.AddRectFilled(ImVec2(caretAt.x + 1, caretAt.y + px * 0.08f),
                           ImVec2(caretAt.x + 1 + w, caretAt.y + px * 0.95f), col);
    }
}

void UiDrawer::DrawTextMeshes(ImDrawList& list, const std::vector<TextMeshView>& texts,
                              const Camera& camera, float screenHeight, std::vector<float>* depth) {
    textMeshes_ = 0;
    // The boxes hold for one call only, since labels move with the camera.
    boxes_.clear();
    // Overlays last: they go over everything and keep clear of the labels drawn before them.
    for (bool overlays : {false, true})
        for (const TextMeshView& t : texts)
            if (t.overlay == overlays && DrawTextMesh(list, t, camera, screenHeight, depth))
                ++textMeshes_;
}

// Lays the text out in flat pixels around its anchor, then replaces each vertex with its projected
// screen position. Returns false, with nothing added to the list, when the text is empty, unseen,
// too small or too near the camera.
bool UiDrawer::DrawTextMesh(ImDrawList& list, const TextMeshView& t, const Camera& camera,
                            float screenHeight, std::vector<float>* depth) {
    if (t.text.empty() || t.color.a <= 0) return false;
    const float nearZ = camera.nearClipPlane;
    const Vec3 origin = camera.WorldToScreenPoint(t.position);
    if (origin.z <= nearZ) return false;
    const Vec3 right = t.rotation * Vec3{1, 0, 0};
    const Vec3 up = t.rotation * Vec3{0, 1, 0};
    const float worldLine = t.lineHeight * std::abs(t.scale.y);
    const Vec3 top = camera.WorldToScreenPoint(t.position + up * worldLine);
    // The on-screen length of one line height along the text's own up direction, so tilt and
    // distance both shrink it.
    const float linePx = std::hypot(top.x - origin.x, top.y - origin.y);
    if (linePx < 2) return false;  // too far away to read
    // Laid out in pixels of about the size it shows at, then carried onto its plane.
    const float px = std::min(linePx, GameFonts::kLargeSize * 2);
    ImFont* font = fonts_.ForSize(px);
    if (!font) return false;
    // The huge width with wrapping off means no line is broken to fit.
    std::vector<TextLine> lines = Layout(t.text, px, 1e9f, false);
    if (lines.empty()) return false;
    float blockW = 0;
    for (const TextLine& l : lines) blockW = std::max(blockW, l.width);
    const float step = px * (t.lineSpacing > 0 ? t.lineSpacing : 1);
    const float blockH = step * float(lines.size() - 1) + px;
    const int hp = HorizontalPart(t.anchor), vp = VerticalPart(t.anchor);
    // The anchor is the layout's zero point: a block 100 wide with a centred anchor runs from -50
    // to 50.
    const float left = hp == 0 ? 0 : hp == 1 ? -blockW / 2 : -blockW;
    const float topY = vp == 0 ? 0 : vp == 1 ? -blockH / 2 : -blockH;

    // Seen from behind, the text is turned to read the right way round.
    const Vec3 rx = camera.WorldToScreenPoint(t.position + right * worldLine);
    // The cross product of the projected right and up directions: positive when the text faces the
    // camera, negative when it shows its back.
    const float facing =
        (rx.x - origin.x) * (top.y - origin.y) - (rx.y - origin.y) * (top.x - origin.x);
    const float mirror = facing < 0 ? -1.0f : 1.0f;
    const float unit = worldLine / px;  // world units per layout pixel
    // unit already carries the vertical scale, so only the ratio is left: a scale of (2, 1)
    // doubles the width. The floor avoids dividing by zero.
    const float sx = std::abs(t.scale.x) / std::max(1e-6f, std::abs(t.scale.y));

    auto toWorld = [&](float x, float y) {
        // Layout y grows downwards, so it is subtracted along the up vector.
        return t.position + right * (x * unit * sx * mirror) - up * (y * unit);
    };
    bool visible = true;
    for (float cx : {left, left + blockW})
        for (float cy : {topY, topY + blockH})
            visible = visible && camera.WorldToScreenPoint(toWorld(cx, cy)).z > nearZ;
    if (!visible) return false;  // partly behind the camera: it would fold over

    // Replaces the clip instead of narrowing it. AddText drops glyphs outside the clip, and these
    // coordinates lie around zero rather than on the screen.
    list.PushClipRect(ImVec2(-1e6f, -1e6f), ImVec2(1e6f, 1e6f), false);
    const int from = list.VtxBuffer.Size;
    // A dark rim keeps labels readable over a white track and a bright sky alike; an overlay
    // gets a full outline, so it reads over a crowd of any colour.
    const ImU32 rim = ToU32({0.06f, 0.06f, 0.16f, 1}, t.color.a * (t.overlay ? 1.0f : 0.45f));
    const ImU32 col = ToU32(t.color, t.color.a);
    // The rim offset in layout pixels: at 50 it is 3 for an overlay and 2 for a label.
    const float o = std::max(1.0f, px * (t.overlay ? 0.06f : 0.04f));
    static const ImVec2 kRim[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0.5f, 1.8f}, {0, 0}};
    static const ImVec2 kOutline[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0},
                                      {-1, 1},  {0, 1},  {1, 1},  {0, 0}};
    const ImVec2* offsets = t.overlay ? kOutline : kRim;
    const size_t count = t.overlay ? std::size(kOutline) : std::size(kRim);
    for (size_t k = 0; k < count; ++k) {
        const ImVec2 off(offsets[k].x * o, offsets[k].y * o);
        // Both tables end with (0, 0), so the last pass puts the real colour over the rim copies.
        // New entries must go before it.
        const bool main = k + 1 == count;
        float y = topY;
        for (const TextLine& l : lines) {
            const float x = t.alignment == TextMeshAlignment::Left ? left
                            : t.alignment == TextMeshAlignment::Center
                                ? left + (blockW - l.width) / 2
                                : left + blockW - l.width;
            list.AddText(font, px, ImVec2(x + off.x, y + off.y), main ? col : rim,
                         t.text.data() + l.begin, t.text.data() + l.end);
            y += step;
        }
    }
    const Mat4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const Vec3 eye = camera.transform().position();
    // Sized to the whole list so that depth[i] goes with VtxBuffer[i]; entries before from keep
    // what earlier texts wrote.
    if (depth) depth->resize(size_t(list.VtxBuffer.Size));
    ScreenBox box;
    for (int i = from; i < list.VtxBuffer.Size; ++i) {
        ImVec2& v = list.VtxBuffer[i].pos;
        // The vertex still holds layout coordinates here and is overwritten with screen ones just
        // below, so this loop must run once per vertex.
        const Vec3 w = toWorld(v.x, v.y);
        const Vec3 sp = camera.WorldToScreenPoint(w);
        v = ImVec2(sp.x, screenHeight - sp.y);
        box.Add(v);
        if (depth) {
            // A hair towards the camera, so a label lying on its panel wins the depth test;
            // an overlay sits on the near plane, in front of everything.
            const Vec3 nearer = w + (eye - w).Normalized() * 0.05f;
            (*depth)[size_t(i)] = t.overlay ? -1.0f : viewProjection.MultiplyPoint(nearer).z;
        }
    }
    // Overlays move after projection, and their fixed depth needs no update. Just the labels are
    // recorded, so overlays do not avoid one another.
    if (t.overlay) {
        const ImVec2 shift =
            PlaceOverlay(box, float(camera.pixelWidth()), screenHeight, px * 0.15f);
        for (int i = from; i < list.VtxBuffer.Size; ++i) {
            list.VtxBuffer[i].pos.x += shift.x;
            list.VtxBuffer[i].pos.y += shift.y;
        }
    } else {
        boxes_.push_back(box);
    }
    list.PopClipRect();
    return true;
}

// box is a copy: it moves here to test new positions, while the caller gets the total shift to
// apply to its vertices.
ImVec2 UiDrawer::PlaceOverlay(ScreenBox box, float width, float height, float margin) const {
    ImVec2 shift(0, 0);
    auto move = [&](float dx, float dy) {
        box.x0 += dx, box.x1 += dx, box.y0 += dy, box.y1 += dy;
        shift.x += dx, shift.y += dy;
    };
    // Down the screen (towards the crowd below it) past every label it would touch; a label
    // it now reaches in turn is looked at again, as often as there are labels.
    for (size_t round = 0; round <= boxes_.size(); ++round) {
        bool moved = false;
        for (const ScreenBox& other : boxes_) {
            // A gap of exactly the margin counts as clear, so a box just moved below a label does
            // not normally hit it again.
            if (box.x1 + margin <= other.x0 || box.x0 - margin >= other.x1 ||
                box.y1 + margin <= other.y0 || box.y0 - margin >= other.y1)
                continue;
            // With the label's bottom at 120, a margin of 5 and the box's top at 100, the box
            // moves down 25, to 125.
            move(0, other.y1 + margin - box.y0);
            moved = true;
        }
        if (!moved) break;
    }
    // Inside the screen, whatever it had to avoid.
    if (box.x1 > width - margin) move(width - margin - box.x1, 0);
    // Checked after the right side, so a box wider than the screen keeps its left edge in view;
    // the top wins over the bottom below in the same way.
    if (box.x0 < margin) move(margin - box.x0, 0);
    if (box.y1 > height - margin) move(0, height - margin - box.y1);
    if (box.y0 < margin) move(0, margin - box.y0);
    return shift;
}

}  // namespace crowdrun
