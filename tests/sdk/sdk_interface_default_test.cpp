/*
 * Checks what the interface does when no real channel SDK stands behind it. One table pairs calls
 * on the interface with the log line and client event expected of them, and two tests replay it,
 * with the test flag clear and then set. ShowReward stays out of the table, because its outcome
 * depends on the flag and on the stored callback. The remaining tests cover the iOS implementation
 * behind the facade and the choice of implementation, which has to be made before the interface is
 * first used.
 */
#include "sdk/sdk_interface_default.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "sdk/nimbo_sdk_callback.h"
#include "sdk/sdk_interface_android.h"
#include "sdk/sdk_interface_ios.h"
#include "sdk/sdk_manager.h"
#include "tests/sdk/sdk_fixture.h"

namespace crowdrun {
namespace {

// A call may carry its own expectation on the returned value, as the flag rows do, so the loops
// only have to compare the log and the events.
struct DefaultCase {
    const char* name;
    std::function<void(NimboSDKInterface&)> call;
    const char* logged;                     // null: nothing is logged
    std::optional<ClientEventType> raised;  // with the test flag clear
};

// Built on first use and then shared by both tests, so a row added here is checked with the flag
// clear and with it set.
const std::vector<DefaultCase>& DefaultCases() {
    using E = ClientEventType;
    static const std::vector<DefaultCase> cases = {
        {"Login", [](auto& s) { s.Login(); }, "登录", {}},
        {"ShowBanner", [](auto& s) { s.ShowBanner("0"); }, "显示Banner:0", E::OpenBanner},
        {"HideBanner", [](auto& s) { s.HideBanner(); }, "HideBanner", E::HiddenBanner},
        {"ShowSplash", [](auto& s) { s.ShowSplash(); }, "显示闪屏", {}},
        {"ShowInters", [](auto& s) { s.ShowInters(); }, "显示插屏视频", E::OpenInters},
        {"Exit", [](auto& s) { s.Exit(); }, "退出", {}},
        {"queryGameData", [](auto& s) { s.queryGameData("u"); }, "查询游戏数据：u", {}},
        {"Openforum", [](auto& s) { s.Openforum(); }, "打开论坛", {}},
        {"showBigNative", [](auto& s) { s.showBigNative(); }, "显示原生大图 showBigNative",
         E::OpenBigNative},
        {"hideBigNative", [](auto& s) { s.hideBigNative(); }, "关闭原生大图", E::HidenBigNative},
        {"checkBigNative", [](auto& s) { s.checkBigNative(); }, "checkBigNative", {}},
        {"OpenMoreGame", [](auto& s) { s.OpenMoreGame(); }, "打开更多游戏", {}},
        {"UmCustomEvent", [](auto& s) { s.UmCustomEvent("e"); }, "打点事件名：e", {}},
        {"getNativeIntersFlag",
         [](auto& s) { EXPECT_TRUE(s.getNativeIntersFlag()); },
         "判断是否有原生插屏",
         {}},
        {"showNativeInters",
         [](auto& s) { s.showNativeInters(); },
         "显示原生大图 showNativeInters",
         {}},
        {"switchAccount", [](auto& s) { s.switchAccount(); }, "切换账号", {}},
        {"setVibrator", [](auto& s) { s.setVibrator(-5); }, "震动：-5", {}},
        {"UmRegisterEvent", [](auto& s) { s.UmRegisterEvent("r"); }, "注册事件：r", {}},
        {"UmCustomEvents", [](auto& s) { s.UmCustomEvents("d"); }, "打点事件：d", {}},
        {"setGameArchive", [](auto& s) { s.setGameArchive("3", "x"); }, "设置游戏数据：3  x", {}},
        {"getGameArchive", [](auto& s) { s.getGameArchive("3"); }, "获取游戏存档：3", {}},
        {"flags",
         [](auto& s) {
             EXPECT_TRUE(s.getBigNativeFlag() && s.getIntersFlag() && s.getVideoFlag() &&
                         s.isSupportExit());
         },
         nullptr,
         {}},
    };
    return cases;
}

class SDKInterfaceDefaultTest : public SdkFixture {
protected:
    // Listens to the whole set of client events, not just the expected ones, so that a stray event
    // fails a row too.
    EventRecorder events{AllClientEvents()};
};

TEST_F(SDKInterfaceDefaultTest, TestFlagClearLogsAndOpensThePlaceholders) {
    SDKInterfaceDefault sdk(false);
    for (const DefaultCase& c : DefaultCases()) {
        // Lines and events of the previous row have to go first, since the checks below compare
        // exact contents.
        log.Clear();
        events.seen.clear();
        c.call(sdk);
        auto lines = log.Lines();
        if (c.logged) {
            // Fatal because lines[0] is read next; a wrong count therefore ends the test, and the
            // rows after it are not run.
            ASSERT_EQ(lines.size(), 1u) << c.name;
            EXPECT_EQ(lines[0].level, LogLevel::Info) << c.name;
            EXPECT_EQ(lines[0].text, c.logged) << c.name;
        } else {
            EXPECT_TRUE(lines.empty()) << c.name;
        }
        if (c.raised) {
            EXPECT_EQ(events.seen, std::vector<ClientEventType>{*c.raised}) << c.name;
            // Only seen is cleared between rows, so params keeps growing and back() is the entry
            // of the latest event.
            EXPECT_TRUE(events.params.back().empty()) << c.name;
        } else {
            EXPECT_TRUE(events.seen.empty()) << c.name;
        }
    }
}

TEST_F(SDKInterfaceDefaultTest, TestFlagSetOnlyLogsAndGrantsVideosAtOnce) {
    SDKInterfaceDefault sdk(true);
    for (const DefaultCase& c : DefaultCases()) {
        log.Clear();
        c.call(sdk);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        }
    }
    // The loop never clears the events, so this one check covers the whole table.
    EXPECT_TRUE(events.seen.empty());

    std::vector<std::string> codes;
    sdk.OnRewardVideo = [&](const std::string& code) { codes.push_back(code); };
    sdk.ShowReward();
    // No engine frame runs in this test: the answer "1" has to arrive inside the ShowReward call
    // itself.
    EXPECT_EQ(codes, std::vector<std::string>{"1"});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "显示激励视频"));

    sdk.OnRewardVideo = nullptr;
    sdk.ShowReward();  // nothing stored: only the log line
    EXPECT_EQ(codes.size(), 1u);
}

TEST_F(SDKInterfaceDefaultTest, RewardedVideoOnThePlaceholderPathOpensItsPanel) {
    SDKInterfaceDefault sdk(false);
    bool called = false;
    sdk.OnRewardVideo = [&](const std::string&) { called = true; };
    sdk.ShowReward();
    EXPECT_EQ(events.seen, std::vector<ClientEventType>{ClientEventType::OpenRewardVideo});
    EXPECT_FALSE(called) << "the placeholder panel reports the result when it closes";
}

TEST_F(SDKInterfaceDefaultTest, IosPassesTheVideoCheckButNeverAnswers) {
    // Installed before the callback is set, so that the callback lands on the iOS object, which
    // the facade then calls.
    NimboSDKInterface::InstallForTesting(std::make_unique<SDKInterfaceIOS>());
    bool called = false;
    NimboSDKInterface::Instance().OnRewardVideo = [&](const std::string&) { called = true; };
    SDKManager::Instance().ShowReward();
    // The pair is raised although no answer will follow; it shows that the request got past the
    // video check.
    EXPECT_EQ(events.seen, (std::vector<ClientEventType>{ClientEventType::ReturnGame,
                                                         ClientEventType::PauseGame}));
    SDKManager::Instance().ShowBigNative();  // the large-native flag is false
    // Leaves time for a late answer or a delayed event; the count of two proves that neither came.
    engine.RunFrames(3);
    EXPECT_FALSE(called);
    EXPECT_EQ(events.seen.size(), 2u);
}

// The desktop gets the placeholder implementation, test build or not, unless the simulated
// channel SDK was chosen.
TEST_F(SdkFixture, TheDesktopChoosesItsImplementation) {
    ASSERT_FALSE(Version::IsAndroid());
    EXPECT_NE(dynamic_cast<SDKInterfaceDefault*>(&NimboSDKInterface::Instance()), nullptr);
    EXPECT_FALSE(AndroidSidePresent());

    // Drops the interface used above. Without this the choice below would come too late, as the
    // end of the test shows.
    ResetSdkForTesting();
    InstallSdk(SdkChoice::Simulated);
    ASSERT_NE(InstalledSimulatedSdk(), nullptr);
    InstalledSimulatedSdk()->logRequests = false;
    EXPECT_TRUE(AndroidSidePresent());
    EXPECT_NE(dynamic_cast<SDKInterfaceAndroid*>(&NimboSDKInterface::Instance()), nullptr);

    // Too late once the interface exists: it is never replaced.
    InstallSdk(SdkChoice::Default);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "InstallSdk"));
    EXPECT_NE(dynamic_cast<SDKInterfaceAndroid*>(&NimboSDKInterface::Instance()), nullptr);
}

}  // namespace
}  // namespace crowdrun
