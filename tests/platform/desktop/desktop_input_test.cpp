// SDL events through DesktopInput: coordinates flipped and scaled to pixels, the pointer to
// platform/input and to UI routing, touch as the pointer, keys and text to focused fields,
// focus loss releasing everything. Needs no window: events are built by hand.
#include "platform/desktop/desktop_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_system.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// Fills the member of SDL's event union that belongs to the type: motion for movement, button for
// presses and releases. Positions are window points counted from the top left, as SDL reports
// them. Zeroing the event first makes the fields not set here read as 0.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, not as points.
// The id tells fingers apart.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    return e;
}

// repeat marks the further key-downs that SDL sends while a key is held.
SDL_Event Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Window events share one SDL type; the kind of change is in the nested event code.
SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// A high-DPI window: 540 x 960 points over 1080 x 1920 pixels; a button in the lower half.
class DesktopInputTest : public EngineTest {
protected:
    void SetUp() override {
        RegisterUiComponents();
        UiScreen::SetSize(1080, 1920);
        // Points and pixels together give the scale: 1080 / 540 = 2 pixels to a point on both
        // axes.
        input.SetWindowSize(540, 960, 1080, 1920);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("Play", &canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->SetSizeDelta({400, 200});
        rt->SetAnchoredPosition({0, -500});  // pixels 340..740 x 360..560 (bottom-left origin)
        go->AddComponent<Image>();
        button = go->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });

        GameObject* f = GameObject::Create("Name", &canvas->transform());
        auto* frt = f->AddComponent<RectTransform>();
        frt->SetSizeDelta({600, 100});
        // Around the centre of the canvas this gives pixels 240..840 x 1410..1510, well clear of
        // the button.
        frt->SetAnchoredPosition({0, 500});
        f->AddComponent<Image>();
        field = f->AddComponent<InputField>();
        field->onSubmit.AddListener([this](const std::string& t) { submitted.push_back(t); });
        // Lets the engine run once over the new objects before a test feeds its first event.
        engine.RunFrame(0.016f);
    }
    // Drops the action that Handle returns; tests that check it call Handle themselves.
    void Feed(const SDL_Event& e) { input.Handle(e); }

    DesktopInput input;
    Button* button = nullptr;
    InputField* field = nullptr;
    int clicks = 0;
    std::vector<std::string> submitted;
};

TEST_F(DesktopInputTest, AClickInWindowPointsReachesTheButtonAndTheInputState) {
    // Button centre: pixels (540, 460) -> points (270, (1920 - 460) / 2 = 730).
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 270, 730));
    EXPECT_TRUE(UiSystem::PointerOverUi(input.lastPointer()));
    EXPECT_NEAR(input.lastPointer().x, 540, 1e-3);
    EXPECT_NEAR(input.lastPointer().y, 460, 1e-3);
    // The UI press and lastPointer take effect while the event is handled; the polled Input state
    // is read after a frame.
    engine.RunFrame(0.016f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_NEAR(Input::mousePosition().y, 460, 1e-3);
    // Two points right and one down from the press is still on the button, so it clicks, and at
    // once, with no further frame.
    Feed(Mouse(SDL_MOUSEBUTTONUP, 272, 731));
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesktopInputTest, ADragThatStartsOutsideTheUiSteersAndClicksNothing) {
    // Pixels (200, 1320): beside and below the field, far above the button.
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 300));  // the track, above the button
    EXPECT_FALSE(UiSystem::PointerOverUi(input.lastPointer()));
    engine.RunFrame(0.016f);
    Feed(Mouse(SDL_MOUSEMOTION, 270, 730));  // across the button
    // Both motions fall within one frame, so the delta must be their sum: 170 + 130 = 300 points.
    Feed(Mouse(SDL_MOUSEMOTION, 400, 730));
    engine.RunFrame(0.016f);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_NEAR(Input::GetPointerDelta().x, 600, 1e-3);  // 300 points = 600 pixels
    // The release is over the button, but the press was not, so no click may follow.
    Feed(Mouse(SDL_MOUSEBUTTONUP, 270, 730));
    EXPECT_EQ(clicks, 0);

    // Pressed on the button, released away from it: no click either.
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 270, 730));
    // Pixels (540, 1520), off the button and just above the field's top edge at 1510.
    Feed(Mouse(SDL_MOUSEMOTION, 270, 200));
    Feed(Mouse(SDL_MOUSEBUTTONUP, 270, 200));
    EXPECT_EQ(clicks, 0);
}

TEST_F(DesktopInputTest, TheFirstFingerIsThePointerAndMouseCopiesOfTouchesAreIgnored) {
    // Normalised (0.5, 0.76) is pixels (540, 0.24 * 1920 = 460.8): on the button.
    Feed(Finger(SDL_FINGERDOWN, 0.5f, 0.76f, 7));
    // Taken for a real mouse, this copy would release the finger's press on the button and count a
    // click too early.
    Feed(Mouse(SDL_MOUSEBUTTONUP, 270, 730, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // SDL's copy
    Feed(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 8));  // a second finger
    // Finger 8 came down while 7 was held, so its release must not end the pointer, which still
    // belongs to 7.
    Feed(Finger(SDL_FINGERUP, 0.1f, 0.1f, 8));
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(clicks, 0);
    Feed(Finger(SDL_FINGERUP, 0.5f, 0.76f, 7));
    EXPECT_FALSE(input.pointerDown());
    EXPECT_EQ(clicks, 1);
    // The finger went down and up before this frame, yet the press has to show in the polled
    // state, or quick taps would be lost.
    engine.RunFrame(0.016f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_NEAR(Input::mousePosition().x, 540, 1e-3);
}

TEST_F(DesktopInputTest, LosingFocusReleasesEverythingAndForgetsTheUiPress) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 270, 730));
    Feed(Key(SDL_KEYDOWN, SDLK_LEFT));
    engine.RunFrame(0.016f);
    ASSERT_TRUE(Input::GetMouseButton(0));
    ASSERT_TRUE(Input::GetKey(KeyCode::LeftArrow));
    // No key-up or button-up is fed. Losing focus alone has to clear both, or they would stay held
    // after the window comes back.
    EXPECT_EQ(input.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST)), DesktopInput::Action::FocusLost);
    engine.RunFrame(0.016f);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftArrow));
    EXPECT_EQ(input.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED)),
              DesktopInput::Action::FocusGained);
    Feed(Mouse(SDL_MOUSEBUTTONUP, 270, 730));  // the release of the press made before
    EXPECT_EQ(clicks, 0);
}

TEST_F(DesktopInputTest, TypedTextGoesToTheFocusedFieldWithBackspaceAndEnter) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 270, 230));  // the field: pixels (540, 1460)
    Feed(Mouse(SDL_MOUSEBUTTONUP, 270, 230));
    ASSERT_TRUE(field->isFocused());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Two characters in six UTF-8 bytes. The two backspaces below empty the field only if each
    // removes a whole character; removing bytes would leave four.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "玩家");
    Feed(text);
    EXPECT_EQ(field->text(), "玩家");
    Feed(Key(SDL_KEYDOWN, SDLK_BACKSPACE));
    Feed(Key(SDL_KEYDOWN, SDLK_BACKSPACE, true));  // held: repeats edit too
    EXPECT_EQ(field->text(), "");
    Feed(text);
    // Return submits the text and takes the focus away but leaves the text in the field, which is
    // why the later check still finds it.
    Feed(Key(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_EQ(submitted, std::vector<std::string>{"玩家"});
    EXPECT_FALSE(field->isFocused());
    // With no field focused, typing only reaches the input state.
    Feed(text);
    EXPECT_EQ(field->text(), "玩家");
    engine.RunFrame(0.016f);
    // The three text events fed since the fixture's frame are joined, though the last met no
    // focused field. Backspace and Return add nothing to the string.
    EXPECT_EQ(Input::inputString(), "玩家玩家玩家");
}

TEST_F(DesktopInputTest, KeysMapToTheEngineCodesAndWindowEventsToActions) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode code;
    };
    // The letters and digits are tried at both ends of their ranges. Android's back key shares a
    // code with Escape, and the keypad Enter with Return; a key with no engine code, here F5,
    // gives None.
    for (const Case& c :
         {Case{SDLK_a, KeyCode::A}, Case{SDLK_z, KeyCode::Z}, Case{SDLK_0, KeyCode::Alpha0},
          Case{SDLK_9, KeyCode::Alpha9}, Case{SDLK_ESCAPE, KeyCode::Escape},
          Case{SDLK_AC_BACK, KeyCode::Escape}, Case{SDLK_KP_ENTER, KeyCode::Return},
          Case{SDLK_RCTRL, KeyCode::RightControl}, Case{SDLK_F5, KeyCode::None}})
        EXPECT_EQ(KeyCodeFromSdl(c.sdl), c.code) << SDL_GetKeyName(c.sdl);

    Feed(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    engine.RunFrame(0.016f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(input.Handle(quit), DesktopInput::Action::Quit);
    // Closing the window counts as quitting just as SDL_QUIT does, so either event alone is enough
    // to end the program.
    EXPECT_EQ(input.Handle(Window(SDL_WINDOWEVENT_CLOSE)), DesktopInput::Action::Quit);
    EXPECT_EQ(input.Handle(Window(SDL_WINDOWEVENT_SIZE_CHANGED)), DesktopInput::Action::Resized);
}

}  // namespace
}  // namespace crowdrun
