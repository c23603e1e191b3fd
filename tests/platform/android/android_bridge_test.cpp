/*
 * Checks the simulated Android bridge from both sides: calls from the game into Java, and texts
 * and callbacks coming back. SetUp declares two activity methods with their argument and return
 * types and makes the bridge current; calls through AndroidJavaObject handles are then matched
 * against such declarations, answered, and recorded with any error. UI actions and messages to the
 * game wait for engine frames, so those tests run frames before they look. Failures surface as
 * BridgeError, or in the log when no caller is left to catch them.
 */
#include "platform/android/android_bridge.h"

#include <gtest/gtest.h>

#include "platform/android/simulated_android_bridge.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// Stands in for the game's receiver of the Java side's texts.
class Receiver : public Behaviour {
    CROWDRUN_COMPONENT(Receiver)
    std::vector<std::string> texts;
    // Runs parallel to texts: entry i is the frame in which text i arrived, which lets a test
    // check delays.
    std::vector<long long> frames;
    void recieveMessageFromAndroid(const std::string& data) {
        texts.push_back(data);
        frames.push_back(Time::frameCount());
    }
    void DeclareMethods(MethodTable& t) override {
        // Messages are dispatched by this text name, so it must match the one the bridge sends or
        // nothing would be recorded.
        t.Add<&Receiver::recieveMessageFromAndroid>("recieveMessageFromAndroid");
    }
};

// Drops the values and keeps the types, so a signature can be compared on its own and an int64 is
// not mistaken for an int32.
std::vector<BridgeType> Types(const std::vector<BridgeValue>& args) {
    std::vector<BridgeType> out;
    for (const auto& a : args) out.push_back(BridgeTypeOf(a));
    return out;
}

class AndroidBridgeTest : public EngineTest {
protected:
    void SetUp() override {
        bridge.DefineActivityMethod("ReciveMessageFromKaleo",
                                    {BridgeType::Int, BridgeType::String});
        bridge.DefineActivityMethod("getVideoFlag", {}, BridgeType::Bool);
        AndroidBridge::SetCurrent(&bridge);
    }
    // The current bridge is a pointer to a fixture member, so it is cleared before that member is
    // destroyed.
    void TearDown() override { AndroidBridge::SetCurrent(nullptr); }

    // Returns a marker when nothing was thrown, so a search for the expected fragment fails
    // visibly. Other exception types pass through and fail the test.
    std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const BridgeError& e) {
            return e.what();
        }
        return "(no BridgeError)";
    }

    SimulatedAndroidBridge bridge;
};

TEST_F(AndroidBridgeTest, RecordsCallsWithTheirExactArgumentTypesInOrder) {
    AndroidJavaObject activity = AndroidBridge::Current().CurrentActivity();
    EXPECT_EQ(activity.className(), kActivityClass);
    activity.Call("ReciveMessageFromKaleo", {int32_t{5}, std::string()});
    // Plain literals must arrive as Int and String just like the explicit types above; a char
    // pointer could otherwise turn into a bool.
    activity.Call("ReciveMessageFromKaleo", {28, "-5"});

    auto calls = bridge.Calls();
    // Fetching the activity is itself recorded, as a static field read at index 0, so two calls
    // give three records.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, BridgeCall::Kind::GetStatic);
    EXPECT_EQ(calls[0].className, kPlayerClass);
    EXPECT_EQ(calls[0].member, kCurrentActivityField);
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(calls[i].kind, BridgeCall::Kind::Call);
        EXPECT_EQ(calls[i].member, "ReciveMessageFromKaleo");
        EXPECT_EQ(calls[i].targetId, activity.id());
        EXPECT_EQ(Types(calls[i].args),
                  (std::vector<BridgeType>{BridgeType::Int, BridgeType::String}));
        EXPECT_TRUE(calls[i].ok());
    }
    EXPECT_EQ(std::get<int32_t>(calls[1].args[0]), 5);
    EXPECT_EQ(std::get<std::string>(calls[1].args[1]), "");
    EXPECT_EQ(BridgeArgsText(calls[2].args), "(28, \"-5\")");
}

TEST_F(AndroidBridgeTest, FailuresRaiseBridgeErrorAndAreRecorded) {
    AndroidJavaObject activity = bridge.CurrentActivity();
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown method", [&] { activity.Call("getBannerFlag"); }, "no such method"},
        {"a long for an int",
         [&] {
             // Types must match exactly: a long is not narrowed even though 5 would fit an int.
             activity.Call("ReciveMessageFromKaleo", {int64_t{5}, "x"});
         },
         "wrong argument types"},
        {"arguments missing", [&] { activity.Call("ReciveMessageFromKaleo", {5}); },
         "wrong argument types"},
        {"bool asked of a void method",
         [&] {
             activity.CallBool("ReciveMessageFromKaleo", {5, "x"});
         },
         "not the type asked for"},
        {"unknown class", [&] { bridge.CallStatic("com.example.Missing", "f", {}); },
         "ClassNotFound"},
        {"unknown field", [&] { bridge.GetStatic("android.widget.Toast", "LENGTH_HUGE"); },
         "no such static field"},
        {"null object", [&] { AndroidJavaObject().Call("show"); }, "null object"},
    };
    for (const Case& c : cases)
        EXPECT_NE(ErrorOf(c.call).find(c.expected), std::string::npos) << c.what;

    bridge.FailCalls("ReciveMessageFromKaleo", "SDK not ready");
    EXPECT_NE(ErrorOf([&] {
                  activity.Call("ReciveMessageFromKaleo", {5, ""});
              }).find("SDK not ready"),
              std::string::npos);
    bridge.ClearFailures();
    activity.Call("ReciveMessageFromKaleo", {5, ""});

    auto calls = bridge.CallsTo("ReciveMessageFromKaleo");
    // Five records: the long, missing-argument and bool cases from the table at 0 to 2, the forced
    // failure at 3 and the success at 4. The other rows used different names.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_FALSE(calls[0].ok());
    EXPECT_NE(calls[3].error.find("SDK not ready"), std::string::npos);
    EXPECT_TRUE(calls[4].ok());
}

TEST_F(AndroidBridgeTest, BooleanMethodsAnswerWhatTheyAreSetTo) {
    AndroidJavaObject activity = bridge.CurrentActivity();
    EXPECT_FALSE(activity.CallBool("getVideoFlag"));
    bridge.SetBoolAnswer("getVideoFlag", true);
    EXPECT_TRUE(activity.CallBool("getVideoFlag"));
    EXPECT_TRUE(bridge.CallBool(activity, "getVideoFlag"));

    // A handler may answer from the arguments, or throw as the Java side would.
    bridge.DefineActivityMethod("isReady", {BridgeType::Int}, BridgeType::Bool);
    // The answer has to be a bool to suit the declared return type: 3 gives true, 1 gives false,
    // and -1 throws, which reaches the caller and marks the record as failed.
    bridge.SetActivityHandler("isReady", [](const BridgeCall& c) -> BridgeValue {
        if (std::get<int32_t>(c.args[0]) < 0) throw BridgeError("IllegalArgumentException");
        return std::get<int32_t>(c.args[0]) > 2;
    });
    EXPECT_TRUE(activity.CallBool("isReady", {3}));
    EXPECT_FALSE(activity.CallBool("isReady", {1}));
    EXPECT_THROW(activity.CallBool("isReady", {-1}), BridgeError);
    EXPECT_FALSE(bridge.CallsTo("isReady").back().ok());
}

TEST_F(AndroidBridgeTest, WithoutAnActivityOrABridgeEveryCallFails) {
    bridge.SetActivityPresent(false);
    EXPECT_NE(ErrorOf([&] { bridge.CurrentActivity(); }).find("no current activity"),
              std::string::npos);
    bridge.SetActivityPresent(true);

    // Declared outside the block so that the handle outlives the bridge that made it.
    AndroidJavaObject activity;
    {
        SimulatedAndroidBridge other;
        activity = other.CurrentActivity();
        // getVideoFlag is declared on this bridge too, so only the handle's origin can make the
        // call fail.
        EXPECT_THROW(bridge.Call(activity, "getVideoFlag", {}), BridgeError)
            << "a handle of another bridge";
    }
    // The handle notices that its bridge was destroyed and raises an error instead of reaching
    // into it.
    EXPECT_NE(ErrorOf([&] { activity.CallBool("getVideoFlag"); }).find("is gone"),
              std::string::npos);

    AndroidBridge::SetCurrent(nullptr);
    EXPECT_NE(
        ErrorOf([] { AndroidBridge::Current().CurrentActivity(); }).find("no Android runtime"),
        std::string::npos);
}

TEST_F(AndroidBridgeTest, UiThreadActionsRunOnTheMainThreadAtTheNextFrame) {
    AndroidJavaObject activity = bridge.CurrentActivity();
    std::vector<long long> ranAt;
    // Only queued here: the action runs in frame 1 and not again in frame 2.
    bridge.RunOnUiThread(activity, [&] { ranAt.push_back(Time::frameCount()); });
    EXPECT_TRUE(ranAt.empty());
    engine.RunFrame(0.02f);
    EXPECT_EQ(ranAt, (std::vector<long long>{1}));
    engine.RunFrame(0.02f);
    EXPECT_EQ(ranAt.size(), 1u);

    auto run = bridge.CallsTo("runOnUiThread");
    ASSERT_EQ(run.size(), 1u);
    ASSERT_EQ(Types(run[0].args), (std::vector<BridgeType>{BridgeType::Object}));
    EXPECT_EQ(std::get<AndroidJavaObject>(run[0].args[0]).className(), kRunnableInterface);
    EXPECT_EQ(bridge.CallsTo("run").size(), 1u);

    CapturingLogSink log;
    bridge.RunOnUiThread(activity, [] { throw BridgeError("BadTokenException"); });
    // The action throws inside the frame, after RunOnUiThread has returned, so the error can only
    // be seen in the log.
    engine.RunFrame(0.02f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "BadTokenException"));
}

TEST_F(AndroidBridgeTest, ProxiesHearTheJavaSideCallingThem) {
    std::vector<std::string> heard;
    AndroidJavaObject listener = bridge.CreateProxy(
        "android.app.DatePickerDialog$OnDateSetListener",
        [&](const std::string& method, const std::vector<BridgeValue>& args) -> BridgeValue {
            heard.push_back(method + BridgeArgsText(args));
            return {};
        });
    // Android counts months from 0, so 4 means May here and the 5 in the callback below means
    // June.
    AndroidJavaObject dialog = bridge.NewObject("android.app.DatePickerDialog",
                                                {bridge.CurrentActivity(), listener, 2024, 4, 17});
    dialog.Call("show");
    // Plays the Java side: showing the dialog calls nobody, so the callback is raised by hand. The
    // null handle takes the place of the date picker view.
    bridge.InvokeProxy(listener, "onDateSet", {AndroidJavaObject(), 2024, 5, 1});
    EXPECT_EQ(heard, (std::vector<std::string>{"onDateSet(null, 2024, 5, 1)"}));
    EXPECT_THROW(bridge.NewObject("android.app.DatePickerDialog", {2024}), BridgeError);
}

TEST_F(AndroidBridgeTest, PresetClassesCarryAToastAndAShareIntent) {
    AndroidJavaObject activity = bridge.CurrentActivity();
    const std::string toastClass = "android.widget.Toast";
    BridgeValue longLength = bridge.GetStatic(toastClass, "LENGTH_LONG");
    auto toast = std::get<AndroidJavaObject>(
        bridge.CallStatic(toastClass, "makeText", {activity, "hi", longLength}));
    toast.Call("show");
    EXPECT_EQ(toast.className(), toastClass);

    const std::string intentClass = "android.content.Intent";
    AndroidJavaObject intent = bridge.NewObject(intentClass, {});
    intent.Call("setAction", {bridge.GetStatic(intentClass, "ACTION_SEND")});
    auto uri = bridge.CallStatic("android.net.Uri", "parse", {"file:///data/Pictures/shot.jpg"});
    // putExtra takes an object as well as a string as its second argument; the two calls cover
    // both forms.
    intent.Call("putExtra", {bridge.GetStatic(intentClass, "EXTRA_STREAM"), uri});
    intent.Call("setType", {"image/png"});
    intent.Call("putExtra", {bridge.GetStatic(intentClass, "EXTRA_TEXT"), "ShareText"});
    BridgeValue chooser = bridge.CallStatic(intentClass, "createChooser", {intent, "Share"});
    activity.Call("startActivity", {chooser});

    for (const auto& c : bridge.Calls()) EXPECT_TRUE(c.ok()) << c.member << ": " << c.error;
    auto extras = bridge.CallsTo("putExtra");
    ASSERT_EQ(extras.size(), 2u);
    EXPECT_EQ(BridgeValueText(extras[0].args[0]), "\"android.intent.extra.STREAM\"");
    EXPECT_EQ(BridgeTypeOf(extras[0].args[1]), BridgeType::Object);
    EXPECT_EQ(BridgeTypeOf(extras[1].args[1]), BridgeType::String);
}

TEST_F(AndroidBridgeTest, AnswersReachTheReceiverObjectNowOrAfterADelay) {
    // Texts are delivered by object name, so the receiver must carry this one.
    auto* receiver = GameObject::Create(kGameReceiverObject)->AddComponent<Receiver>();
    bridge.SendToGame(R"({"type":"0","msg":""})");
    // An immediate text arrives in the next frame, number 1, and the delay of 3 is counted from
    // there, giving frame 4.
    bridge.SendToGame(R"({"type":"2","msg":""})", 3);
    engine.RunFrame(0.02f);
    EXPECT_EQ(receiver->texts, (std::vector<std::string>{R"({"type":"0","msg":""})"}));
    engine.RunFrames(2, 0.02f);
    EXPECT_EQ(receiver->texts.size(), 1u);
    engine.RunFrame(0.02f);
    ASSERT_EQ(receiver->texts.size(), 2u);
    EXPECT_EQ(receiver->frames, (std::vector<long long>{1, 4}))
        << "three frames after an immediate answer";

    // A reward answered a second after the request, on real time even while the game is paused.
    bridge.SetActivityHandler("ReciveMessageFromKaleo", [&](const BridgeCall& c) -> BridgeValue {
        if (std::get<int32_t>(c.args[0]) == 5)
            bridge.SendToGameAfterSeconds(R"({"type":"7","msg":"1"})", 1.0);
        return {};
    });
    Time::SetTimeScale(0);
    bridge.CurrentActivity().Call("ReciveMessageFromKaleo", {5, ""});
    engine.Advance(0.9f, 0.05f);
    EXPECT_EQ(receiver->texts.size(), 2u);
    // The first 0.9 seconds fall short of the 1.0 requested; together with these 0.2 they make
    // 1.1, so the text arrives in this stretch.
    engine.Advance(0.2f, 0.05f);
    ASSERT_EQ(receiver->texts.size(), 3u);
    EXPECT_EQ(receiver->texts.back(), R"({"type":"7","msg":"1"})");
    EXPECT_EQ(engine.System<BridgeMessageSystem>().pendingCount(), 0u);
}

}  // namespace
}  // namespace crowdrun
