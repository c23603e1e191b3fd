/*
 * Feeds JSON texts to the receiver of SDK messages and checks which callback runs, what is logged
 * and when the login flag changes. Most tests go through Deliver, which calls the receiver
 * directly and returns what the callbacks wrote; the last one takes the engine's message queue
 * instead. The callbacks are fields of the current SDK interface, so a test has to fill them,
 * mostly with StoreAll, before a message can have an effect beyond the log.
 */
#include "sdk/nimbo_sdk_callback.h"

#include <gtest/gtest.h>

#include "platform/time/dispatcher.h"
#include "sdk/sdk_interface_default.h"
#include "tests/sdk/sdk_fixture.h"

namespace crowdrun {
namespace {

// Every callback field writes what it was called with.
class NimboSDKCallbackTest : public SdkFixture {
protected:
    // Puts a new interface in place for each test, so the callback fields start out empty and the
    // tests for unfilled fields can rely on that.
    NimboSDKCallbackTest() {
        NimboSDKInterface::InstallForTesting(std::make_unique<SDKInterfaceDefault>(false));
        receiver = NimboSDKCallback::InitCallback();
    }
    void StoreAll() {
        auto& sdk = NimboSDKInterface::Instance();
        sdk.OnRewardVideo = [this](const std::string& c) { calls.push_back("reward " + c); };
        sdk.OnInitSDKSuccessful = [this] { calls.push_back("init ok"); };
        sdk.OnInitSDKFail = [this] { calls.push_back("init fail"); };
        sdk.OnLoginSuccess = [this] { calls.push_back("login ok"); };
        sdk.OnLoginFail = [this] { calls.push_back("login fail"); };
        sdk.OnLoginOut = [this] { calls.push_back("logout"); };
        sdk.OnSwitchAccount = [this] { calls.push_back("switch"); };
        sdk.OnResourceResult = [this](const std::string& m) { calls.push_back("resource " + m); };
        sdk.OnGetGameArchive = [this](int t, const std::string& m) {
            calls.push_back("archive " + std::to_string(t) + " " + m);
        };
    }
    // Clears first and calls the receiver synchronously, so the result holds the callbacks of this
    // one text and nothing from earlier deliveries.
    std::vector<std::string> Deliver(const std::string& text) {
        calls.clear();
        receiver->recieveMessageFromAndroid(text);
        return calls;
    }

    NimboSDKCallback* receiver = nullptr;
    std::vector<std::string> calls;
};

TEST_F(NimboSDKCallbackTest, EachTypeReachesItsCallback) {
    StoreAll();
    // The type may be a number or a string of digits, with a sign allowed: "+7" counts as 7. A
    // numeric msg reaches the callback as text, so 1 becomes "1". The order of the keys and extra
    // keys make no difference. Well-formed types without a callback, here 4, 11 and -3, are passed
    // over without a warning, unlike the malformed texts in the next test.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"({"type":"7","msg":"1"})", {"reward 1"}},
        {R"({"type":7,"msg":"1"})", {"reward 1"}},
        {R"({"type":"7","msg":"0"})", {"reward 0"}},
        {R"({"msg":"x","type":"8","extra":[1,2]})", {"resource x"}},
        {R"({"type":"0","msg":""})", {"init ok"}},
        {R"({"type":"1","msg":""})", {"init fail"}},
        {R"({"type":"2","msg":""})", {"login ok"}},
        {R"({"type":"3","msg":""})", {"login fail"}},
        {R"({"type":"9","msg":""})", {"logout"}},
        {R"({"type":"10","msg":""})", {"switch"}},
        {R"({"type":"12","msg":"abc"})", {"archive 12 abc"}},
        {R"({"type":"+7","msg":"1"})", {"reward 1"}},
        {R"({"type":"7","msg":1})", {"reward 1"}},
        {R"({"type":"7","msg":"存档"})", {"reward 存档"}},
        {R"({"type":"4","msg":""})", {}},
        {R"({"type":"11","msg":""})", {}},
        {R"({"type":"-3","msg":""})", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Deliver(text), expected) << text;
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(NimboSDKCallbackTest, MalformedMessagesAreDroppedWhole) {
    StoreAll();
    // Both keys are needed, even for type 0, whose callback takes no text. The type has to be a
    // whole number that fits an int: 2147483648 is one more than the largest, 2147483647. "7.0"
    // and " 7" are refused too, as is a JSON string that merely contains an object. The last text
    // parses as far as its structure goes, but the byte 0xff cannot occur in UTF-8.
    const char* cases[] = {
        "",
        "not json",
        R"({"type":"7","msg":"1")",
        R"(["type","7"])",
        R"("{\"type\":\"7\",\"msg\":\"1\"}")",
        R"({"type":"0"})",
        R"({"msg":"1"})",
        R"({"type":"7","msg":null})",
        R"({"type":"seven","msg":"1"})",
        R"({"type":"7.0","msg":"1"})",
        R"({"type":7.5,"msg":"1"})",
        R"({"type":" 7","msg":"1"})",
        R"({"type":"","msg":"1"})",
        R"({"type":null,"msg":"1"})",
        R"({"type":true,"msg":"1"})",
        R"({"type":[7],"msg":"1"})",
        R"({"type":"2147483648","msg":"1"})",
        R"({"type":99999999999999999999,"msg":"1"})",
        "{\"type\":\"7\",\"msg\":\"\xff\"}",
    };
    for (const char* text : cases) {
        // Without this the count of one warning would add up over the cases.
        log.Clear();
        EXPECT_TRUE(Deliver(text).empty()) << text;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << text;
        EXPECT_TRUE(log.Contains("SDK message dropped")) << text;
    }
    EXPECT_FALSE(receiver->IsLogin);
}

TEST_F(NimboSDKCallbackTest, LogLinesOfTheNotableTypes) {
    StoreAll();
    // The lines are compared whole, so spacing counts: types 0 and 1 have spaces around the rows
    // of equals signs, types 2 and 3 have none.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type":"0","msg":""})",
         "Kaleo InitSDKSuccessful ================================= OssaSDK "
         "=============================== 调用成功"},
        {R"({"type":"1","msg":""})",
         "Kaleo InitSDKFail ================================= OssaSDK "
         "=============================== 调用失败"},
        {R"({"type":"2","msg":""})",
         "Kaleo LoginSuccess=================================OssaSDK"
         "===============================调用成功"},
        {R"({"type":"3","msg":""})",
         "Kaleo LoginFail====================================OssaSDK"
         "===============================调用失败"},
        {R"({"type":"12","msg":"abc"})", "msg::::::::::存档abc"},
    };
    for (const auto& [text, line] : cases) {
        log.Clear();
        Deliver(text);
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_EQ(lines[0].level, LogLevel::Info);
        EXPECT_EQ(lines[0].text, line);
    }
    // A reward message logs nothing of its own.
    log.Clear();
    Deliver(R"({"type":"7","msg":"1"})");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(NimboSDKCallbackTest, LoginSuccessCountsOnlyWithACallableStored) {
    // No callback is stored yet: the message is logged, but the login does not count.
    Deliver(R"({"type":"2","msg":""})");
    EXPECT_TRUE(log.Contains("Kaleo LoginSuccess"));
    EXPECT_FALSE(receiver->IsLogin);

    StoreAll();
    // Replaces the one from StoreAll to look at the flag from inside the call. Code run by this
    // callback still sees the player as not logged in; the flag turns true only after it returns.
    NimboSDKInterface::Instance().OnLoginSuccess = [this] {
        EXPECT_FALSE(receiver->IsLogin) << "set after the callable";
        calls.push_back("login ok");
    };
    EXPECT_EQ(Deliver(R"({"type":"2","msg":""})"), std::vector<std::string>{"login ok"});
    EXPECT_TRUE(receiver->IsLogin);
}

TEST_F(NimboSDKCallbackTest, UnfilledFieldsAreSkippedAndStoredOnesStay) {
    // Calling an empty std::function would throw std::bad_function_call, so the receiver has to
    // test the field first.
    EXPECT_TRUE(Deliver(R"({"type":"7","msg":"1"})").empty());
    StoreAll();
    Deliver(R"({"type":"7","msg":"1"})");
    // The second delivery in a row with the same result: a callback is not used up by being
    // called.
    EXPECT_EQ(Deliver(R"({"type":"7","msg":"1"})"), std::vector<std::string>{"reward 1"});
}

TEST_F(NimboSDKCallbackTest, CallableMayReplaceItselfWhileItRuns) {
    auto& sdk = NimboSDKInterface::Instance();
    std::string big(1000, 'x');  // captured state that dies with the first callable
    // Assigning to the field while its callable runs would destroy that callable's captures if the
    // receiver called the field in place. Here `this` and `big` are read after the assignment, so
    // the receiver must keep the running callable alive until it returns. The size 1000 in the
    // result shows the captured string was still whole, and the next message goes to the
    // replacement.
    sdk.OnRewardVideo = [this, big](const std::string& c) {
        NimboSDKInterface::Instance().OnRewardVideo = [this](const std::string& d) {
            calls.push_back("second " + d);
        };
        calls.push_back("first " + c + " " + std::to_string(big.size()));
    };
    EXPECT_EQ(Deliver(R"({"type":"7","msg":"1"})"), std::vector<std::string>{"first 1 1000"});
    EXPECT_EQ(Deliver(R"({"type":"7","msg":"0"})"), std::vector<std::string>{"second 0"});
}

TEST_F(NimboSDKCallbackTest, OneReceiverKeptAcrossSceneLoads) {
    EXPECT_EQ(NimboSDKCallback::InitCallback(), receiver);
    int named = 0;
    // Adds 0 or 1 for each object, so a second receiver under the same name would make it 2.
    engine.ForEachObject([&](GameObject& o) { named += o.name() == "BrisaReceive"; }, true);
    EXPECT_EQ(named, 1);
    // Living in the persistent scene is what keeps the receiver when another scene is loaded.
    EXPECT_EQ(receiver->gameObject().scene(), &engine.persistentScene());
}

TEST_F(NimboSDKCallbackTest, EngineDeliversQueuedTextsBetweenFrames) {
    StoreAll();
    // The target is given by object name and method name, as text. The call only queues the
    // message, so nothing has been delivered until a frame runs.
    SendMessageFromOutside("BrisaReceive", "recieveMessageFromAndroid",
                           R"({"type":"7","msg":"1"})");
    EXPECT_TRUE(calls.empty());
    engine.RunFrame(0.02f);
    EXPECT_EQ(calls, std::vector<std::string>{"reward 1"});
}

}  // namespace
}  // namespace crowdrun
