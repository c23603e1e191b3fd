#pragma once
// What a canvas shows: images and texts. Both are drawn in their object's RectTransform
// rectangle by the backend, which reads them through UiSystem::CollectDrawList.
#include <string>

#include "platform/scene/asset.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_types.h"

namespace crowdrun {

class RectTransform;

// A sprite is known by its name; the drawing side maps the name to an image of its own
// (an image file, an atlas cell, a generated shape). Assets of kind "sprites" are made for
// any name that is a plain relative name (no "..", no leading "/", no backslash or control
// characters), so scene files can name sprites before the art exists.
class Sprite : public Asset {
public:
    static constexpr const char* kAssetKind = "sprites";
};

// The part shared by images and texts: a colour, and whether pointers can hit it.
class Graphic : public Component {
public:
    static constexpr const char* kTypeName = "Graphic";

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = Clamp01(a); }
    // Only raycast targets are hit by pointers; a hit anywhere below a button reaches it.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    RectTransform* rectTransform() const;

protected:
    void GraphicFields(FieldVisitor& v) {
        v("color", color_);
        v("raycastTarget", raycastTarget_);
    }
    Color color_ = Color::White();
    bool raycastTarget_ = true;
};

// A sprite, or a plain rectangle of `color` without one. Filled images show the part
// fillAmount (0..1) says, from fillOrigin (for Horizontal: 0 left, 1 right; Vertical: 0
// bottom, 1 top; radial fills: 0 bottom, 1 right, 2 top, 3 left) in the fill direction.
class Image : public Graphic {
    CROWDRUN_COMPONENT(Image)
    void Fields(FieldVisitor& v) override {
        GraphicFields(v);
        v("sprite", sprite_);
        v("type", type_);
        v("fillMethod", fillMethod_);
        v("fillOrigin", fillOrigin_);
        v("fillAmount", fillAmount_);
        v("fillClockwise", fillClockwise_);
        v("preserveAspect", preserveAspect_);
    }

    const AssetRef<Sprite>& sprite() const { return sprite_; }
    void SetSprite(AssetRef<Sprite> sprite) { sprite_ = std::move(sprite); }
    // By name; an empty name clears the sprite. A name that makes no sprite logs an error
    // and leaves the sprite as it was.
    bool SetSprite(const std::string& name);
    // Empty without a sprite.
    const std::string& spriteName() const { return sprite_.Name(); }

    ImageType type() const { return EnumFromField(type_, ImageType::Simple); }
    void SetType(ImageType t) { type_ = EnumName(t); }
    FillMethod fillMethod() const { return EnumFromField(fillMethod_, FillMethod::Radial360); }
    void SetFillMethod(FillMethod m) { fillMethod_ = EnumName(m); }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    float fillAmount() const { return fillAmount_; }
    // Clamped into [0, 1]; not-a-number reads as 0.
    void SetFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on) { fillClockwise_ = on; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }

    void OnCreate() override;

private:
    AssetRef<Sprite> sprite_;
    std::string type_ = "Simple";
    std::string fillMethod_ = "Radial360";
    int32_t fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
};

// UTF-8 text in the object's rectangle. fontSize is in canvas units (the backend draws it at
// fontSize × the scale the draw list gives). Line breaks ("\n") always break; with
// horizontalOverflow Wrap, lines also wrap at the rectangle's width (see text_layout.h);
// with verticalOverflow Truncate, lines below the rectangle are not drawn.
class Text : public Graphic {
    CROWDRUN_COMPONENT(Text)
    void Fields(FieldVisitor& v) override {
        GraphicFields(v);
        v("text", text_);
        v("fontSize", fontSize_);
        v("fontStyle", fontStyle_);
        v("alignment", alignment_);
        v("horizontalOverflow", horizontalOverflow_);
        v("verticalOverflow", verticalOverflow_);
        v("lineSpacing", lineSpacing_);
    }

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size < 1 ? 1 : size; }
    FontStyle fontStyle() const { return EnumFromField(fontStyle_, FontStyle::Normal); }
    void SetFontStyle(FontStyle s) { fontStyle_ = EnumName(s); }
    TextAnchor alignment() const { return EnumFromField(alignment_, TextAnchor::UpperLeft); }
    void SetAlignment(TextAnchor a) { alignment_ = EnumName(a); }
    HorizontalWrapMode horizontalOverflow() const {
        return EnumFromField(horizontalOverflow_, HorizontalWrapMode::Wrap);
    }
    void SetHorizontalOverflow(HorizontalWrapMode m) { horizontalOverflow_ = EnumName(m); }
    VerticalWrapMode verticalOverflow() const {
        return EnumFromField(verticalOverflow_, VerticalWrapMode::Truncate);
    }
    void SetVerticalOverflow(VerticalWrapMode m) { verticalOverflow_ = EnumName(m); }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }

    void OnCreate() override;

private:
    std::string text_;
    int32_t fontSize_ = 14;
    std::string fontStyle_ = "Normal";
    std::string alignment_ = "UpperLeft";
    std::string horizontalOverflow_ = "Wrap";
    std::string verticalOverflow_ = "Truncate";
    float lineSpacing_ = 1;
};

// The "sprites" loader; RegisterUiComponents installs it.
void RegisterSpriteLoader();

}  // namespace crowdrun
