/*
 * Drives the facade against the simulated channel SDK and reads the outcome from the requests
 * recorded at the bridge, the flag queries, the client events and the log. Time moves only when a
 * test steps the engine or shifts a fake clock, so delays and pacing can be checked on either side
 * of their limits. Channel rules are read when the facade is made; tests that need other rules
 * therefore pick the channel in the fixture or build the facade anew. Pacing intervals and the ad
 * countdown are static state that outlives a single facade.
 */
#include "sdk/sdk_manager.h"

#include <gtest/gtest.h>

#include "core/timer_tool.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "sdk/nimbo_sdk_callback.h"
#include "sdk/toast_mgr.h"
#include "tests/sdk/sdk_fixture.h"

namespace crowdrun {
namespace {

// The facade over the simulated channel SDK; the interstitials and other requests are read
// back from what crossed the bridge.
class SDKManagerTest : public SdkFixture {
protected:
    // The simulated SDK has to be in place before Instance() makes the facade. Clearing the record
    // last keeps start-up traffic out of the counts in the tests.
    explicit SDKManagerTest(Channel channel = Channel::XiaoMi) : SdkFixture(channel) {
        UseSimulatedSdk();
        facade = &SDKManager::Instance();
        engine.RunFrame(0.02f);  // the facade's first frame; the start-up notice arrives
        sim->ClearRecord();
    }

    // Adds one for each recorded request of the type; a comparison counts as 0 or 1.
    int Count(int32_t type) const {
        int n = 0;
        for (const Request& r : Requests()) n += r.type == type;
        return n;
    }
    int Inters() const { return Count(SendAndroid::ShowInterVideo); }

    SDKManager* facade = nullptr;
};

class DouYinManagerTest : public SDKManagerTest {
protected:
    // The channel goes through the base constructor because the facade is already made there;
    // setting it in this body would be too late.
    DouYinManagerTest() : SDKManagerTest(Channel::DouYin) {}
};

TEST_F(SDKManagerTest, InterstitialComesOnceAfterTheDelay) {
    facade->ShowInters();
    facade->ShowInters();  // no frame step between: refused
    // The delay is bracketed: nothing at 0.75 s, the request by 0.85 s, and no repeat in the two
    // seconds after that.
    engine.Advance(0.75f, 0.05f);
    EXPECT_EQ(Inters(), 0);
    engine.Advance(0.1f, 0.05f);
    EXPECT_EQ(Inters(), 1);
    engine.Advance(2.0f, 0.05f);
    EXPECT_EQ(Inters(), 1);
    // One query for two calls: the refused call does not even ask whether an interstitial is
    // ready.
    EXPECT_EQ(sim->FlagQueries(), std::vector<std::string>{"getIntersFlag"});
}

// The second call, at 0.5 s, replaces the pending one. At 1.25 s only 0.75 s have passed since it,
// so nothing is shown; at 1.35 s it is 0.85 s, and a single request goes out for both calls.
TEST_F(SDKManagerTest, SecondRequestRestartsTheDelayWithoutPacing) {
    facade->ShowInters();
    engine.Advance(0.5f, 0.05f);
    facade->ShowInters();
    engine.Advance(0.75f, 0.05f);  // 1.25 s after the first
    EXPECT_EQ(Inters(), 0);
    engine.Advance(0.1f, 0.05f);
    EXPECT_EQ(Inters(), 1);
}

TEST_F(SDKManagerTest, DelayRunsOnRealTime) {
    // Scaled time stands still from here on, so a delay counted in it would never end.
    Time::SetTimeScale(0);
    facade->ShowInters();
    engine.Advance(0.9f, 0.05f);
    EXPECT_EQ(Inters(), 1);
}

TEST_F(SDKManagerTest, UnavailableInterstitialStillUsesTheRequest) {
    sim->SetIntersAvailable(false);
    facade->ShowInters();
    engine.Advance(1.0f, 0.05f);
    EXPECT_EQ(Inters(), 0);
    // The flag is asked once and the request is then spent: it is not kept for a moment when an
    // interstitial becomes available.
    EXPECT_EQ(sim->FlagQueries(), std::vector<std::string>{"getIntersFlag"});
    EXPECT_FALSE(facade->IsShow);
}

TEST_F(DouYinManagerTest, PacingIntervalOfFifteenSeconds) {
    EXPECT_EQ(SDKManager::mShowIntersOffestTime, 15.0f);
    facade->ShowInters();
    engine.Advance(10.0f, 0.05f);
    EXPECT_EQ(Inters(), 1);
    // A refused call must not restart the interval. If it did, the call at 16 s would be only 6 s
    // after it and would be refused as well.
    facade->ShowInters();  // 10 s after the first: refused
    engine.Advance(6.0f, 0.05f);
    EXPECT_EQ(Inters(), 1);
    facade->ShowInters();  // 16 s after the first: accepted
    engine.Advance(1.0f, 0.05f);
    EXPECT_EQ(Inters(), 2);

    // Banners keep a time of their own: this one is accepted 1 s after an accepted interstitial.
    // They also go out at once, without the interstitial's delay.
    facade->ShowBanner();
    engine.Advance(10.0f, 0.05f);
    facade->ShowBanner();
    EXPECT_EQ(Count(SendAndroid::BannerAD), 1);
    engine.Advance(6.0f, 0.05f);
    facade->ShowBanner();
    EXPECT_EQ(Count(SendAndroid::BannerAD), 2);
}

// Makes the facade anew under other channel rules, in the same engine.
SDKManager& FreshFacade(Engine& engine, ChannelRules rules) {
    // HasInstance() is asked first because Instance() would make a facade only for it to be
    // destroyed.
    if (SDKManager::HasInstance()) {
        Destroy(&SDKManager::Instance().gameObject());
        // Destruction takes effect in the next frame; until then Instance() would still hand out
        // the old facade.
        engine.RunFrame(0.02f);
    }
    // The override has to stand before the facade is made, as the rules are taken over at that
    // point.
    ChannelRules::OverrideForTesting(rules);
    return SDKManager::Instance();
}

TEST_F(SdkFixture, PacingIntervalsPerChannel) {
    const std::pair<Channel, float> cases[] = {
        {Channel::XiaoMi, 0},  {Channel::Oppo, 0}, {Channel::Vivo, 0},
        {Channel::DouYin, 15}, {Channel::C233, 0}, {Channel::None, 0},
    };
    for (auto [channel, interval] : cases) {
        // The intervals are static and outlive a facade, so without a reset the 15 of one row
        // could be mistaken for the result of the next.
        ResetSdkForTesting();
        SDKManager& f = FreshFacade(engine, ChannelRules::For(channel));
        EXPECT_EQ(SDKManager::mShowBannerOffestTime, interval) << int(channel);
        EXPECT_EQ(SDKManager::mShowIntersOffestTime, interval) << int(channel);
        EXPECT_EQ(f.rules().douYin, channel == Channel::DouYin);
    }
    // Channels without a row leave what was there.
    SDKManager::mShowBannerOffestTime = 7;
    FreshFacade(engine, ChannelRules::For(Channel::None));
    EXPECT_EQ(SDKManager::mShowBannerOffestTime, 7.0f);
}

TEST_F(SDKManagerTest, BannerAndLargeNativeExcludeEachOther) {
    facade->ShowBanner();
    // Order matters here: 14 and 16 go out ahead of the banner request, and the large native sends
    // the same two the other way round before its 19.
    EXPECT_EQ(Requests(), (std::vector<Request>{{14, ""}, {16, ""}, {4, "0"}}));

    sim->ClearRecord();
    facade->ShowBigNative();
    EXPECT_EQ(Requests(), (std::vector<Request>{{16, ""}, {14, ""}, {19, ""}}));

    sim->ClearRecord();
    sim->SetBigNativeAvailable(false);
    facade->ShowBigNative();
    EXPECT_TRUE(Requests().empty());
    // The flag is asked before anything else is sent, so an unavailable large native does not
    // disturb what is on screen.
    EXPECT_EQ(sim->FlagQueries(), std::vector<std::string>{"getBigNativeFlag"});
}

TEST_F(SDKManagerTest, NativeInterstitialOnlyWhenAvailable) {
    facade->ShowBigNativeInters();
    sim->SetNativeIntersAvailable(false);
    facade->ShowBigNativeInters();
    EXPECT_EQ(Requests(), (std::vector<Request>{{27, ""}}));
}

TEST_F(SDKManagerTest, SplashGivesWayToAnInterstitialWithinTenSeconds) {
    auto now = TimerTool::Now();
    // The clock reads now through the reference, so adding to now below moves the time the facade
    // sees.
    TimerTool::SetClockForTesting([&] { return now; });
    facade->ShowSplash();
    EXPECT_TRUE(TimerTool::IsHaveShowSplash);
    // Elapsed time counts in whole seconds: 9900 ms gives 9, still under ten, while the further
    // 100 ms give exactly 10 and a splash is allowed again.
    now += std::chrono::milliseconds(9900);
    facade->ShowSplash();  // 9 s: an interstitial at once instead
    EXPECT_EQ(Requests(), (std::vector<Request>{{11, ""}, {3, ""}}));
    now += std::chrono::milliseconds(100);
    facade->ShowSplash();  // 10 s after the first: the time was not renewed in between
    EXPECT_EQ(Requests().back(), (Request{11, ""}));
    EXPECT_EQ(Count(SendAndroid::ShowSplash), 2);
}

TEST_F(SDKManagerTest, ImmediateInterstitialRespectsPacingButDoesNotStartIt) {
    facade->ShowInters();  // pacing now refuses interstitials until the next frame
    facade->ShowInters2();
    EXPECT_EQ(Inters(), 0);
    // One frame lifts the refusal but is far shorter than the delay of the pending ShowInters, so
    // the request counted next can only come from ShowInters2.
    engine.RunFrame(0.02f);
    facade->ShowInters2();
    EXPECT_EQ(Inters(), 1);
    // Still true after the immediate interstitial, so an ordinary ShowInters would be accepted in
    // this same frame.
    EXPECT_TRUE(facade->mCanShowInters);
}

// A channel's resume rule: what each background-and-back shows, with a video in between.
struct ResumeCase {
    Channel channel;
    // Requests after each of: resume, resume, video then resume, resume.
    std::vector<std::vector<int32_t>> shown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of
// ResumeCase. Without it a failure would print the raw bytes of the parameter.
void PrintTo(const ResumeCase& c, std::ostream* os) {
    *os << "channel " << int(c.channel);
}

class ResumeTest : public SdkFixture, public ::testing::WithParamInterface<ResumeCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, which is why GetParam()
    // already works here.
    ResumeTest() : SdkFixture(GetParam().channel) {}
};

TEST_P(ResumeTest, WhatComingBackShows) {
    UseSimulatedSdk();
    SDKManager& f = SDKManager::Instance();
    engine.RunFrame(0.02f);
    f.ShowSplash();  // the start-up splash of the process
    engine.RunFrame(0.02f);
    // Puts the start-up splash more than ten seconds into the past; otherwise a splash on resume
    // would be turned into an interstitial.
    auto now = TimerTool::Now() + std::chrono::seconds(30);
    TimerTool::SetClockForTesting([&] { return now; });

    // One trip to the background and back, returning the request types sent during the trip. The
    // cycles share one facade, so each starts from what the previous one left behind.
    auto cycle = [&](bool video) {
        sim->ClearRecord();
        if (video) {
            f.ShowReward();
            // Removes the video's own request, leaving only what the resume sends.
            sim->ClearRecord();
        }
        engine.SetApplicationPaused(true);
        engine.SetApplicationPaused(false);
        // Taken before time moves on, so a delayed request sent during the settling below does not
        // count as shown by the resume.
        std::vector<int32_t> types = sim->RequestTypes();
        engine.Advance(3.0f, 0.05f);  // the video's answer and the pacing settle
        // Keeps the next cycle clear of the ten-second splash rule as well.
        now += std::chrono::seconds(30);
        return types;
    };
    // The order is part of the expectation. On Oppo the first resume shows nothing, the second
    // shows splash 11, the one after a video nothing, and the last 11 again.
    std::vector<std::vector<int32_t>> got;
    got.push_back(cycle(false));
    got.push_back(cycle(false));
    got.push_back(cycle(true));
    got.push_back(cycle(false));
    EXPECT_EQ(got, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Channels, ResumeTest,
                         ::testing::Values(ResumeCase{Channel::XiaoMi, {{3}, {3}, {}, {3}}},
                                           ResumeCase{Channel::DouYin, {{3}, {3}, {}, {3}}},
                                           ResumeCase{Channel::Oppo, {{}, {11}, {}, {11}}},
                                           ResumeCase{Channel::Vivo, {{}, {11}, {}, {11}}},
                                           ResumeCase{Channel::C233, {{}, {}, {}, {}}},
                                           ResumeCase{Channel::None, {{}, {}, {}, {}}}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ from one another, so each channel gets a plain word.
                             switch (info.param.channel) {
                                 case Channel::XiaoMi:
                                     return "XiaoMi";
                                 case Channel::Oppo:
                                     return "Oppo";
                                 case Channel::Vivo:
                                     return "Vivo";
                                 case Channel::DouYin:
                                     return "DouYin";
                                 case Channel::C233:
                                     return "Ch233";
                                 case Channel::None:
                                     return "None";
                             }
                             return "unknown";
                         });

TEST_F(SDKManagerTest, RewardedVideoFollowsTheContract) {
    EventRecorder events({ClientEventType::ReturnGame, ClientEventType::PauseGame});
    std::vector<std::string> codes;
    NimboSDKInterface::Instance().OnRewardVideo = [&](const std::string& c) { codes.push_back(c); };
    facade->ShowReward();
    EXPECT_EQ(events.seen, (std::vector<ClientEventType>{ClientEventType::ReturnGame,
                                                         ClientEventType::PauseGame}));
    // The pause is announced and the request sent within the call; the answer comes only once the
    // simulated video has run.
    EXPECT_EQ(Requests(), (std::vector<Request>{{5, ""}}));
    EXPECT_TRUE(codes.empty());
    // The extra 0.1 s is two steps of 0.05 s, enough to carry the engine past the end of the
    // video.
    engine.Advance(sim->videoSeconds + 0.1, 0.05f);
    EXPECT_EQ(codes, std::vector<std::string>{"1"});

    sim->videoWatched = false;
    facade->ShowReward();
    engine.Advance(sim->videoSeconds + 0.1, 0.05f);
    // codes is not cleared in between, so this also shows that the first video was answered just
    // once.
    EXPECT_EQ(codes, (std::vector<std::string>{"1", "0"}));
}

TEST_F(SDKManagerTest, RewardedVideoWithoutNetworkOnlyToldWhy) {
    EventRecorder events(AllClientEvents());
    auto* toast = GameObject::Create("Toast")->AddComponent<ToastMgr>();
    toast->panel = GameObject::Create("ToastPanel");
    toast->toastText = toast->panel->AddComponent<Text>();
    // Hidden at the start, so that finding it active later proves the toast was shown.
    toast->panel->SetActive(false);
    bool called = false;
    NimboSDKInterface::Instance().OnRewardVideo = [&](const std::string&) { called = true; };
    Network::OverrideReachability(NetworkReachability::NotReachable);
    facade->ShowReward();
    engine.Advance(3.0f, 0.05f);
    EXPECT_TRUE(events.seen.empty());
    EXPECT_TRUE(Requests().empty());
    // Reachability is decided first: without a network the channel is not even asked for a video.
    EXPECT_TRUE(sim->FlagQueries().empty());
    EXPECT_FALSE(called);
    EXPECT_TRUE(toast->panel->activeSelf()) << "a tap that does nothing says why";
    EXPECT_EQ(toast->toastText->text(), SDKManager::kNoNetworkToast);
}

TEST_F(SDKManagerTest, NoVideoShowsTheToast) {
    EventRecorder events(AllClientEvents());
    auto* toast = GameObject::Create("Toast")->AddComponent<ToastMgr>();
    GameObject* panel = GameObject::Create("ToastPanel");
    toast->panel = panel;
    toast->toastText = panel->AddComponent<Text>();
    panel->SetActive(false);
    sim->SetVideoAvailable(false);
    facade->ShowReward();
    engine.RunFrame(0.02f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(toast->toastText->text(), "暂时没有广告!");
    // No PauseGame may be raised here, since no video would follow to bring an answer.
    EXPECT_TRUE(events.seen.empty());
    EXPECT_TRUE(Requests().empty());
}

TEST_F(SDKManagerTest, RewardVideoCallBackReportsWatched) {
    facade->RewardVideoCallBack();  // nothing stored: nothing happens
    std::vector<std::string> codes;
    NimboSDKInterface::Instance().OnRewardVideo = [&](const std::string& c) { codes.push_back(c); };
    // Reports "1" straight to the stored callback; no video is requested over the bridge.
    facade->RewardVideoCallBack();
    EXPECT_EQ(codes, std::vector<std::string>{"1"});
    EXPECT_TRUE(Requests().empty());
}

TEST_F(SDKManagerTest, LoginOnlyOnce) {
    facade->Login();
    EXPECT_EQ(Requests(), (std::vector<Request>{{1, ""}}));
    // Set by hand to stand for a finished login. The facade checks this flag and then logs instead
    // of sending a second request.
    NimboSDKCallback::InitCallback()->IsLogin = true;
    facade->Login();
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "玩家已经登录"));
}

TEST_F(SDKManagerTest, ForwardedRequests) {
    facade->Exit();
    facade->UmCustomeEvent("WinUI_Show");
    facade->QueryGameDate("u");
    EXPECT_EQ(Requests(), (std::vector<Request>{{8, ""}, {20, "WinUI_Show"}, {12, "u"}}));
    EXPECT_EQ(facade->GetTime(), 0);
    facade->Init();
    EXPECT_EQ(facade->GetTime(), 0);
}

// The tick takes one second off before it raises the event, so 65 is first announced as "01:04".
// The countdown ends at zero: 65 events in all, the last "00:00", though time runs on.
TEST_F(SDKManagerTest, AdCountdownTicksEverySecond) {
    EventRecorder events({ClientEventType::SetTimer});
    KaleoTool::ADTime = 65;
    engine.Advance(0.95f, 0.05f);
    EXPECT_TRUE(events.seen.empty());
    engine.Advance(0.1f, 0.05f);
    ASSERT_EQ(events.params.size(), 1u);
    EXPECT_EQ(std::get<std::string>(events.params[0].at(0)), "01:04");
    EXPECT_EQ(KaleoTool::ADTime, 64);
    // With steps of 0.05 s a tick takes at most about 1.05 s, so the 64 left need some 67 s and 70
    // s is enough.
    engine.Advance(70.0f, 0.05f);
    EXPECT_EQ(KaleoTool::ADTime, 0);
    EXPECT_EQ(std::get<std::string>(events.params.back().at(0)), "00:00");
    EXPECT_EQ(events.params.size(), 65u);
}

TEST_F(SDKManagerTest, AdCountdownDropsTheFractionOfEachTick) {
    EventRecorder events({ClientEventType::SetTimer});
    KaleoTool::ADTime = 10;
    // If the 0.2 s left over at the first tick were carried on, three more frames would make 1.1 s
    // and the seventh frame would tick. As the count restarts from zero, it takes the eighth.
    engine.RunFrames(7, 0.3f);  // 0.3 s frames: a tick at 1.2 s, the next only at 2.4 s
    EXPECT_EQ(events.seen.size(), 1u);
    engine.RunFrame(0.3f);
    EXPECT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(std::get<std::string>(events.params.back().at(0)), "00:08");
}

TEST_F(SdkFixture, BackAndHomeKeysExitOnAndroidOnly) {
    UseSimulatedSdk();
    for (bool android : {true, false}) {
        ChannelRules rules = ChannelRules::For(Channel::XiaoMi);
        // The platform comes from the rules and not from the host, so both cases run on the
        // desktop.
        rules.android = android;
        FreshFacade(engine, rules);
        engine.RunFrame(0.02f);
        sim->ClearRecord();
        InputState& input = Input::State();
        // Each key is held for one frame and then released, which must give one exit request per
        // press.
        input.OnKey(KeyCode::Escape, true);
        engine.RunFrame(0.02f);
        input.OnKey(KeyCode::Escape, false);
        input.OnKey(KeyCode::Home, true);
        engine.RunFrame(0.02f);
        input.OnKey(KeyCode::Home, false);
        // Further frames show that no request is repeated once the keys are up.
        engine.RunFrames(3);
        const std::vector<int32_t> exits =
            android ? std::vector<int32_t>{8, 8} : std::vector<int32_t>{};
        EXPECT_EQ(sim->RequestTypes(), exits) << android;
    }
}

TEST_F(SDKManagerTest, DestroyingTheFacadeEndsTheApplication) {
    EXPECT_EQ(facade->gameObject().scene(), &engine.persistentScene());
    EXPECT_FALSE(engine.quitRequested());
    Destroy(&facade->gameObject());
    // Destroy only marks the object; the facade goes, and asks the application to quit, while this
    // frame runs.
    engine.RunFrame(0.02f);
    EXPECT_TRUE(engine.quitRequested());
    // Asked through HasInstance(), as Instance() would make a new facade.
    EXPECT_FALSE(SDKManager::HasInstance());
}

TEST_F(SdkFixture, LateFacadeStillWaitsForItsInterstitial) {
    UseSimulatedSdk();
    // The engine is already 100 s old when the facade is made. A delay compared with the total
    // running time would count as over at once; it has to start at the request.
    engine.Advance(100.0f, 0.5f);
    sim->ClearRecord();
    SDKManager::Instance().ShowInters();
    engine.Advance(0.5f, 0.05f);
    EXPECT_TRUE(sim->Requests().empty());
    engine.Advance(0.4f, 0.05f);
    EXPECT_EQ(sim->RequestTypes(), std::vector<int32_t>{3});
}

}  // namespace
}  // namespace crowdrun
