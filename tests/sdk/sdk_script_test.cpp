/*
 * Checks how scripts for the simulated channel SDK are read and how they are then played. The
 * first tests go through parsing alone: bad input must give a message naming the file and the
 * faulty place, and the scripts in the repository must be readable. The others build the simulated
 * SDK from a script, hook the interface's callbacks to one list and step the engine, so that the
 * content, order and timing of the answers can be compared. These call the interface directly,
 * without the facade and its checks.
 */
#include "sdk/sdk_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sdk/nimbo_sdk_callback.h"
#include "sdk_fixture.h"

namespace crowdrun {
namespace {

TEST(SdkScriptTest, BadScriptsNameWhatIsWrong) {
    // error holds just the beginning of the message where the rest does not matter, as for
    // malformed JSON.
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"login": {"answer": "maybe"}})",
         "t.json: login.answer: expected \"ok\", \"fail\", or \"none\", got \"maybe\""},
        {R"({"logn": {}})", "t.json: unknown request kind \"logn\""},
        {R"({"video": {"delay": -1}})", "t.json: video.delay: expected seconds from 0 to 86400"},
        {R"({"video": {"answer": 1}})", "t.json: video.answer: expected a string, got 1"},
        {R"({"inters": {"answer": "1"}})", "t.json: inters: unknown key \"answer\""},
        {R"({"messages": [{"delay": 1}]})", "t.json: messages[0]: give either \"raw\""},
        {R"({"messages": [{"raw": "x", "type": 7}]})", "t.json: messages[0]: give either"},
        {R"({"login": )", "t.json: malformed JSON"},
        {R"([])", "t.json: expected an object of request kinds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SdkScript script;
        std::string error;
        EXPECT_FALSE(ParseSdkScript(c.text, "t.json", script, error));
        // rfind with position 0 can match only at the very start, so this reads as "begins with".
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    SdkScript script;
    std::string error;
    EXPECT_FALSE(ReadSdkScript("/nonexistent/script.json", script, error));
    EXPECT_EQ(error, "/nonexistent/script.json: cannot be opened");
}

TEST(SdkScriptTest, TheShippedScriptsRead) {
    int read = 0;
    // Every entry of the folder is parsed, so anything placed there has to be a valid script.
    for (const auto& f : std::filesystem::directory_iterator(std::string(CROWDRUN_TESTS_DIR) +
                                                             "/../scripts/sdk-scripts")) {
        SCOPED_TRACE(f.path().string());
        SdkScript script;
        std::string error;
        EXPECT_TRUE(ReadSdkScript(f.path().string(), script, error)) << error;
        ++read;
    }
    // The loop would pass over an empty folder without a complaint; the lower bound catches that.
    EXPECT_GE(read, 8);
}

// The simulated channel SDK made with a script, answering through the real receiver.
class ScriptedSdkTest : public SdkFixture {
protected:
    // Makes the scripted SDK, installs it, then sets the receiver and the callbacks. No frame runs
    // in here, so even the start answer finds its callback in place. A failed ASSERT leaves only
    // this function, not the calling test.
    void Use(const char* text) {
        SdkScript script;
        std::string error;
        ASSERT_TRUE(ParseSdkScript(text, "script", script, error)) << error;
        sim = std::make_unique<SimulatedChannelSdk>(std::move(script));
        sim->logRequests = false;
        InstallSdk(SdkChoice::Simulated);
        NimboSDKCallback::InitCallback();
        NimboSDKInterface& sdk = NimboSDKInterface::Instance();
        sdk.OnInitSDKSuccessful = [this] { seen.push_back("start ok"); };
        sdk.OnInitSDKFail = [this] { seen.push_back("start fail"); };
        sdk.OnLoginSuccess = [this] { seen.push_back("login ok"); };
        sdk.OnLoginFail = [this] { seen.push_back("login fail"); };
        sdk.OnLoginOut = [this] { seen.push_back("logout"); };
        sdk.OnRewardVideo = [this](const std::string& c) { seen.push_back("video " + c); };
        sdk.OnGetGameArchive = [this](int t, const std::string& m) {
            seen.push_back("archive " + std::to_string(t) + " " + m);
        };
    }
    // One list for all callbacks, so a comparison checks the order between different kinds of
    // answer too.
    std::vector<std::string> seen;
};

TEST_F(ScriptedSdkTest, WithoutAScriptTheSdkWorks) {
    Use("{}");
    engine.RunFrame(0.02f);
    NimboSDKInterface::Instance().Login();
    NimboSDKInterface::Instance().ShowReward();
    engine.Advance(2.5f, 0.05f);
    // An empty script means success throughout: the start notice in the first frame, then the
    // login, then a watched video within 2.5 s.
    EXPECT_EQ(seen, (std::vector<std::string>{"start ok", "login ok", "video 1"}));
    EXPECT_TRUE(NimboSDKInterface::Instance().getVideoFlag());
}

TEST_F(ScriptedSdkTest, FailuresLateAnswersAndSilenceArePlayedAsWritten) {
    Use(R"({"start": {"answer": "fail"}, "login": {"answer": "fail", "delay": 0.2},
            "video": {"available": false, "answer": "0", "delay": 10},
            "inters": {"available": false}, "archive": {"answer": "v2 data"}})");
    engine.RunFrame(0.02f);
    EXPECT_EQ(seen, std::vector<std::string>{"start fail"});
    NimboSDKInterface& sdk = NimboSDKInterface::Instance();
    EXPECT_FALSE(sdk.getVideoFlag());
    EXPECT_FALSE(sdk.getIntersFlag());
    EXPECT_TRUE(sdk.getBigNativeFlag()) << "left out of the script: as without one";
    sdk.Login();
    // The script calls the video unavailable, yet the request is still answered: the flag only
    // informs, and acting on it is up to the caller.
    sdk.ShowReward();
    sdk.getGameArchive("v2");
    engine.Advance(5.0f, 0.05f);
    // Login was asked first but waits 0.2 s, so the archive, which has no delay, overtakes it. The
    // video is still silent at 5 s because its delay is 10 s.
    EXPECT_EQ(seen, (std::vector<std::string>{"start fail", "archive 12 v2 data", "login fail"}));
    // Brings the total to 10.5 s, just past the delay of the video.
    engine.Advance(5.5f, 0.05f);
    EXPECT_EQ(seen.back(), "video 0") << "the late answer comes after its delay";
}

TEST_F(ScriptedSdkTest, NoneNeverAnswersAndRawTextsAreSentAsTheyStand) {
    // The raw login text lacks its closing brace and goes out exactly like that. The messages need
    // no request: they come 1 s and 2 s after the start.
    Use(R"({"start": {"answer": "none"}, "login": {"raw": "{\"type\":\"2\""},
            "messages": [{"delay": 1, "raw": "garbage{"}, {"delay": 2, "type": 9, "msg": ""}]})");
    NimboSDKInterface::Instance().Login();
    // At 1.5 s the unreadable message has been delivered and the valid one has not, so an empty
    // list shows that bad text reaches no callback.
    engine.Advance(1.5f, 0.05f);
    EXPECT_TRUE(seen.empty()) << "no start notice, and a broken login answer is dropped";
    engine.Advance(1.0f, 0.05f);
    EXPECT_EQ(seen, std::vector<std::string>{"logout"});
    // The broken login answer must not have marked the player as logged in.
    EXPECT_FALSE(NimboSDKCallback::InitCallback()->IsLogin);
}

}  // namespace
}  // namespace crowdrun
