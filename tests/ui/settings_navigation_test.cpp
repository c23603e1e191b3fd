// The quick menu, the navigation switches and the small UI behaviours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/graphic.h"
#include "tests/ui/ui_shell_fixture.h"
#include "ui/settings_menu.h"
#include "ui/shell_settings.h"
#include "ui/ui_button_navigation.h"
#include "ui/ui_helpers.h"

namespace crowdrun {
namespace {

class SettingsMenuTest : public UiShellTest {
protected:
    // A menu at (100, 500) with a main button and `items` items, on plain transforms.
    SettingsMenu* BuildMenu(int items, bool rotate) {
        // The root stands at (100, 500) and the items are put at (300, 300) on purpose: a menu
        // that failed to gather its items would leave them visibly elsewhere.
        GameObject* root = GameObject::Create("Menu");
        root->transform().SetPosition({100, 500, 0});
        // Items find their menu when they are created, as a scene load brings parents first.
        auto* menu = root->AddComponent<SettingsMenu>();
        GameObject* main = GameObject::Create("Main", &root->transform());
        main->AddComponent<Image>();
        main->AddComponent<Button>();
        for (int i = 0; i < items; ++i) {
            GameObject* item = GameObject::Create("Item" + std::to_string(i), &root->transform());
            item->transform().SetPosition({300, 300, 0});
            item->AddComponent<Image>();
            item->AddComponent<Button>();
            item->AddComponent<SettingsMenuItem>();
        }
        cam = GameObject::Create("Cam");
        menu->spacing = {0, -110};
        // These durations all lie under the half second the tests advance, so moves, fades and
        // turns have ended when the positions are compared.
        menu->expandDuration = menu->collapseDuration = 0.3f;
        menu->expandFadeDuration = menu->collapseFadeDuration = 0.2f;
        menu->rotationDuration = 0.25f;
        menu->expandEase = "OutBack";
        menu->collapseEase = "InQuad";
        menu->rotationEase = "Linear";
        menu->isRotateButton = rotate;
        menu->camButton = cam;
        // The first frame sets up the menu from the fields above, so they have to be assigned
        // before it runs.
        engine.RunFrame(0.02f);
        return menu;
    }
    // Angles just under a full turn are brought to just under zero, for example 359.9 to -0.1, so
    // a rounding error does not make an unturned button look almost 360 degrees off.
    static float TurnOf(const SettingsMenu& m) {
        float z = m.mainButton->transform().eulerAngles().z;
        return z > 359.5f ? z - 360 : z;
    }
    GameObject* cam = nullptr;
};

TEST_F(SettingsMenuTest, FoldedMenuKeepsItemsUnderTheMainButtonWhichDrawsLast) {
    SettingsMenu* menu = BuildMenu(3, true);
    EXPECT_EQ(menu->itemsCount, 3);
    ASSERT_EQ(menu->menuItems.size(), 3u);
    Transform& root = menu->transform();
    // The last child is drawn on top, so the main button covers the folded items although it was
    // created before them.
    EXPECT_EQ(root.GetChild(root.childCount() - 1)->gameObject().name(), "Main");
    EXPECT_EQ(menu->mainButtonPosition.x, 100);
    EXPECT_EQ(menu->mainButtonPosition.y, 500);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu->menuItems[i]->index, i) << "indexed in child order after the main button";
        EXPECT_EQ(menu->menuItems[i]->trans->position(), (Vec3{100, 500, 0}));
    }
}

// The control in camButton is hidden while the menu is open and returns with the second tap. Both
// are checked straight after the tap, before the animation has run.
TEST_F(SettingsMenuTest, TwoTapsFanOutAndFoldBackWithFadesAndHalfTurns) {
    SettingsMenu* menu = BuildMenu(3, true);
    ASSERT_TRUE(menu->mainButton->Click());
    EXPECT_TRUE(menu->isExpanded);
    EXPECT_FALSE(cam->activeSelf());
    EXPECT_FLOAT_EQ(menu->menuItems[0]->img->alpha(), 0) << "the fade starts from nothing";
    engine.Advance(0.5f, 0.02f);
    for (int i = 0; i < 3; ++i) {
        const Vec3 p = menu->menuItems[i]->trans->position();
        EXPECT_NEAR(p.x, 100, 1e-3);
        // With a spacing of -110 the three items come to rest at 390, 280 and 170, the first one
        // already a full step away from the button.
        EXPECT_NEAR(p.y, 500 - 110 * (i + 1), 1e-3);
        EXPECT_FLOAT_EQ(menu->menuItems[i]->img->alpha(), 1);
    }
    EXPECT_NEAR(std::abs(TurnOf(*menu)), 180, 1e-2);

    ASSERT_TRUE(menu->mainButton->Click());
    EXPECT_FALSE(menu->isExpanded);
    EXPECT_TRUE(cam->activeSelf());
    engine.Advance(0.5f, 0.02f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(menu->menuItems[i]->trans->position().y, 500, 1e-3);
        EXPECT_FLOAT_EQ(menu->menuItems[i]->img->alpha(), 0);
    }
    // The second turn starts from 0 again and does not continue from 180, which would have ended
    // at a full turn and read as 0.
    EXPECT_NEAR(std::abs(TurnOf(*menu)), 180, 1e-2) << "each tap turns half a turn from 0";
}

TEST_F(SettingsMenuTest, WithoutRotationTheMainButtonStaysAndAMenuOfOneOnlyTogglesItsControl) {
    // With no items there is nothing to fan out, yet both taps must still work and switch the
    // control off and on.
    SettingsMenu* menu = BuildMenu(0, false);
    EXPECT_EQ(menu->itemsCount, 0);
    EXPECT_TRUE(menu->menuItems.empty());
    ASSERT_TRUE(menu->mainButton->Click());
    engine.Advance(0.5f, 0.02f);
    EXPECT_NEAR(TurnOf(*menu), 0, 1e-3);
    EXPECT_FALSE(cam->activeSelf());
    ASSERT_TRUE(menu->mainButton->Click());
    EXPECT_TRUE(cam->activeSelf());
}

TEST_F(SettingsMenuTest, ItemClicksReportTheirNames) {
    SettingsMenu* menu = BuildMenu(4, false);
    // The buttons are clicked directly, so the menu can stay folded.
    for (auto& item : menu->menuItems) item->button->Click();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Home Button"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Sounds"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Vibration"));
    // The first three indexes have a name to report. Index 3 has none, and the unchanged line
    // count shows that it adds nothing to the log.
    const size_t lines = log.Lines().size();
    menu->OnItemClick(3);
    EXPECT_EQ(log.Lines().size(), lines);
}

using ShellMenuTest = UiShellTest;

TEST_F(ShellMenuTest, QuickMenuItemsSwitchSoundAndVibrationWithTheirIcons) {
    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    Image* sound = FindAny("SettingsMenu/SoundItem")->GetComponent<Image>();
    Image* vibration = FindAny("SettingsMenu/VibrationItem")->GetComponent<Image>();
    EXPECT_EQ(sound->spriteName(), "button_sound_on");
    EXPECT_EQ(vibration->spriteName(), "button_vibration_on");

    ASSERT_TRUE(Tap("SettingsMenu/MainButton"));
    // Lets the items finish fanning out from under the main button before one of them is tapped.
    engine.Advance(0.6f, 0.02f);
    ASSERT_TRUE(Tap("SettingsMenu/SoundItem"));
    // The tap has to change the global switch as well as the icon; checking both catches a picture
    // that drifts away from the real state.
    EXPECT_TRUE(AudioListener::pause);
    EXPECT_EQ(sound->spriteName(), "button_sound_off");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Sounds"));
    ASSERT_TRUE(Tap("SettingsMenu/SoundItem"));
    EXPECT_FALSE(AudioListener::pause) << "twice returns to playing";
    EXPECT_EQ(sound->spriteName(), "button_sound_on");

    ASSERT_TRUE(Tap("SettingsMenu/VibrationItem"));
    EXPECT_FALSE(AddVibrations::Instance().isVibrate);
    EXPECT_EQ(vibration->spriteName(), "button_vibration_off");
    ASSERT_TRUE(Tap("SettingsMenu/VibrationItem"));
    EXPECT_TRUE(AddVibrations::Instance().isVibrate);
    EXPECT_EQ(vibration->spriteName(), "button_vibration_on");
}

// The switches are set before the UI is placed, so the icons must be taken from the current state
// when the menu starts and not from the sprites in the prefab.
TEST_F(ShellMenuTest, IconsShowTheSwitchesAsTheyAreWhenTheMenuStarts) {
    AudioListener::pause = true;
    AddVibrations::Instance().isVibrate = false;
    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    EXPECT_EQ(FindAny("SettingsMenu/SoundItem")->GetComponent<Image>()->spriteName(),
              "button_sound_off");
    EXPECT_EQ(FindAny("SettingsMenu/VibrationItem")->GetComponent<Image>()->spriteName(),
              "button_vibration_off");
}

TEST_F(ShellMenuTest, HomeLoadsTheFirstSceneAndReplayTheSameOne) {
    std::vector<std::string> built;
    // Makes a scene builder that notes its name each time it runs, so a test can tell a rebuilt
    // scene from one that was merely left in place.
    auto level = [&built](const char* name) {
        return [&built, name](Scene&, std::string& error) {
            built.push_back(name);
            return BuildSceneFromJson(R"({"objects": [{"prefab": "shell_level_ui"}]})", name,
                                      error);
        };
    };
    SceneManager::SetBuildList({{"Start", "", [](Scene&, std::string&) { return true; }},
                                {"1MainMenu", "", level("1MainMenu")},
                                {"2Level", "", level("2Level")}});
    ASSERT_TRUE(engine.LoadSceneNow(2));
    engine.RunFrame(0.02f);
    ASSERT_TRUE(Tap("SettingsMenu/MainButton"));
    engine.Advance(0.6f, 0.02f);
    ASSERT_TRUE(Tap("SettingsMenu/HomeItem"));
    engine.RunFrame(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);

    ASSERT_TRUE(engine.LoadSceneNow(2));
    engine.RunFrame(0.02f);
    // Forgets the builds so far. The build index is 2 before Replay as well as after it, so only a
    // fresh entry in this list proves that the level was loaded again.
    built.clear();
    FindAny("SettingsMenu")->GetComponent<UIButtonNavigation>()->Replay();
    engine.RunFrame(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 2);
    EXPECT_EQ(built, std::vector<std::string>{"2Level"});
}

TEST_F(ShellMenuTest, RateButtonOpensTheStorePageFromItsSetting) {
    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    ASSERT_TRUE(Tap("BtnSetting"));
    ASSERT_TRUE(Tap("RateButton"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.crowdrun.game");

    // The UI is already up when the variable changes, so the address must be read at each tap and
    // not kept from the start.
    ScopedEnv store(ShellSettings::kStorePageVariable, "market://details?id=com.crowdrun.game");
    ASSERT_TRUE(Tap("RateButton"));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "market://details?id=com.crowdrun.game");

    // A setting that is no web or store address is refused by the opener: nothing opens.
    ScopedEnv bad(ShellSettings::kStorePageVariable, "file:///etc/passwd");
    ASSERT_TRUE(Tap("RateButton"));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "open url refused"));
}

using SmallBehavioursTest = UiShellTest;

TEST_F(SmallBehavioursTest, LineFeedMarkersBecomeLineBreaksAndNothingElseChanges) {
    // Only a backslash followed by a small n is a marker. Other pairs such as \t and \N stay as
    // typed, two markers in a row give two breaks, and a lone backslash at the end must not make
    // the scan read past the text.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"第一行\\n第二行", "第一行\n第二行"},
        {"no marker here", "no marker here"},
        {"a\\tb \\N c\\\\", "a\\tb \\N c\\\\"},
        {"\\n\\n", "\n\n"},
        {"end\\", "end\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(PellTextLineFeed::Unescape(c.in), c.out) << c.in;

    GameObject* go = GameObject::Create("Notice");
    go->AddComponent<Text>()->SetText("上\\n下");
    go->AddComponent<PellTextLineFeed>();
    // The component rewrites its Text once a frame has run, not at the moment it is added.
    engine.RunFrame(0.02f);
    EXPECT_EQ(go->GetComponent<Text>()->text(), "上\n下");
}

TEST_F(SmallBehavioursTest, HintHidesAtTheFirstPointerPress) {
    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    ASSERT_TRUE(Shown("SettingsHint"));
    // Idle frames first, to show that the hint waits for a press and does not go away by itself.
    engine.RunFrames(3);
    EXPECT_TRUE(Shown("SettingsHint"));
    Input::State().OnPointerDown(10, 10);
    engine.RunFrame(0.02f);
    EXPECT_FALSE(Shown("SettingsHint"));
    // The input state is shared, so the press is released, and a frame run, before the test ends.
    Input::State().OnPointerUp(10, 10);
    engine.RunFrame(0.02f);
}

TEST_F(SmallBehavioursTest, ButtonManagerRaisesTheHelperEventThenLogs) {
    EventLog events({ClientEventType::ShowHelperPanel});
    GameObject* go = GameObject::Create("Close");
    go->AddComponent<ButtonManager>()->OnClickCloseBtn();
    // Both effects are there as soon as the call returns; no frame is needed.
    EXPECT_EQ(events.seen.size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "OnClickCloseBtn"));
}

}  // namespace
}  // namespace crowdrun
