/*
 * Exercises a text input field by two routes: calls made on the field itself, and keys and taps
 * sent through UiSystem, which passes typing to the focused field. The fixture gives the field a
 * text child and a placeholder child, and its listeners append changes, submits and ends of
 * editing to one list. Tests can therefore check the order of events across the three kinds, and
 * they clear the list where earlier typing would get in the way.
 */
#include "platform/ui/input_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ui/ui_test_fixture.h"

namespace crowdrun {
namespace {

using ui_test::UiFixture;

class InputFieldTest : public UiFixture {
protected:
    void SetUp() override {
        canvas = MakeCanvas();
        GameObject* go = MakeImage("Name", canvas, {0, 200}, {600, 80});
        field = go->AddComponent<InputField>();
        shown = MakeRect("Text", go, {0, 0}, {580, 70})->AddComponent<Text>();
        hint = MakeRect("Placeholder", go, {0, 0}, {580, 70})->AddComponent<Text>();
        hint->SetText("请输入名字");
        field->SetTextComponent(shown);
        field->SetPlaceholder(hint);
        // The prefixes keep the three kinds of event apart in one list. What follows the colon is
        // the text passed to the listener, so order and content are compared together.
        field->onValueChanged.AddListener(
            [this](const std::string& t) { events.push_back("changed:" + t); });
        field->onSubmit.AddListener(
            [this](const std::string& t) { events.push_back("submit:" + t); });
        field->onEndEdit.AddListener(
            [this](const std::string& t) { events.push_back("end:" + t); });
    }
    GameObject* canvas = nullptr;
    InputField* field = nullptr;
    Text* shown = nullptr;
    Text* hint = nullptr;
    std::vector<std::string> events;
};

TEST_F(InputFieldTest, ChineseTextCountsCharactersNotBytes) {
    field->SetCharacterLimit(5);
    // TypeText returns how many characters it accepted. With a limit of 5, four fit here, then one
    // of the next two, then none.
    EXPECT_EQ(field->TypeText("你好世界"), 4u);
    EXPECT_EQ(field->TypeText("呀呀"), 1u);  // one more fits
    EXPECT_EQ(field->text(), "你好世界呀");
    EXPECT_EQ(field->TypeText("a"), 0u);
    EXPECT_EQ(shown->text(), "你好世界呀");
    EXPECT_FALSE(hint->enabled());

    EXPECT_TRUE(field->Backspace());
    EXPECT_EQ(field->text(), "你好世界");  // a whole character, not one of its three bytes
    for (int i = 0; i < 4; ++i) field->Backspace();
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->Backspace());
    EXPECT_TRUE(hint->enabled());
    EXPECT_EQ(events.size(), 7u);  // two typings and five deletions
    // The event carries the whole text after the change, not just the added character. The refused
    // "a" and the Backspace on an empty field raised no event, or the count above would be higher.
    EXPECT_EQ(events[1], "changed:你好世界呀");

    // Lowering the limit cuts what is there.
    field->SetText("一二三四五");
    field->SetCharacterLimit(2);
    EXPECT_EQ(field->text(), "一二");
}

TEST_F(InputFieldTest, ContentTypesFilterTypedAndSetText) {
    struct Case {
        InputContentType type;
        const char* typed;
        const char* expected;
    };
    // A character that does not fit is skipped and the rest still goes in: "-12a3-4" keeps its
    // leading minus but loses the letter and the second minus, and "-3.1.4" keeps only its first
    // point.
    const Case cases[] = {
        {InputContentType::Standard, "Tom 汤姆!", "Tom 汤姆!"},
        {InputContentType::Standard, "a\tb\nc\x7f", "abc"},
        {InputContentType::IntegerNumber, "-12a3-4", "-1234"},
        {InputContentType::IntegerNumber, "１2", "2"},  // full-width digits are not digits
        {InputContentType::DecimalNumber, "-3.1.4", "-3.14"},
        {InputContentType::Alphanumeric, "ab_1中C", "ab1C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied before the type changes, so the new filter has no text from the previous case to
        // work on.
        field->SetText("");
        field->SetContentType(c.type);
        field->TypeText(c.typed);
        EXPECT_EQ(field->text(), c.expected);
        field->SetText(c.typed);
        EXPECT_EQ(field->text(), c.expected);
    }
    // '-' only in front.
    field->SetContentType(InputContentType::IntegerNumber);
    field->SetText("5");
    // The typed minus would land after the 5, which is not the front.
    EXPECT_EQ(field->TypeText("-"), 0u);
    // Switching to integers drops what no longer fits.
    field->SetContentType(InputContentType::Standard);
    field->SetText("4x5");
    field->SetContentType(InputContentType::IntegerNumber);
    EXPECT_EQ(field->text(), "45");
}

TEST_F(InputFieldTest, InvalidUtf8IsDroppedAndTheRestKept) {
    // The literal is split because a hex escape takes in as many hex digits as follow, and "b" is
    // one. The accepted three are "a", "b" and the last character; the lone 0xff and the cut-short
    // e4 bd are dropped.
    EXPECT_EQ(field->TypeText("a\xff\xe4\xbd"
                              "b\xe5\xa5\xbd"),
              3u);
    EXPECT_EQ(field->text(), "ab好");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not UTF-8"));
}

TEST_F(InputFieldTest, FocusComesFromAClickAndGoesWithAPressElsewhere) {
    Vec2 at = Center(&field->gameObject());
    EXPECT_FALSE(UiSystem::TypeText("x"));  // nothing focused
    Tap(at);
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(UiSystem::focusedInputField(), field);
    EXPECT_TRUE(UiSystem::TypeText("李"));
    EXPECT_TRUE(UiSystem::TypeText("雷"));
    EXPECT_TRUE(UiSystem::Backspace());
    EXPECT_EQ(field->text(), "李");

    // The caret shows on the focused field's text only.
    bool caret = false;
    for (const auto& v : UiSystem::CollectDrawList())
        if (v.graphic == shown) caret = v.caret;
    EXPECT_TRUE(caret);

    // The field covers x 240 to 840 and y 1120 to 1200, so this press misses it. Losing focus this
    // way ends the edit without a submit.
    Tap({10, 10});  // empty screen
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(UiSystem::focusedInputField(), nullptr);
    EXPECT_EQ(events,
              (std::vector<std::string>{"changed:李", "changed:李雷", "changed:李", "end:李"}));
}

TEST_F(InputFieldTest, EnterSubmitsOrBreaksTheLine) {
    field->ActivateInputField();
    field->TypeText("hi");
    // Drops the "changed:hi" event so the list holds just what Enter causes.
    events.clear();
    EXPECT_TRUE(UiSystem::Enter());
    EXPECT_EQ(events, (std::vector<std::string>{"submit:hi", "end:hi"}));
    EXPECT_FALSE(field->isFocused());

    field->SetLineType(InputLineType::MultiLineNewline);
    field->ActivateInputField();
    events.clear();
    // With this line type Enter adds a newline and keeps the focus. The "hi" from the first half
    // is still there because submitting does not clear the text.
    field->Enter();
    field->TypeText("there");
    EXPECT_EQ(field->text(), "hi\nthere");
    EXPECT_TRUE(field->isFocused());

    // A second field taking focus ends the first one's editing.
    auto* other = MakeImage("Other", canvas, {0, -200}, {600, 80})->AddComponent<InputField>();
    Tap(Center(&other->gameObject()));
    EXPECT_TRUE(other->isFocused());
    EXPECT_FALSE(field->isFocused());
    // Only the last event is compared, since the newline and the typing put change events in front
    // of it.
    EXPECT_EQ(events.back(), "end:hi\nthere");
}

TEST_F(InputFieldTest, ANonInteractableFieldTakesNothing) {
    field->SetInteractable(false);
    // The flag stops direct calls as well as the pointer, and a refusal raises no event.
    EXPECT_EQ(field->TypeText("abc"), 0u);
    Tap(Center(&field->gameObject()));
    EXPECT_FALSE(field->isFocused());
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace crowdrun
