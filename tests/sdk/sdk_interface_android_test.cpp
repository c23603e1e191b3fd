/*
 * Checks what the Android implementation of the SDK interface sends over the bridge and how it
 * answers when the bridge fails. Requests share one activity method that takes a type number and a
 * text, while flag questions call a method of their own and return its answer. The simulated
 * channel SDK stands on the other side and keeps requests and flag queries in two separate
 * records, which the tests compare. Failures end up in the log and do not reach the caller.
 */
#include "sdk/sdk_interface_android.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/sdk/sdk_fixture.h"

namespace crowdrun {
namespace {

class SDKInterfaceAndroidTest : public SdkFixture {
protected:
    // Installing comes first, since it creates the record; clearing it then lets each test start
    // from nothing sent.
    SDKInterfaceAndroidTest() {
        UseSimulatedSdk();
        sim->ClearRecord();
    }
    // Looks the instance up on each call, so it follows a replaced interface. The cast to a
    // reference throws std::bad_cast if another implementation is installed, which fails the test
    // instead of running it on the wrong class.
    SDKInterfaceAndroid& sdk() {
        return dynamic_cast<SDKInterfaceAndroid&>(NimboSDKInterface::Instance());
    }
};

TEST_F(SDKInterfaceAndroidTest, EveryRequestSendsItsTypeAndText) {
    // The call takes the base interface, so the table exercises the methods as game code reaches
    // them.
    struct Case {
        const char* name;
        std::function<void(NimboSDKInterface&)> call;
        Request sent;
    };
    // Requests without an argument send an empty text. Numbers are sent as decimal text, and -5
    // passes through unchanged. setGameArchive joins its two arguments with an underscore: "beta"
    // and "a_b" become "beta_a_b", with no escaping of the underscore already in the data.
    const Case cases[] = {
        {"Login", [](auto& s) { s.Login(); }, {1, ""}},
        {"ShowBanner", [](auto& s) { s.ShowBanner("0"); }, {4, "0"}},
        {"HideBanner", [](auto& s) { s.HideBanner(); }, {14, ""}},
        {"ShowSplash", [](auto& s) { s.ShowSplash(); }, {11, ""}},
        {"ShowInters", [](auto& s) { s.ShowInters(); }, {3, ""}},
        {"ShowReward", [](auto& s) { s.ShowReward(); }, {5, ""}},
        {"Exit", [](auto& s) { s.Exit(); }, {8, ""}},
        {"queryGameData",
         [](auto& s) { s.queryGameData("https://q/?a=1"); },
         {12, "https://q/?a=1"}},
        {"Openforum", [](auto& s) { s.Openforum(); }, {13, ""}},
        {"showBigNative", [](auto& s) { s.showBigNative(); }, {19, ""}},
        {"hideBigNative", [](auto& s) { s.hideBigNative(); }, {16, ""}},
        {"checkBigNative", [](auto& s) { s.checkBigNative(); }, {17, ""}},
        {"OpenMoreGame", [](auto& s) { s.OpenMoreGame(); }, {18, ""}},
        {"UmCustomEvent", [](auto& s) { s.UmCustomEvent("MainUI_show"); }, {20, "MainUI_show"}},
        {"showNativeInters", [](auto& s) { s.showNativeInters(); }, {27, ""}},
        {"switchAccount", [](auto& s) { s.switchAccount(); }, {22, ""}},
        {"setVibrator 30", [](auto& s) { s.setVibrator(30); }, {28, "30"}},
        {"setVibrator -5", [](auto& s) { s.setVibrator(-5); }, {28, "-5"}},
        {"UmRegisterEvent", [](auto& s) { s.UmRegisterEvent("reg"); }, {24, "reg"}},
        {"UmCustomEvents", [](auto& s) { s.UmCustomEvents("{\"k\":1}"); }, {21, "{\"k\":1}"}},
        {"setGameArchive", [](auto& s) { s.setGameArchive("beta", "a_b"); }, {25, "beta_a_b"}},
        {"getGameArchive", [](auto& s) { s.getGameArchive("beta"); }, {26, "beta"}},
        {"ShowBanner Chinese", [](auto& s) { s.ShowBanner("横幅"); }, {4, "横幅"}},
    };
    for (const Case& c : cases) {
        sim->ClearRecord();
        c.call(sdk());
        EXPECT_EQ(Requests(), std::vector<Request>{c.sent}) << c.name;
        // A request does not ask for a flag first; whether an ad is available is left to the
        // caller.
        EXPECT_TRUE(sim->FlagQueries().empty()) << c.name;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(SDKInterfaceAndroidTest, MessagesAreAnIntAndAStringOnTheActivity) {
    sdk().Login();
    auto calls = sim->bridge().CallsTo(SDKInterfaceAndroid::kMessageMethod);
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, kActivityClass);
    // The id ties the call to the current activity object, not just to its class.
    EXPECT_EQ(calls[0].targetId, sim->bridge().activity().id());
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(BridgeTypeOf(calls[0].args[0]), BridgeType::Int);
    EXPECT_EQ(BridgeTypeOf(calls[0].args[1]), BridgeType::String);
}

TEST_F(SDKInterfaceAndroidTest, FlagsAreTheActivitysAnswersAndSendNoMessage) {
    sim->SetVideoAvailable(false);
    sim->SetIntersAvailable(true);
    sim->SetBigNativeAvailable(false);
    sim->SetNativeIntersAvailable(true);
    sim->SetSupportExit(false);
    EXPECT_FALSE(sdk().getVideoFlag());
    EXPECT_TRUE(sdk().getIntersFlag());
    EXPECT_FALSE(sdk().getBigNativeFlag());
    EXPECT_TRUE(sdk().getNativeIntersFlag());
    EXPECT_FALSE(sdk().isSupportExit());
    // Asked again after the answer has changed: the new value comes back and the query is recorded
    // a second time, so the flag is not cached.
    sim->SetVideoAvailable(true);
    EXPECT_TRUE(sdk().getVideoFlag());
    EXPECT_EQ(sim->FlagQueries(),
              (std::vector<std::string>{"getVideoFlag", "getIntersFlag", "getBigNativeFlag",
                                        "getNativeIntersFlag", "isSupportExit", "getVideoFlag"}));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(SDKInterfaceAndroidTest, MissingFlagMethodLogsAndReadsFalse) {
    // With the method gone the call itself fails; the error names the method and the flag falls
    // back to false.
    sim->bridge().RemoveActivityMethod("getVideoFlag");
    EXPECT_FALSE(sdk().getVideoFlag());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "getVideoFlag"));
}

TEST_F(SDKInterfaceAndroidTest, BridgeFailuresAreLoggedAndSwallowed) {
    sim->bridge().RemoveActivityMethod(SDKInterfaceAndroid::kMessageMethod);
    sdk().Login();
    sdk().ShowReward();
    sdk().setGameArchive("v", "d");
    // One error for each of the three requests, so a failure does not stop later calls from being
    // tried.
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(Requests().empty());

    // A Java exception thrown by the method is swallowed the same way.
    log.Clear();
    // The method was removed above and has to exist again, or the call would fail for being absent
    // and not for the exception.
    sim->bridge().DefineActivityMethod(SDKInterfaceAndroid::kMessageMethod,
                                       {BridgeType::Int, BridgeType::String});
    sim->bridge().FailCalls(SDKInterfaceAndroid::kMessageMethod, "java.lang.IllegalStateException");
    sdk().ShowInters();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "IllegalStateException"));
    sim->bridge().FailCalls("getIntersFlag", "boom");
    EXPECT_FALSE(sdk().getIntersFlag());
    // One from the request and one from the flag, counted since the log was cleared.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(SDKInterfaceAndroidTest, InstanceIsMadeOnceAndCallbacksAreReplacedByAssignment) {
    NimboSDKInterface& first = NimboSDKInterface::Instance();
    EXPECT_EQ(&NimboSDKInterface::Instance(), &first);
    std::vector<std::string> got;
    first.OnRewardVideo = [&](const std::string& c) { got.push_back("first " + c); };
    // Each field holds one callable, so this assignment drops the first and only "second 1" is
    // recorded.
    first.OnRewardVideo = [&](const std::string& c) { got.push_back("second " + c); };
    first.OnRewardVideo("1");
    EXPECT_EQ(got, std::vector<std::string>{"second 1"});
}

// Without an activity at start the interface still comes into being; it takes the activity
// as soon as there is one.
TEST_F(SdkFixture, AndroidInterfaceWaitsForAnActivity) {
    SimulatedChannelSdk& s = UseSimulatedSdk();
    // UseSimulatedSdk has already made an interface while an activity was present. Dropping it
    // makes the next Instance() build a new one, which then starts without an activity.
    NimboSDKInterface::InstallForTesting(nullptr);
    s.bridge().SetActivityPresent(false);
    s.ClearRecord();
    NimboSDKInterface& sdk = NimboSDKInterface::Instance();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no Android activity yet"));
    // This login is lost, not queued: after the activity appears the record holds a single login,
    // the one asked for then.
    sdk.Login();
    EXPECT_TRUE(s.Requests().empty());
    EXPECT_FALSE(sdk.getVideoFlag());

    // The same interface object goes on to work; it does not have to be made again.
    s.bridge().SetActivityPresent(true);
    sdk.Login();
    EXPECT_EQ(s.Requests(), (std::vector<Request>{{1, ""}}));
}

}  // namespace
}  // namespace crowdrun
