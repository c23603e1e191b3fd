#pragma once
// A one-line (or multi-line) text entry. The typed text is shown through `textComponent`
// (a Text, usually a child), and `placeholder` is enabled while the text is empty.
//
// Editing: a click focuses the field (UiSystem keeps one focused field; a press anywhere
// else ends its editing). The desktop feeds typed UTF-8 text, Backspace and Enter to the
// focused field through UiSystem; tests may call TypeText/Backspace/Enter on a field
// directly. The caret is always at the end of the text.
//
// What gets in, code point by code point, for typed text and SetText alike:
//   Standard       anything but control characters (a line feed only with MultiLineNewline)
//   IntegerNumber  digits, and '-' as the first character
//   DecimalNumber  digits, '-' as the first character, one '.'
//   Alphanumeric   ASCII letters and digits
// characterLimit (0: none) counts code points, so a Chinese character counts one. Bytes that
// are not valid UTF-8 are dropped with a warning; the valid rest still goes in.
//
// Events (each also takes persistent handlers from the scene, which get the text):
//   onValueChanged  after every change of the text
//   onSubmit        Enter on a single-line or MultiLineSubmit field
//   onEndEdit       when editing ends: Enter (after onSubmit), focus lost, or
//                   DeactivateInputField. Disabling the field drops its focus silently.
#include <string>
#include <string_view>

#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace crowdrun {

class InputField : public Selectable {
    CROWDRUN_COMPONENT(InputField)
    void Fields(FieldVisitor& v) override {
        SelectableFields(v);
        v("text", text_);
        v("characterLimit", characterLimit_);
        v("contentType", contentType_);
        v("lineType", lineType_);
        v("textComponent", textComponent_);
        v("placeholder", placeholder_);
        v("onValueChanged", onValueChanged.persistentCalls());
        v("onSubmit", onSubmit.persistentCalls());
        v("onEndEdit", onEndEdit.persistentCalls());
    }

    UiEvent<const std::string&> onValueChanged{this};
    UiEvent<const std::string&> onSubmit{this};
    UiEvent<const std::string&> onEndEdit{this};

    const std::string& text() const { return text_; }
    // Filtered as typed text is; fires onValueChanged if the text changes.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    int characterLimit() const { return characterLimit_; }
    // Cuts the current text to the new limit (0: no limit; negative reads as 0).
    void SetCharacterLimit(int limit);
    InputContentType contentType() const {
        return EnumFromField(contentType_, InputContentType::Standard);
    }
    // Filters the current text by the new type.
    void SetContentType(InputContentType t);
    InputLineType lineType() const { return EnumFromField(lineType_, InputLineType::SingleLine); }
    void SetLineType(InputLineType t) { lineType_ = EnumName(t); }
    bool multiLine() const { return lineType() != InputLineType::SingleLine; }

    Text* textComponent() const { return textComponent_.Get(); }
    void SetTextComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* g);

    bool isFocused() const { return focused_; }
    // Focuses the field if it is interactable (ending another field's editing).
    void ActivateInputField();
    // Ends editing: fires onEndEdit if the field was focused.
    void DeactivateInputField();

    // Appends what the content type and the limit let in; returns how many code points were
    // taken. Nothing while the field is not interactable.
    size_t TypeText(std::string_view utf8);
    // Removes the last code point; false if the text was empty or the field not interactable.
    bool Backspace();
    // A line break in a MultiLineNewline field; otherwise onSubmit and the end of editing.
    void Enter();

    void OnPointerClick() override { ActivateInputField(); }
    void OnCreate() override;
    void OnEnable() override { UpdateDisplay(); }
    void OnDisable() override;

private:
    // Appends `input` to `text` code point by code point as far as the rules allow.
    size_t Append(std::string& text, std::string_view input) const;
    bool Accepts(char32_t cp, const std::string& current, size_t currentCount) const;
    void Assign(std::string_view text, bool notify);
    void Changed(bool notify);
    void UpdateDisplay();

    std::string text_;
    int32_t characterLimit_ = 0;
    std::string contentType_ = "Standard";
    std::string lineType_ = "SingleLine";
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    bool focused_ = false;
};

}  // namespace crowdrun
