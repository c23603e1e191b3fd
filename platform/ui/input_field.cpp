/*
 * Editing of a text entry: filtering what goes in, updating the display, firing events and
 * tracking focus. New text passes through Append, which asks Accepts about one code point at a
 * time; if the result differs, it replaces the stored text and Changed refreshes the display
 * before handlers run. Focus is held twice, in the field's own flag and in the UI runtime, and the
 * two must be changed together. Handlers may change or destroy the field, so the order of steps
 * around each event matters.
 */
#include "platform/ui/input_field.h"

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/utf8.h"

namespace crowdrun {

bool InputField::Accepts(char32_t cp, const std::string& current, size_t currentCount) const {
    // The limit is tested against what has been kept so far, so refused characters use none of it:
    // with limit 3, "a12345" in an IntegerNumber field gives "123".
    if (characterLimit_ > 0 && currentCount >= static_cast<size_t>(characterLimit_)) return false;
    InputContentType type = contentType();
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
        return cp == '\n' && type == InputContentType::Standard &&
               lineType() == InputLineType::MultiLineNewline;
    }
    bool digit = cp >= '0' && cp <= '9';
    switch (type) {
        case InputContentType::Standard:
            return true;
        case InputContentType::IntegerNumber:
            // Position is judged in the kept text, not in the input: "a-5" gives "-5", and "1-5"
            // gives "15".
            return digit || (cp == '-' && current.empty());
        case InputContentType::DecimalNumber:
            return digit || (cp == '-' && current.empty()) ||
                   (cp == '.' && current.find('.') == std::string::npos);
        case InputContentType::Alphanumeric:
            return digit || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    }
    return false;
}

size_t InputField::Append(std::string& text, std::string_view input) const {
    size_t count = CountCodePoints(text);
    size_t taken = 0;
    bool invalid = false;
    for (size_t i = 0; i < input.size();) {
        char32_t cp;
        // The loop has no increment of its own, so it relies on DecodeUtf8 moving i forward after
        // malformed bytes as well.
        if (!DecodeUtf8(input, i, cp)) {
            invalid = true;
            continue;
        }
        if (!Accepts(cp, text, count)) continue;
        AppendUtf8(text, cp);
        ++count;
        ++taken;
    }
    if (invalid)
        Log::Warning("InputField on " + transform().Path() +
                     ": bytes that are not UTF-8 were dropped from the input");
    return taken;
}

void InputField::Assign(std::string_view text, bool notify) {
    std::string next;
    Append(next, text);
    // Text that filters to the same value fires no event, but the display is still brought back in
    // line with it.
    if (next == text_) {
        UpdateDisplay();
        return;
    }
    text_ = std::move(next);
    Changed(notify);
}

void InputField::SetText(std::string_view text) {
    Assign(text, true);
}
void InputField::SetTextWithoutNotify(std::string_view text) {
    Assign(text, false);
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = limit < 0 ? 0 : limit;
    std::string current = text_;
    Assign(current, true);
}

void InputField::SetContentType(InputContentType t) {
    contentType_ = EnumName(t);
    std::string current = text_;
    Assign(current, true);
}

void InputField::SetTextComponent(Text* t) {
    textComponent_ = t;
    UpdateDisplay();
}

void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = g;
    UpdateDisplay();
}

void InputField::Changed(bool notify) {
    UpdateDisplay();
    if (!notify) return;
    std::string copy = text_;  // handlers may change the text while they read it
    onValueChanged.Invoke(copy);
}

void InputField::UpdateDisplay() {
    if (Text* t = textComponent_.Get()) t->SetText(text_);
    if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty());
}

size_t InputField::TypeText(std::string_view utf8) {
    // Works on a copy and stores it only if something was taken, so fully refused input fires no
    // event.
    if (!IsInteractable() || utf8.empty()) return 0;
    std::string next = text_;
    size_t taken = Append(next, utf8);
    if (taken == 0) return 0;
    text_ = std::move(next);
    Changed(true);
    return taken;
}

bool InputField::Backspace() {
    if (!IsInteractable() || text_.empty()) return false;
    // Cuts at the start of the last code point, so a three-byte Chinese character goes in one step
    // and no broken UTF-8 is left.
    text_.erase(PreviousCodePointStart(text_, text_.size()));
    Changed(true);
    return true;
}

void InputField::Enter() {
    if (!IsInteractable()) return;
    if (lineType() == InputLineType::MultiLineNewline) {
        // Goes through the normal filter, so the line feed is refused at the character limit or
        // with a content type other than Standard.
        TypeText("\n");
        return;
    }
    // An onSubmit handler may destroy this field; the reference shows that before any member is
    // touched again.
    Ref<InputField> self(this);
    std::string copy = text_;
    onSubmit.Invoke(copy);
    if (!self) return;
    if (focused_) {
        DeactivateInputField();
    } else {
        // Copied again because onSubmit handlers may have changed the text.
        copy = text_;
        onEndEdit.Invoke(copy);
    }
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    UiRuntime* rt = UiSystem::Runtime();
    if (!rt) return;
    Ref<InputField> self(this);
    rt->SetFocus(this);  // ends the other field's editing first; its handlers may run
    // Handlers run by SetFocus may have destroyed this field or moved the focus on, so the flag is
    // set only if the runtime still names this field.
    if (self && rt->focused() == this) focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before anything else runs, so a nested call from a handler returns at once instead
    // of firing onEndEdit again.
    focused_ = false;
    if (UiRuntime* rt = UiSystem::FindRuntime()) rt->ReleaseFocus(this);
    std::string copy = text_;
    onEndEdit.Invoke(copy);
}

void InputField::OnCreate() {
    const std::string& name = gameObject().name();
    CheckEnumField<InputContentType>(contentType_, "InputField", "contentType", name);
    CheckEnumField<InputLineType>(lineType_, "InputField", "lineType", name);
    if (characterLimit_ < 0) characterLimit_ = 0;
    std::string authored = text_;
    // Append counts and judges against its target, so the target must start empty for the authored
    // text to be filtered from its first character. No event fires here.
    text_.clear();
    Append(text_, authored);
    UpdateDisplay();
}

void InputField::OnDisable() {
    if (!focused_) return;
    focused_ = false;
    if (UiRuntime* rt = UiSystem::FindRuntime()) rt->ReleaseFocus(this);
}

}  // namespace crowdrun
