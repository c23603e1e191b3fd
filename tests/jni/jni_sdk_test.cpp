/*
 * Follows requests from the game's SDK classes into Java and the answers back to the game's
 * handlers. A request is recorded at once as a code and a text joined by a bar, such as "4|0".
 * Answers start on a Java thread, wait in the engine's message queue, and reach the handlers when
 * a frame runs on the main thread. Tests therefore check requests straight after a call, but call
 * Deliver() before they look at answers.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "sdk/first_in.h"
#include "sdk/nimbo_sdk_callback.h"
#include "sdk/sdk_interface_android.h"
#include "sdk/sdk_manager.h"
#include "tests/jni/jvm_fixture.h"
#include "tests/sdk/sdk_fixture.h"

namespace crowdrun {
namespace {

// The game's SDK path, SDKInterfaceAndroid over the JNI bridge, against the Java side's own
// ChannelBridge and the host channel SDK in a real JVM.
class JniSdkTest : public SdkFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(jvm.ok()) << jvm.error();
        InstallSdk(SdkChoice::Bridge);
        // Makes sure that the bridge-backed interface is the one under test, since the calls below
        // go through the common base.
        ASSERT_TRUE(dynamic_cast<SDKInterfaceAndroid*>(&NimboSDKInterface::Instance()));
        NimboSDKCallback::InitCallback();
    }
    // The SDK's answers so far, delivered: they come from its own Java thread into the queue.
    void Deliver() {
        // The wait comes first: frames run before the Java side is idle could drain the queue too
        // early and miss an answer.
        ASSERT_TRUE(jvm.AwaitIdle());
        engine.RunFrames(2);
    }

    JvmSide jvm;
};

TEST_F(JniSdkTest, AFirstStartSendsLoginAndSplashThenTheBannerFiveSecondsLater) {
    SceneManager::SetBuildList({
        {"Start", "",
         [](Scene&, std::string&) {
             GameObject::Create("StartUp")->AddComponent<FirstIn>();
             return true;
         }},
        {"1MainMenu", "",
         [](Scene&, std::string&) { return GameObject::Create("MenuRoot") != nullptr; }},
    });
    ASSERT_TRUE(engine.LoadSceneNow(0));
    // Both requests are out before any frame has run, so they are sent during the scene load
    // itself.
    EXPECT_EQ(jvm.Requests(), (std::vector<std::string>{"1|", "11|"}));

    Deliver();  // start-up notice and login answer, from the SDK's thread
    EXPECT_TRUE(log.Contains(LogLevel::Info, "初始化成功，登录游戏"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "登录成功,进入游戏..."));
    EXPECT_TRUE(NimboSDKCallback::InitCallback()->IsLogin);

    // 4.7 seconds must send nothing new. The next 0.3, with the two frames from Deliver(), bring
    // the total just past five.
    engine.Advance(4.7f, 0.05f);
    EXPECT_EQ(jvm.Requests().size(), 2u);
    engine.Advance(0.3f, 0.05f);
    EXPECT_EQ(jvm.Requests(), (std::vector<std::string>{"1|", "11|", "14|", "16|", "4|0"}));
    // The banner goes out without first asking the SDK whether an ad is ready, unlike the rewarded
    // video in the next test.
    EXPECT_TRUE(jvm.FlagQueries().empty());
}

TEST_F(JniSdkTest, ARewardedVideoPaysOnceOnTheWatchedAnswer) {
    // Clears the start-up messages first, so that what arrives later belongs to this test.
    Deliver();
    int paid = 0;
    std::vector<std::string> codes;
    std::thread::id paidOn;
    NimboSDKInterface::Instance().OnRewardVideo = [&](const std::string& code) {
        codes.push_back(code);
        paidOn = std::this_thread::get_id();
        if (code == "1") ++paid;
    };
    SDKManager::Instance().ShowReward();
    EXPECT_EQ(jvm.FlagQueries(), (std::vector<std::string>{"getVideoFlag"}));
    EXPECT_EQ(jvm.Requests(), (std::vector<std::string>{"5|"}));
    EXPECT_EQ(paid, 0) << "the answer comes later, between frames";

    Deliver();
    // The extra frames give a second payment time to appear if the answer were handled twice.
    engine.RunFrames(30);
    EXPECT_EQ(codes, (std::vector<std::string>{"1"}));
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(paidOn, std::this_thread::get_id());
}

TEST_F(JniSdkTest, SaveDataGoesOutJoinedAndComesBack) {
    Deliver();
    std::vector<std::pair<int, std::string>> got;
    NimboSDKInterface::Instance().OnGetGameArchive = [&](int type, const std::string& msg) {
        got.emplace_back(type, msg);
    };
    NimboSDKInterface::Instance().setGameArchive("beta", "a_b");
    NimboSDKInterface::Instance().getGameArchive("beta");
    // Key and data are joined with an underscore. The data holds one too, and its return as "a_b"
    // shows that only the first underscore separates them.
    EXPECT_EQ(jvm.Requests(), (std::vector<std::string>{"25|beta_a_b", "26|beta"}));
    Deliver();
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{12, "a_b"}}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "msg::::::::::存档a_b"));

    // The Java side's JSON carries any text the game's reader takes back unchanged.
    const std::string odd = "引号\"q\" back\\slash\nline\ttab\x01 🎉";
    // Quotes, backslashes and control characters all have to be escaped in JSON, so this text
    // breaks if either the writer or the reader treats one of them differently.
    NimboSDKInterface::Instance().setGameArchive("v2", odd);
    NimboSDKInterface::Instance().getGameArchive("v2");
    Deliver();
    // Fatal, because the next line reads the second entry.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (std::pair<int, std::string>{12, odd}));
}

TEST_F(JniSdkTest, AJavaExceptionIsLoggedClearedAndTheFlagReadsFalse) {
    // From here on, the named Java method throws with the given text until clearFailures is
    // called.
    jvm.activity().Call("failCalls", {std::string("getVideoFlag"), std::string("no ads today")});
    jvm.activity().Call("failCalls",
                        {std::string("ReciveMessageFromKaleo"), std::string("sdk down")});
    NimboSDKInterface& sdk = NimboSDKInterface::Instance();
    EXPECT_FALSE(sdk.getVideoFlag());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "java.lang.IllegalStateException: no ads today"));
    sdk.Login();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "java.lang.IllegalStateException: sdk down"));

    jvm.activity().Call("clearFailures");
    // The flag now reads true, so the false above came from the exception and not from the SDK's
    // own answer.
    EXPECT_TRUE(sdk.getVideoFlag());
    sdk.ShowBanner("0");
    // Only the banner is listed: the failed login left no request behind, and no pending exception
    // blocked this call.
    EXPECT_EQ(jvm.Requests(), (std::vector<std::string>{"4|0"}));
}

TEST_F(JniSdkTest, AMissingMethodOrActivityLosesTheRequestOnly) {
    jvm.Hook("installBareActivity");
    // A new interface is installed after each change of activity, so that it works with the one
    // now in place. The test also fetches Instance() again rather than keep a reference to the
    // replaced object.
    NimboSDKInterface::InstallForTesting(std::make_unique<SDKInterfaceAndroid>());
    NimboSDKInterface& bare = NimboSDKInterface::Instance();
    EXPECT_FALSE(bare.getVideoFlag());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "getVideoFlag"));
    bare.ShowReward();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ReciveMessageFromKaleo"));

    jvm.Hook("removeActivity");
    log.Clear();
    NimboSDKInterface::InstallForTesting(std::make_unique<SDKInterfaceAndroid>());
    EXPECT_FALSE(NimboSDKInterface::Instance().getIntersFlag());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "currentActivity is null"));
    EXPECT_TRUE(jvm.Requests().empty());
}

TEST_F(JniSdkTest, MessagesFromJavaThreadsAreQueuedForTheMainThread) {
    // Empties the queue, so the pending count below is exactly the one message sent here.
    Deliver();
    std::vector<std::string> codes;
    std::thread::id ranOn;
    NimboSDKInterface::Instance().OnRewardVideo = [&](const std::string& code) {
        codes.push_back(code);
        ranOn = std::this_thread::get_id();
    };
    jvm.Hook("sendFromJavaThread", {std::string(R"({"type":"7","msg":"1"})")});
    EXPECT_TRUE(codes.empty()) << "nothing runs on the Java thread";
    EXPECT_EQ(engine.externalMessages().PendingCount(), 1u);
    // A single frame is enough to drain the queue, and the handler then runs on the thread that
    // runs the frame.
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(codes, (std::vector<std::string>{"1"}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // A null text is dropped with an error; the game goes on.
    jvm.Hook("sendNullText");
    // The null is refused before it reaches the queue, so the count stays at 0 and no handler runs
    // in the frames that follow.
    EXPECT_EQ(engine.externalMessages().PendingCount(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "null text"));
    engine.RunFrames(3);
    EXPECT_EQ(codes.size(), 1u);
}

}  // namespace
}  // namespace crowdrun
