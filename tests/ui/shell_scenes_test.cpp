// The shell as the game's scenes hold it: the kept panels and the sound manager in the start
// scene, the level UI in every level scene. Each panel is opened from its button (or its
// event, for those no button opens) and closed again, across scene loads.
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/scene_file.h"
#include "sdk/sdk_manager.h"
#include "tests/ui/ui_shell_fixture.h"
#include "ui/shell_settings.h"
#include "ui/sound_manager.h"
#include "ui/ui_canvas_panel.h"

namespace crowdrun {
namespace {

// Holds the sound manager and the six panels that outlive scene loads. Loading this scene a second
// time therefore builds a second copy of each, which the last test relies on.
constexpr const char* kStartScene = R"({"objects": [
  {"prefab": "shell_sound_manager"},
  {"prefab": "shell_banner"}, {"prefab": "shell_big_native"}, {"prefab": "shell_inters"},
  {"prefab": "shell_reward_video"}, {"prefab": "shell_tip"}, {"prefab": "shell_code_not_enough"}
]})";
// Both levels use this same text, so whatever differs after moving from one to the other comes
// from the scene change.
constexpr const char* kLevelScene = R"({"objects": [{"prefab": "shell_level_ui"}]})";

class ShellScenesTest : public UiShellTest {
protected:
    // A form address, so the feedback button shows; nothing is sent here.
    ScopedEnv form{ShellSettings::kFeedbackUrlVariable, "http://127.0.0.1:9/formResponse"};

    ShellScenesTest() {
        // The builders run long after this constructor has returned. They may keep plain pointers
        // because these texts live as long as the program.
        auto json = [](const char* text, const char* label) {
            return [text, label](Scene&, std::string& error) {
                return BuildSceneFromJson(text, label, error);
            };
        };
        SceneManager::SetBuildList({{"Start", "", json(kStartScene, "start")},
                                    {"1MainMenu", "", json(kLevelScene, "level_01")},
                                    {"2Level", "", json(kLevelScene, "level_02")}});
        PrivacyPolicyTool::LoadUserAgreement();  // as the game's start-up does
    }
    // The first frame carries out the requested load; the second gives the new scene's objects a
    // frame of their own before anything is tapped.
    void Load(int index) {
        SceneManager::LoadScene(index);
        engine.RunFrame(0.02f);
        engine.RunFrame(0.02f);
        ASSERT_EQ(SceneManager::GetActiveScene().buildIndex(), index);
    }
    // Opens `panel` with a tap on `button`, checks it is up and closes it with `close`.
    void OpenAndClose(const std::string& button, const std::string& panel,
                      const std::string& close) {
        SCOPED_TRACE(panel);
        ASSERT_FALSE(Shown(panel));
        ASSERT_TRUE(Tap(button));
        ASSERT_TRUE(Shown(panel));
        engine.RunFrame(0.02f);
        ASSERT_TRUE(Tap(close));
        EXPECT_FALSE(Shown(panel));
    }
    void EveryLevelPanel() {
        OpenAndClose("BtnSetting", "SettingPanel", "CloseButton_SettingPanel");
        // The settings panel is opened again and kept open, since the five buttons that follow
        // belong to it. Closing each of their panels must leave it showing, as the check after
        // them confirms.
        ASSERT_TRUE(Tap("BtnSetting"));
        engine.RunFrame(0.02f);
        OpenAndClose("UserAgreementButton", "UserAgreementPanel", "CloseButton_UserAgreement");
        OpenAndClose("PrivacyPolicyButton", "PrivacyPolicyPanel", "CloseButton_PrivacyPolicy");
        OpenAndClose("FeedbackButton", "FeedbackPanel", "FeedbackPanel/Window/CloseButton");
        OpenAndClose("RealNameButton", "IdCardPanel", "IdCardPanel/Window/CloseButton");
        OpenAndClose("MoreGamesButton", "MoreGamesPanel", "MoreGamesPanel/Window/CloseButton");
        EXPECT_TRUE(Shown("SettingPanel"));
        ASSERT_TRUE(Tap("CloseButton_SettingPanel"));
        EXPECT_FALSE(Shown("SettingPanel"));
    }
    void EveryKeptPanel() {
        SDKManager::Instance().ShowBanner();
        ASSERT_TRUE(Shown("UiCanvas_Banner"));
        ASSERT_TRUE(Tap("/UiCanvas_Banner/Panel/AD/Close"));
        SDKManager::Instance().ShowBigNative();
        ASSERT_TRUE(Tap("/UiCanvas_BigNative/Panel/AD/Close"));
        SDKManager::Instance().ShowReward();
        ASSERT_TRUE(Tap("/UiCanvas_RewardVideo/Panel/AD/Close"));
        // Raised as an event because the facade would show this panel only after a delay, and the
        // tap below comes at once.
        EventManager::Instance().DispatchClientEvent(ClientEventType::OpenInters, {});
        ASSERT_TRUE(Tap("/UiCanvas_Inters/Panel/AD/Close"));
        EventManager::Instance().DispatchClientEvent(ClientEventType::ShowNotEnoughMoneyPanel, {});
        engine.RunFrame(0.02f);
        // The stored counter decides which of the two buttons this showing offers, so the box is
        // cleared when the close button is missing.
        if (!Shown("/UiCanvas_CodeNotEnough/Panel/Window/CloseBtn")) {
            ASSERT_TRUE(Tap("/UiCanvas_CodeNotEnough/Panel/Window/Toggle/BtnToggle"));
        }
        ASSERT_TRUE(Tap("/UiCanvas_CodeNotEnough/Panel/Window/CloseBtn"));
        EventManager::Instance().DispatchClientEvent(ClientEventType::ShowTip,
                                                     {std::string("提示")});
        // Just over the two seconds a tip stays up. It has no close button in this sequence, so
        // time has to hide it.
        engine.Advance(2.1f, 0.05f);
        for (const char* kept : {"UiCanvas_Banner", "UiCanvas_BigNative", "UiCanvas_Inters",
                                 "UiCanvas_RewardVideo", "UiCanvas_Tip", "UiCanvas_CodeNotEnough"})
            EXPECT_FALSE(Shown(kept)) << kept;
    }
};

TEST_F(ShellScenesTest, StartSceneThenLevelsOpenAndCloseEveryPanel) {
    ASSERT_TRUE(engine.LoadSceneNow(0));
    ASSERT_NE(SoundManager::Instance(), nullptr);
    EXPECT_TRUE(SoundManager::Instance()->musicChannel()->isPlaying());
    Load(1);
    EveryLevelPanel();
    EveryKeptPanel();

    Load(2);
    // The level UI is the new scene's own; the kept panels and the music carried over.
    EXPECT_EQ(EventManager::Instance().ListenerCount(ClientEventType::OpenSettingPanel), 1u);
    EXPECT_EQ(EventManager::Instance().ListenerCount(ClientEventType::OpenBanner), 1u);
    EXPECT_TRUE(SoundManager::Instance()->musicChannel()->isPlaying());
    EveryLevelPanel();
    EveryKeptPanel();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Going home builds the start scene again while the kept panels are still alive, so the new copies
// have to give way. One listener for each event and six panels in total show that they did.
TEST_F(ShellScenesTest, HomeToTheStartSceneKeepsOneOfEachPanelSoAVideoPaysOnce) {
    ASSERT_TRUE(engine.LoadSceneNow(0));
    Load(1);
    ASSERT_TRUE(Tap("SettingsMenu/MainButton"));
    engine.Advance(0.6f, 0.02f);
    ASSERT_TRUE(Tap("SettingsMenu/HomeItem"));
    engine.RunFrames(2);
    ASSERT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);

    for (auto type : {ClientEventType::OpenBanner, ClientEventType::OpenBigNative,
                      ClientEventType::OpenInters, ClientEventType::OpenRewardVideo,
                      ClientEventType::ShowTip, ClientEventType::ShowNotEnoughMoneyPanel})
        EXPECT_EQ(EventManager::Instance().ListenerCount(type), 1u) << ClientEventTypeName(type);
    // The argument brings hidden panels into the search, which is needed because all six are
    // closed at this point.
    EXPECT_EQ(engine.FindObjectsOfType<UiCanvasPanel>(true).size(), 6u);

    int paid = 0;
    NimboSDKInterface::Instance().OnRewardVideo = [&](const std::string& code) {
        // Adds one for each report of "1". Two live placeholders would both answer the request,
        // and the sum would show the reward paid twice.
        paid += code == "1";
    };
    SDKManager::Instance().ShowReward();
    ASSERT_TRUE(Tap("/UiCanvas_RewardVideo/Panel/AD/Close"));
    EXPECT_FALSE(Shown("UiCanvas_RewardVideo"));
    EXPECT_EQ(paid, 1);
    // The sound manager keeps its own rule: the second one says so and stays silent.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "More than one SoundManager found in the scene"));
}

}  // namespace
}  // namespace crowdrun
