#pragma once
// A text in the 3D world on an ordinary object: the gate labels and the crowd counter.
// It is not part of any canvas; the backend draws it at the object's world position, facing
// the camera or along the object's rotation as it likes, and reads it through
// UiSystem::CollectTextMeshes.
//
// Size: one line is characterSize × fontSize / 10 world units high at a scale of 1 (a
// fontSize of 0 means 16, so the defaults give 1.6 units), times the object's scale.
// `anchor` is the point of the text block placed at the object's position; `alignment`
// lines up the lines of a multi-line text with each other.
//
// `overlay` (a counter that must always read): drawn over the scene instead of against its
// depth, with a full dark outline, kept inside the screen and moved clear of the other world
// texts it would run into (a gate label ahead of the crowd).
#include <string>

#include "platform/scene/component.h"
#include "platform/ui/ui_types.h"

namespace crowdrun {

class TextMesh : public Component {
    CROWDRUN_COMPONENT(TextMesh)
    void Fields(FieldVisitor& v) override {
        v("text", text_);
        v("fontSize", fontSize_);
        v("characterSize", characterSize_);
        v("color", color_);
        v("anchor", anchor_);
        v("alignment", alignment_);
        v("lineSpacing", lineSpacing_);
        v("overlay", overlay_);
    }

    static constexpr float kDefaultFontSize = 16;

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size < 0 ? 0 : size; }
    float characterSize() const { return characterSize_; }
    void SetCharacterSize(float size) { characterSize_ = size; }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    TextAnchor anchor() const { return EnumFromField(anchor_, TextAnchor::UpperLeft); }
    void SetAnchor(TextAnchor a) { anchor_ = EnumName(a); }
    TextMeshAlignment alignment() const {
        return EnumFromField(alignment_, TextMeshAlignment::Left);
    }
    void SetAlignment(TextMeshAlignment a) { alignment_ = EnumName(a); }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    bool overlay() const { return overlay_; }
    void SetOverlay(bool on) { overlay_ = on; }

    // Height of one line in world units before the object's scale.
    float lineHeight() const {
        return characterSize_ * (fontSize_ > 0 ? fontSize_ : kDefaultFontSize) / 10.0f;
    }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string text_;
    float fontSize_ = 0;
    float characterSize_ = 1;
    Color color_ = Color::White();
    std::string anchor_ = "UpperLeft";
    std::string alignment_ = "Left";
    float lineSpacing_ = 1;
    bool overlay_ = false;
};

}  // namespace crowdrun
