// The legal texts and the compliance panels: what the texts say, that they fit the areas they
// are shown in, and the panels opened from their buttons in the level's shell UI.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/custome_event_name.h"
#include "core/kaleo_tool.h"
#include "platform/scene/asset.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/utf8.h"
#include "tests/ui/ui_shell_fixture.h"
#include "ui/compliance_panels.h"

namespace crowdrun {
namespace {

// Suffixes of the resource names. A publisher added here must come with both a "隐私政策_" and a
// "用户协议_" text, because the content test reads the two for each entry.
const char* kPublishers[] = {"Brisa", "Tolan"};

// Goes through PrivacyPolicyTool instead of opening a file, so the tests need not know where the
// texts lie.
std::string ReadResource(const std::string& name) {
    return PrivacyPolicyTool::LoadText(name);
}

// An empty string counts as valid, since the loop never runs. That is why the caller asserts that
// a text is not empty before it asks this.
bool ValidUtf8(const std::string& s) {
    // The loop has no step of its own: DecodeUtf8 takes the index and has to move it past the
    // sequence it read, or the loop would not end.
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        if (!DecodeUtf8(s, i, cp)) return false;
    }
    return true;
}

// Canvas units the text needs at a font size and line spacing, laid out as the panels do.
float NeededHeight(const std::string& text, const Text& style) {
    const float size = static_cast<float>(style.fontSize());
    // Wraps at the panel's text width with an estimated advance for each code point, so the result
    // depends on the font size but on no loaded font.
    auto lines = LayoutTextLines(text, UiCanvas_UserAgreement::kTextWidth, true,
                                 [&](char32_t cp) { return EstimateAdvance(cp, size); });
    // Lines times size times spacing: 100 lines at size 20 and spacing 1.5 need 3000 units.
    return static_cast<float>(lines.size()) * size * style.lineSpacing();
}

using ComplianceTextTest = UiShellTest;

// Both loaders write the same four static members. Loading Tolan's set first and the game's set
// second shows that the later load replaces both texts and both heights, leaving nothing of the
// earlier one.
TEST_F(ComplianceTextTest, LoadersFillTheTextsAndHeightsOfTheirPublisher) {
    PrivacyPolicyTool::LoadTolanContent();
    EXPECT_EQ(PrivacyPolicyTool::PrivacyPolicyContent, ReadResource("隐私政策_Tolan"));
    EXPECT_EQ(PrivacyPolicyTool::UserAgreementContent, ReadResource("用户协议_Tolan"));
    EXPECT_EQ(PrivacyPolicyTool::UserAgreementHeight, 16100);
    EXPECT_EQ(PrivacyPolicyTool::PrivacyPolicyHeight, 3300);

    PrivacyPolicyTool::LoadUserAgreement();  // the game's set is Brisa's
    EXPECT_EQ(PrivacyPolicyTool::PrivacyPolicyContent, ReadResource("隐私政策_Brisa"));
    EXPECT_EQ(PrivacyPolicyTool::UserAgreementContent, ReadResource("用户协议_Brisa"));
    EXPECT_EQ(PrivacyPolicyTool::UserAgreementHeight, 28000);
    EXPECT_EQ(PrivacyPolicyTool::PrivacyPolicyHeight, 31000);
    // If a resource were missing, both sides of a comparison above could be empty and still agree.
    // The error count tells that case apart.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(ComplianceTextTest, EveryTextIsUtf8ChineseAndSaysWhatTheGameStoresAndSends) {
    // What the game writes to its settings store. The policy has to quote each entry, so a key
    // added to this list fails for both publishers until their policies name it.
    const std::vector<std::string> storedKeys = {
        KaleoTool::kGameCoin, KaleoTool::kLvlCount, KaleoTool::kCharacterLv, KaleoTool::kCoinLv,
        KaleoTool::kSkinIndex, KaleoTool::kChangeColorCount, KaleoTool::kSetTryBuffSelected,
        KaleoTool::kSetSignSelected, "Coin", feedback::kUserFeedbackKey,
        // The values the per-object reward keys hold.
        "ok", "Collected", "Watched"};
    for (const char* publisher : kPublishers) {
        SCOPED_TRACE(publisher);
        const std::string policy = ReadResource(std::string("隐私政策_") + publisher);
        const std::string agreement = ReadResource(std::string("用户协议_") + publisher);
        for (const std::string* text : {&policy, &agreement}) {
            ASSERT_FALSE(text->empty());
            EXPECT_TRUE(ValidUtf8(*text));
            // A Chinese character takes three bytes in UTF-8 and an ASCII one takes one, so more
            // than two bytes per code point means that Chinese outweighs ASCII. With 60 Chinese
            // and 40 ASCII characters, 220 bytes beat 200; with 50 of each, 200 do not.
            EXPECT_GT(text->size(), 2 * CountCodePoints(*text)) << "mostly Chinese";
        }
        // The key is searched together with its straight double quotes. Without them a short value
        // such as ok would be found inside a word like token.
        for (const auto& key : storedKeys)
            EXPECT_NE(policy.find("\"" + key + "\""), std::string::npos) << key;
        EXPECT_NE(policy.find(feedback::kNameField), std::string::npos);
        EXPECT_NE(policy.find(feedback::kMessageField), std::string::npos);
        // The prefix that the feedback form puts before the player's name, so it is part of what
        // is sent.
        EXPECT_NE(policy.find("ANDROID: "), std::string::npos);
        for (const char* sent : {"登录", "广告", "统计事件", "sharedScreenshot.jpg", "身份证"})
            EXPECT_NE(policy.find(sent), std::string::npos) << sent;
        EXPECT_NE(agreement.find("隐私政策"), std::string::npos);
        EXPECT_NE(agreement.find("意见反馈"), std::string::npos);
    }
    // The full policy names every analytics event the game can send.
    const std::string brisa = ReadResource("隐私政策_Brisa");
    // Brisa's policy alone is held to this. An event added to CustomeEventName::All fails here
    // until that text mentions it.
    for (const char* name : CustomeEventName::All)
        EXPECT_NE(brisa.find(name), std::string::npos) << name;
}

// The heights are fixed numbers that belong to the texts, so a text that grows may need a larger
// number. The font size and line spacing come from the placed level UI, which means a change of
// style there can fail this test too.
TEST_F(ComplianceTextTest, EachTextFitsTheHeightItsPublisherGivesIt) {
    Place("shell_level_ui");
    const Text& style = *FindAny("UserContent_UserAgreement")->GetComponent<Text>();
    const Text& policyStyle = *FindAny("UserContent_PrivacyPolicy")->GetComponent<Text>();
    struct Case {
        // The loaders are kept as function pointers because they overwrite the same static
        // members: each one has to run right before its texts are measured.
        void (*load)();
        const char* name;
    } cases[] = {{&PrivacyPolicyTool::LoadBrisaContent, "Brisa"},
                 {&PrivacyPolicyTool::LoadTolanContent, "Tolan"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.load();
        // The check is one-sided. An area taller than the text passes and merely leaves blank
        // space at the end, while a shorter one would cut the text off.
        EXPECT_LE(NeededHeight(PrivacyPolicyTool::UserAgreementContent, style),
                  PrivacyPolicyTool::UserAgreementHeight);
        EXPECT_LE(NeededHeight(PrivacyPolicyTool::PrivacyPolicyContent, policyStyle),
                  PrivacyPolicyTool::PrivacyPolicyHeight);
    }
}

TEST_F(ComplianceTextTest, AMissingResourceLeavesAnEmptyTextAndOneErrorLine) {
    // From here on assets are looked up in the test's temporary folder, where the one text is the
    // file written below.
    AssetRegistry::SetAssetsRoot(prefs.dir());
    std::filesystem::create_directories(prefs.dir() + "/texts");
    // The three escaped bytes are the UTF-8 byte-order mark. The agreement is written and the
    // policy is not, so a single load covers both the stripping of the mark and the missing file.
    std::ofstream(prefs.dir() + "/texts/用户协议_Brisa.txt") << "\xEF\xBB\xBF协议";
    PrivacyPolicyTool::LoadBrisaContent();

    EXPECT_EQ(PrivacyPolicyTool::UserAgreementContent, "协议") << "the byte-order mark is dropped";
    EXPECT_EQ(PrivacyPolicyTool::PrivacyPolicyContent, "");
    // Exactly one line: the agreement that was found must not log an error, and the missing policy
    // must not log two.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "隐私政策_Brisa"));
}

using CompliancePanelTest = UiShellTest;

// The second opening shows that closing leaves both the panel and the button that opens it usable.
TEST_F(CompliancePanelTest, SettingsButtonOpensTheSettingsPanelAndItsCloseButtonClosesIt) {
    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    EXPECT_FALSE(Shown("SettingPanel"));
    ASSERT_TRUE(Tap("BtnSetting"));
    ASSERT_TRUE(Shown("SettingPanel"));
    ASSERT_TRUE(Tap("CloseButton_SettingPanel"));
    EXPECT_FALSE(Shown("SettingPanel"));
    ASSERT_TRUE(Tap("BtnSetting"));
    EXPECT_TRUE(Shown("SettingPanel"));
}

TEST_F(CompliancePanelTest, UserAgreementOpensFromTheSettingsPanelWithItsTextSizesAndScroll) {
    // The texts have to be loaded before the panel opens, because it takes them over at that
    // moment.
    PrivacyPolicyTool::LoadUserAgreement();
    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    ASSERT_TRUE(Tap("BtnSetting"));
    engine.RunFrame(0.02f);  // the panel's buttons attach their clicks before their first frame

    // The second round shows that closing undid nothing the next opening needs. It can tap the
    // same button again because the settings panel stays open underneath.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(Tap("UserAgreementButton"));
        ASSERT_TRUE(Shown("UserAgreementPanel"));
        GameObject* text = FindAny("UserContent_UserAgreement");
        EXPECT_EQ(text->GetComponent<Text>()->text(), PrivacyPolicyTool::UserAgreementContent);
        EXPECT_EQ(text->GetComponent<RectTransform>()->sizeDelta().x, 524);
        EXPECT_EQ(text->GetComponent<RectTransform>()->sizeDelta().y, 28000);
        // The parent has to grow along with the text, here to 28000, the height of Brisa's
        // agreement. Sizing the text alone would leave the scrolled content at its old height.
        auto* content = text->transform().parent()->gameObject().GetComponent<RectTransform>();
        EXPECT_EQ(content->sizeDelta().x, 0);
        EXPECT_EQ(content->sizeDelta().y, 28000);

        auto* scroll = FindAny("UserAgreementPanel/Window/Scroll")->GetComponent<ScrollRect>();
        // Position 1 is the top. The frame that follows shows that the layout holds it there, so
        // the later drop below 1 can come from the scroll input alone.
        scroll->SetVerticalNormalizedPosition(1);
        engine.RunFrame(0.02f);
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-3);
        // Brings the rectangles up to date before screenRect is read, so that the scroll input
        // lands in the middle of the scroll area.
        UiSystem::SyncLayout();
        ASSERT_TRUE(UiSystem::Scroll(FindAny("UserAgreementPanel/Window/Scroll")
                                         ->GetComponent<RectTransform>()
                                         ->screenRect()
                                         .center(),
                                     {0, -10}));
        EXPECT_LT(scroll->verticalNormalizedPosition(), 1) << "the text scrolls";

        ASSERT_TRUE(Tap("CloseButton_UserAgreement"));
        EXPECT_FALSE(Shown("UserAgreementPanel"));
        EXPECT_TRUE(Shown("SettingPanel"));
    }
}

TEST_F(CompliancePanelTest, PrivacyPolicyTakesTheTextsLoadedWhileItWasClosed) {
    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    ASSERT_TRUE(Tap("BtnSetting"));
    engine.RunFrame(0.02f);

    ASSERT_TRUE(Tap("PrivacyPolicyButton"));
    // This pointer is used again after the panel was closed and reopened, so closing must hide the
    // text object and not destroy it.
    GameObject* text = FindAny("UserContent_PrivacyPolicy");
    // Before any loader ran: an empty text in an area of height 0.
    EXPECT_EQ(text->GetComponent<Text>()->text(), "");
    EXPECT_EQ(text->GetComponent<RectTransform>()->sizeDelta().y, 0);
    ASSERT_TRUE(Tap("CloseButton_PrivacyPolicy"));

    // Loading while the panel is closed changes the static texts only. The opening that follows
    // has to copy the text and the height again, taking the area from 0 to 3300.
    PrivacyPolicyTool::LoadTolanContent();
    ASSERT_TRUE(Tap("PrivacyPolicyButton"));
    EXPECT_EQ(text->GetComponent<Text>()->text(), PrivacyPolicyTool::PrivacyPolicyContent);
    EXPECT_EQ(text->GetComponent<RectTransform>()->sizeDelta().x, 524);
    EXPECT_EQ(text->GetComponent<RectTransform>()->sizeDelta().y, 3300);
    EXPECT_EQ(text->transform().parent()->gameObject().GetComponent<RectTransform>()->sizeDelta().y,
              3300);
    ASSERT_TRUE(Tap("CloseButton_PrivacyPolicy"));
    EXPECT_FALSE(Shown("PrivacyPolicyPanel"));
}

TEST_F(CompliancePanelTest, OneClickOnACloseButtonClosesHoweverOftenThePanelWasOpened) {
    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    // Counts the events on the bus. Three seen events prove that the panel was really asked to
    // open three times, so the single listener below is not due to lost events.
    EventLog opens({ClientEventType::OpenUserAgreementPanel});
    for (int i = 0; i < 3; ++i)
        EventManager::Instance().DispatchClientEvent(ClientEventType::OpenUserAgreementPanel, {});
    EXPECT_EQ(opens.seen.size(), 3u);
    Button* close = FindAny("CloseButton_UserAgreement")->GetComponent<Button>();
    // Opening attaches the close listener, and repeated openings must not stack more of them.
    EXPECT_EQ(close->onClick.listenerCount(), 1u);
    ASSERT_TRUE(Tap("CloseButton_UserAgreement"));
    EXPECT_FALSE(Shown("UserAgreementPanel"));
    // Closing takes the listener off again, and the next opening attaches a new one.
    EXPECT_EQ(close->onClick.listenerCount(), 0u);
}

TEST_F(CompliancePanelTest, EmailButtonOnlyInOppoAndVivoBuildsAndItsPanelStillClosesByName) {
    // The rule takes the two build flags as arguments, so all the outcomes that matter can be
    // checked in whatever build the tests run in.
    EXPECT_TRUE(EmailButton::ShownFor(true, false));
    EXPECT_TRUE(EmailButton::ShownFor(false, true));
    EXPECT_FALSE(EmailButton::ShownFor(false, false));

    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    ASSERT_TRUE(Tap("BtnSetting"));
    engine.RunFrame(0.02f);
    EXPECT_EQ(Shown("EmailButton"), Version::IsOppo() || Version::IsVivo());

    // The panel is opened by its event, since the button that would open it may be hidden in this
    // build.
    EventManager::Instance().DispatchClientEvent(ClientEventType::OpenEmailPanel, {});
    ASSERT_TRUE(Shown("EmailPanel"));
    engine.RunFrame(0.02f);
    // Looks for a backslash followed by the letter n, two characters that would appear on screen
    // if a line break in the text had stayed escaped.
    EXPECT_EQ(FindAny("EmailPanel/Window/Body")->GetComponent<Text>()->text().find("\\n"),
              std::string::npos);
    ASSERT_TRUE(Tap("Btn_Close_UserPanel"));
    EXPECT_FALSE(Shown("EmailPanel"));
}

TEST_F(CompliancePanelTest,
       SettingsButtonAnswersItsShowAndHideEventsWhileHiddenOrWithThePanelOpen) {
    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    // The settings panel is opened first to show that hiding the button does not take the panel
    // with it.
    ASSERT_TRUE(Tap("BtnSetting"));
    EventManager::Instance().DispatchClientEvent(ClientEventType::HidenSetingBtn, {});
    EXPECT_FALSE(Shown("BtnSetting"));
    EXPECT_TRUE(Shown("SettingPanel")) << "the open panel stays open";
    // The button is hidden when this event arrives, so its listener has to stay on the bus while
    // its object is inactive.
    EventManager::Instance().DispatchClientEvent(ClientEventType::ShowSettingBtn, {});
    EXPECT_TRUE(Shown("BtnSetting"));
}

TEST_F(CompliancePanelTest, PanelsEndWithTheirSceneAndLeaveTheBus) {
    // Both scenes have loaders that add nothing and report success, so the UI placed below is the
    // content whose end the test watches.
    SceneManager::SetBuildList({{"1MainMenu", "", [](Scene&, std::string&) { return true; }},
                                {"2Level", "", [](Scene&, std::string&) { return true; }}});
    ASSERT_TRUE(engine.LoadSceneNow(0));
    // The reference turns false once its object is destroyed, which a plain pointer could not
    // tell.
    Ref<GameObject> ui(Place("shell_level_ui"));
    engine.RunFrame(0.02f);
    // A count of 1 before the change of scene gives the zeros below their meaning: the listener
    // was there and then left.
    EXPECT_EQ(EventManager::Instance().ListenerCount(ClientEventType::OpenSettingPanel), 1u);
    SceneManager::LoadScene(1);
    engine.RunFrame(0.02f);
    EXPECT_FALSE(ui);
    // The event bus outlives the scene, so a listener left behind could be called for a panel that
    // no longer exists.
    for (auto type : {ClientEventType::OpenSettingPanel, ClientEventType::OpenUserAgreementPanel,
                      ClientEventType::OpenPrivacyPolicyPanel, ClientEventType::OpenEmailPanel,
                      ClientEventType::ShowSettingBtn, ClientEventType::HidenSetingBtn})
        EXPECT_EQ(EventManager::Instance().ListenerCount(type), 0u) << ClientEventTypeName(type);
}

}  // namespace
}  // namespace crowdrun
