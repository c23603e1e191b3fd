// The panel family: the four ad placeholders, the tip and the not-enough-coins panel, built
// from their prefabs as the start scene places them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "sdk/sdk_manager.h"
#include "tests/ui/ui_shell_fixture.h"
#include "ui/ad_placeholder_panels.h"
#include "ui/message_panels.h"
#include "ui/ui_helpers.h"

namespace crowdrun {
namespace {

// One row per ad placeholder, so the same test body can run over all four.
struct PlaceholderCase {
    const char* prefab;
    ClientEventType open;
    bool hasHideEvent;
    ClientEventType hide;  // when hasHideEvent
};

// The two rows without a hide event repeat their open event in the last field as a filler; the
// tests look at hasHideEvent before they use it.
const PlaceholderCase kPlaceholders[] = {
    {"shell_banner", ClientEventType::OpenBanner, true, ClientEventType::HiddenBanner},
    {"shell_big_native", ClientEventType::OpenBigNative, true, ClientEventType::HidenBigNative},
    {"shell_inters", ClientEventType::OpenInters, false, ClientEventType::OpenInters},
    {"shell_reward_video", ClientEventType::OpenRewardVideo, false,
     ClientEventType::OpenRewardVideo},
};

// Listeners have run by the time this returns, which is why the tests can look at a panel on the
// very next line.
void Raise(ClientEventType type, ParamArray param = {}) {
    EventManager::Instance().DispatchClientEvent(type, param);
}

using PanelFamilyTest = UiShellTest;

TEST_F(PanelFamilyTest, PlaceholdersStartHiddenKeptAndOpaqueWhateverTheyWereAuthoredWith) {
    for (const auto& c : kPlaceholders) {
        SCOPED_TRACE(c.prefab);
        // The alpha is changed on the prefab's own root, not on an instance, so it is set back to
        // 1 at the end of the round for whoever loads the prefab next.
        auto prefab = AssetRef<Prefab>::Load(c.prefab);
        ASSERT_TRUE(prefab);
        // Authored faded out: creation still makes the panel fully opaque.
        prefab->Root()->GetComponent<CanvasGroup>()->SetAlpha(0.2f);
        GameObject* panel = prefab->Instantiate();
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_FLOAT_EQ(panel->GetComponent<CanvasGroup>()->alpha(), 1.0f);
        // Belonging to the persistent scene is what lets a panel outlive the scene that placed it.
        EXPECT_EQ(panel->scene(), &engine.persistentScene());
        auto* placeholder = panel->GetComponent<AdPlaceholderPanel>();
        ASSERT_NE(placeholder->closeButton(), nullptr);
        EXPECT_EQ(&placeholder->closeButton()->gameObject(),
                  &panel->transform().Find(AdPlaceholderPanel::kClosePath)->gameObject());
        prefab->Root()->GetComponent<CanvasGroup>()->SetAlpha(1);
    }
}

// The close button holds one listener while the panel is up and none while it is down. Three
// rounds, each with a doubled open event, would show a handler added twice or left behind, because
// the count would climb from round to round.
TEST_F(PanelFamilyTest, OpenEventShowsOnceAndTheCloseButtonClosesWithOneHandler) {
    for (const auto& c : kPlaceholders) {
        SCOPED_TRACE(c.prefab);
        GameObject* panel = Place(c.prefab);
        auto* placeholder = panel->GetComponent<AdPlaceholderPanel>();
        Button* close = placeholder->closeButton();
        for (int round = 0; round < 3; ++round) {
            Raise(c.open);
            Raise(c.open);  // already visible: show() does not run again
            ASSERT_TRUE(panel->activeSelf());
            EXPECT_EQ(close->onClick.listenerCount(), 1u);
            ASSERT_TRUE(Tap(std::string("/") + panel->name() + "/Panel/AD/Close"));
            EXPECT_FALSE(panel->activeSelf());
            EXPECT_EQ(close->onClick.listenerCount(), 0u);
        }
        // Every other event leaves a visible panel alone; only a hide event closes it.
        Raise(c.open);
        // Sends the other client events in turn at the open panel. Its own open and hide events
        // are left out, and so are OpenRewardVideo and PauseGame for each of the four panels. A
        // new event type joins the sweep by itself, since the loop runs up to
        // kClientEventTypeCount.
        for (int t = 0; t < kClientEventTypeCount; ++t) {
            auto type = static_cast<ClientEventType>(t);
            if (type == c.open || (c.hasHideEvent && type == c.hide)) continue;
            if (type == ClientEventType::OpenRewardVideo || type == ClientEventType::PauseGame)
                continue;
            // Some events get an argument of the kind they carry: text for ShowTip and SetTimer, a
            // number for AddCoin, ChangeSkin and UpdateCoin. The rest go out with no arguments.
            Raise(type,
                  type == ClientEventType::ShowTip || type == ClientEventType::SetTimer
                      ? ParamArray{std::string("x")}
                      : (type == ClientEventType::AddCoin || type == ClientEventType::ChangeSkin ||
                                 type == ClientEventType::UpdateCoin
                             ? ParamArray{1}
                             : ParamArray{}));
        }
        EXPECT_TRUE(panel->activeSelf());
        if (c.hasHideEvent) {
            Raise(c.hide);
            EXPECT_FALSE(panel->activeSelf());
            EXPECT_EQ(close->onClick.listenerCount(), 0u);
        } else {
            ASSERT_TRUE(Tap(std::string("/") + panel->name() + "/Panel/AD/Close"));
        }
    }
}

// Hiding a panel that is already hidden must leave its show and hide bookkeeping even. If it did
// not, the next opening could lack its close handler and the tap at the end would do nothing.
TEST_F(PanelFamilyTest, HideEventOnAHiddenBannerChangesNothingAndTheNextOpenStillCloses) {
    GameObject* banner = Place("shell_banner");
    Raise(ClientEventType::HiddenBanner);
    Raise(ClientEventType::HiddenBanner);
    EXPECT_FALSE(banner->activeSelf());
    Raise(ClientEventType::OpenBanner);
    ASSERT_TRUE(banner->activeSelf());
    ASSERT_TRUE(Tap("/UiCanvas_Banner/Panel/AD/Close"));
    EXPECT_FALSE(banner->activeSelf());
}

TEST_F(PanelFamilyTest, FacadeAdRequestsOpenTheirPlaceholdersThroughTheDesktopSdk) {
    GameObject* banner = Place("shell_banner");
    GameObject* bigNative = Place("shell_big_native");
    GameObject* inters = Place("shell_inters");
    SDKManager& facade = SDKManager::Instance();
    engine.RunFrame(0.02f);

    facade.ShowBanner();
    EXPECT_TRUE(banner->activeSelf());
    facade.ShowBigNative();  // hides the banner first
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_TRUE(bigNative->activeSelf());
    ASSERT_TRUE(Tap("/UiCanvas_BigNative/Panel/AD/Close"));

    facade.ShowInters();
    // One second in steps of 0.05 passes the 0.8 s delay with some room to spare.
    engine.Advance(1.0f, 0.05f);  // the facade shows it 0.8 s after the request
    EXPECT_TRUE(inters->activeSelf());
    ASSERT_TRUE(Tap("/UiCanvas_Inters/Panel/AD/Close"));
    EXPECT_FALSE(inters->activeSelf());
}

// The callback is looked up when the panel closes, not when the video is requested. So the first
// caller hears nothing and the second gets exactly one "1".
TEST_F(PanelFamilyTest, ClosingTheVideoPlaceholderReportsWatchedToTheCallbackStoredAtThatMoment) {
    GameObject* video = Place("shell_reward_video");
    std::vector<std::string> first, second;
    NimboSDKInterface::Instance().OnRewardVideo = [&](const std::string& code) {
        first.push_back(code);
    };
    SDKManager::Instance().ShowReward();
    ASSERT_TRUE(video->activeSelf());
    // A later caller replaced the callback while the video was up: it gets the result.
    NimboSDKInterface::Instance().OnRewardVideo = [&](const std::string& code) {
        second.push_back(code);
    };
    engine.RunFrames(3);
    ASSERT_TRUE(Tap("/UiCanvas_RewardVideo/Panel/AD/Close"));
    EXPECT_FALSE(video->activeSelf());
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"1"});

    // With no callback stored, closing reports to nobody and still closes.
    NimboSDKInterface::Instance().OnRewardVideo = nullptr;
    // The event is dispatched directly here, so the placeholder opens without a new request
    // through the facade.
    EventManager::Instance().DispatchClientEvent(ClientEventType::OpenRewardVideo, {});
    ASSERT_TRUE(Tap("/UiCanvas_RewardVideo/Panel/AD/Close"));
    EXPECT_FALSE(video->activeSelf());
}

TEST_F(PanelFamilyTest, VideoPlaceholderCountsDownOnEachShowing) {
    GameObject* video = Place("shell_reward_video");
    Raise(ClientEventType::OpenRewardVideo);
    auto* countdown =
        FindAny("/UiCanvas_RewardVideo/Panel/AD/Countdown")->GetComponent<PlaceholderCountdown>();
    Text* line = countdown->text.Get();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "15 秒后可获得奖励");
    // 15 - 5 leaves 10 on the line. The next step brings the total to 15.5 s, past the end, where
    // the wording changes from a count to the reward text.
    engine.Advance(5.0f, 0.1f);
    EXPECT_EQ(line->text(), "10 秒后可获得奖励");
    engine.Advance(10.5f, 0.1f);
    EXPECT_EQ(line->text(), "奖励已获得");
    ASSERT_TRUE(Tap("/UiCanvas_RewardVideo/Panel/AD/Close"));
    Raise(ClientEventType::OpenRewardVideo);
    // No frame runs between the opening and this check, so the showing itself has to reset the
    // line; waiting for the next update would leave the old reward text here.
    EXPECT_EQ(line->text(), "15 秒后可获得奖励");
    EXPECT_TRUE(video->activeSelf());
}

TEST_F(PanelFamilyTest, TipShowsItsTextAndHidesTwoSecondsAfterItFirstShowed) {
    GameObject* tip = Place("shell_tip");
    Text* line = FindAny("/UiCanvas_Tip/Panel/TxtTip")->GetComponent<Text>();
    Raise(ClientEventType::ShowTip, {std::string("金币+100")});
    ASSERT_TRUE(tip->activeSelf());
    EXPECT_EQ(line->text(), "金币+100");

    // Timeline: the tip shows at 0, gets new text at 1.5, is still up at 1.95 and is gone by 2.1.
    // Had the second event restarted the two seconds, it would have stayed until 3.5.
    engine.Advance(1.5f, 0.05f);
    Raise(ClientEventType::ShowTip, {std::string("再来一次")});
    EXPECT_EQ(line->text(), "再来一次");
    engine.Advance(0.45f, 0.05f);
    EXPECT_TRUE(tip->activeSelf());
    engine.Advance(0.15f, 0.05f);
    EXPECT_FALSE(tip->activeSelf()) << "the timer runs from the first showing, not the new text";

    // Without a text element the line is emptied rather than left stale.
    Raise(ClientEventType::ShowTip, {});
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_EQ(line->text(), "");
    // An argument that is not text counts as no text, so the number 7 is not printed.
    Raise(ClientEventType::ShowTip, {7});
    EXPECT_EQ(line->text(), "");
}

TEST_F(PanelFamilyTest, TipAndNotEnoughPanelFollowTheScreenOrientation) {
    GameObject* tip = Place("shell_tip");
    GameObject* poor = Place("shell_code_not_enough");
    // Only a screen taller than it is wide gets the portrait 720x1280. The square case fixes the
    // tie: equal sides fall to landscape.
    struct Case {
        int w, h;
        Vec2 expected;
    } cases[] = {{1080, 1920, {720, 1280}}, {1920, 1080, {1280, 720}}, {1000, 1000, {1280, 720}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        UiScreen::SetSize(c.w, c.h);
        for (GameObject* panel : {tip, poor}) {
            auto* scaler = panel->GetComponent<CanvasScaler>();
            // An unusual value, so the check below can tell that showing the panel replaces the
            // resolution and leaves the width and height match alone.
            scaler->SetMatchWidthOrHeight(0.3f);
            // The size is read when a panel is shown, so a panel already open has to be hidden and
            // shown again to pick up the new one. The toggle also avoids the events and their
            // arguments.
            panel->SetActive(false);
            panel->SetActive(true);  // each showing sets the resolution again
            EXPECT_EQ(scaler->referenceResolution().x, c.expected.x);
            EXPECT_EQ(scaler->referenceResolution().y, c.expected.y);
            EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), 0.3f);
        }
    }
}

TEST_F(PanelFamilyTest, NotEnoughPanelAsksForExactlyOneVideoAfterManyShowingsAndGrantsNothing) {
    GameObject* poor = Place("shell_code_not_enough");
    Place("shell_reward_video");
    // Recording starts before the four showings that end with the close button, so the single
    // event counted at the end also proves that none of those asked for a video.
    EventLog events({ClientEventType::OpenRewardVideo});
    for (int i = 0; i < 4; ++i) {
        Raise(ClientEventType::ShowNotEnoughMoneyPanel);
        engine.RunFrame(0.02f);
        ASSERT_TRUE(poor->activeSelf());
        // The check box decides which button shows; the close one hides the panel.
        if (!Shown("/UiCanvas_CodeNotEnough/Panel/Window/CloseBtn")) {
            ASSERT_TRUE(Tap("/UiCanvas_CodeNotEnough/Panel/Window/Toggle/BtnToggle"));
        }
        ASSERT_TRUE(Tap("/UiCanvas_CodeNotEnough/Panel/Window/CloseBtn"));
        EXPECT_FALSE(poor->activeSelf());
    }
    Raise(ClientEventType::ShowNotEnoughMoneyPanel);
    engine.RunFrame(0.02f);
    if (!Shown("/UiCanvas_CodeNotEnough/Panel/Window/AdBtn")) {
        ASSERT_TRUE(Tap("/UiCanvas_CodeNotEnough/Panel/Window/Toggle/BtnToggle"));
    }
    // Handlers piling up with each showing would turn this one tap into several requests, five if
    // each showing had added one.
    ASSERT_TRUE(Tap("/UiCanvas_CodeNotEnough/Panel/Window/AdBtn"));
    EXPECT_EQ(events.Count(ClientEventType::OpenRewardVideo), 1);
    EXPECT_TRUE(poor->activeSelf()) << "the panel stays open while the video plays";

    // The stored handler is the panel's own; watching the video changes no balance.
    const int coins = Prefs::GetInt("GameCoin", 0);
    // The balance is compared with its value just before the close instead of with zero, so the
    // test does not depend on what was stored earlier.
    ASSERT_TRUE(Tap("/UiCanvas_RewardVideo/Panel/AD/Close"));
    EXPECT_EQ(Prefs::GetInt("GameCoin", 0), coins);
    EXPECT_TRUE(log.Contains("not-enough-coins video: watched"));
}

// Each of the first three showings adds 2 to the stored counter and finds the box clear. At 6 the
// box comes up set and the counter stops, so the fourth and fifth showings read the same. The ad
// button and the sign appear with a set box, the close button with a clear one.
TEST_F(PanelFamilyTest, TheTryToggleOnTheNotEnoughPanelFollowsTheStoredCounter) {
    Place("shell_code_not_enough");
    auto* toggle =
        FindAny("/UiCanvas_CodeNotEnough/Panel/Window/Toggle")->GetComponent<ToogleHelper>();
    std::vector<bool> states;
    for (int showing = 0; showing < 5; ++showing) {
        Raise(ClientEventType::ShowNotEnoughMoneyPanel);
        engine.RunFrame(0.02f);
        // Read before the tap below, which clears the box by hand. The fifth showing is set again,
        // so that tap does not carry over to the next one.
        states.push_back(toggle->GetIsSelected());
        EXPECT_EQ(Shown("/UiCanvas_CodeNotEnough/Panel/Window/AdBtn"), toggle->GetIsSelected());
        EXPECT_EQ(Shown("/UiCanvas_CodeNotEnough/Panel/Window/CloseBtn"), !toggle->GetIsSelected());
        EXPECT_EQ(Shown("/UiCanvas_CodeNotEnough/Panel/Window/Toggle/BtnToggle/ObjSign"),
                  toggle->GetIsSelected());
        if (toggle->GetIsSelected()) {
            ASSERT_TRUE(Tap("/UiCanvas_CodeNotEnough/Panel/Window/Toggle/BtnToggle"));
        }
        ASSERT_TRUE(Tap("/UiCanvas_CodeNotEnough/Panel/Window/CloseBtn"));
    }
    // XiaoMi: the counter goes 2, 4, 6 over the first three showings, then reports set.
    EXPECT_EQ(states, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(Prefs::GetInt("SetTryBuffSelected", 0), 6);
}

TEST_F(PanelFamilyTest, KeptPanelsSurviveASceneLoadAndStillAnswerTheirEvents) {
    // Both scenes are built by functions that add nothing, so whatever is alive after the load was
    // carried over and not created again.
    SceneManager::SetBuildList({{"Start", "", [](Scene&, std::string&) { return true; }},
                                {"1MainMenu", "", [](Scene&, std::string&) { return true; }}});
    ASSERT_TRUE(engine.LoadSceneNow(0));
    Ref<GameObject> tip(Place("shell_tip"));
    Ref<GameObject> banner(Place("shell_banner"));
    // The load is only requested here; the frame that follows carries it out.
    SceneManager::LoadScene(1);
    engine.RunFrame(0.02f);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "1MainMenu");
    ASSERT_TRUE(tip);
    ASSERT_TRUE(banner);
    Raise(ClientEventType::OpenBanner);
    EXPECT_TRUE(banner->activeSelf());
    Raise(ClientEventType::ShowTip, {std::string("ok")});
    EXPECT_TRUE(tip->activeSelf());
}

TEST_F(PanelFamilyTest, DestroyedPanelsLeaveTheBusAndTheirButtons) {
    GameObject* banner = Place("shell_banner");
    Raise(ClientEventType::OpenBanner);
    // The drop is measured against this count, so other listeners to the same event would not
    // upset the test.
    const size_t before = EventManager::Instance().ListenerCount(ClientEventType::OpenBanner);
    // The banner is destroyed while visible, with its close handler still attached. Destruction
    // needs the following frame to finish, so the counts are read after it.
    Destroy(banner);
    engine.RunFrame(0.02f);
    EXPECT_EQ(EventManager::Instance().ListenerCount(ClientEventType::OpenBanner), before - 1);
    EXPECT_EQ(EventManager::Instance().ListenerCount(ClientEventType::HiddenBanner), 0u);
    Raise(ClientEventType::OpenBanner);  // nobody left to answer, nothing breaks
}

}  // namespace
}  // namespace crowdrun
