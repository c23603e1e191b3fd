/*
 * Checks the game's own toast panel, the native Android toast and the date picker demo. Showing a
 * message, from whichever thread, only queues it; the panel or the Java calls follow when the
 * engine runs its next frame, so the tests look both before and after that frame. The Android side
 * is a simulated bridge that records calls by method name and can be told to fail them.
 */
#include "sdk/toast_mgr.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "sdk/android_utils.h"
#include "sdk/date_picker_demo.h"
#include "tests/sdk/sdk_fixture.h"

namespace crowdrun {
namespace {

class ToastMgrTest : public SdkFixture {
protected:
    // Wires by hand the references the manager and the panel work with. The panel starts hidden
    // and the text holds a marker, so a test can tell whether a message has arrived.
    ToastMgrTest() {
        mgr = GameObject::Create("Canvas")->AddComponent<ToastMgr>();
        panel = GameObject::Create("ToastPanel");
        text = panel->AddComponent<Text>();
        text->SetText("old");
        hider = panel->AddComponent<ToastPanel>();
        hider->text = text;
        mgr->panel = panel;
        mgr->toastText = text;
        panel->SetActive(false);
    }
    ToastMgr* mgr = nullptr;
    GameObject* panel = nullptr;
    Text* text = nullptr;
    ToastPanel* hider = nullptr;
};

TEST_F(ToastMgrTest, ShowsAtTheDispatchersNextRun) {
    mgr->Show("暂时没有广告!");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(text->text(), "old");
    engine.RunFrame(0.02f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(text->text(), "暂时没有广告!");
}

TEST_F(ToastMgrTest, TwoShowsEndWithTheSecond) {
    mgr->Show("first");
    // Both messages wait for the same frame and run in order, so the later text stays. The
    // callback fails the test if anything calls it.
    mgr->Show("无法开启其他宝箱！", [] { FAIL() << "the callback is never used"; });
    engine.RunFrame(0.02f);
    EXPECT_EQ(text->text(), "无法开启其他宝箱！");
}

TEST_F(ToastMgrTest, ShowFromOtherThreads) {
    // The static call further down has no object to work on, so the lookup must lead to this
    // fixture's manager.
    ASSERT_EQ(ToastMgr::Instance(), mgr);
    std::thread a([this] { mgr->Show("from a worker"); });
    // Joining first makes sure the message is queued before the frame that should show it.
    a.join();
    engine.RunFrame(0.02f);
    EXPECT_EQ(text->text(), "from a worker");

    std::thread b([] { ToastMgr::ShowFromAnyThread("by lookup"); });
    b.join();
    engine.RunFrame(0.02f);
    EXPECT_EQ(text->text(), "by lookup");
}

TEST_F(ToastMgrTest, PanelHidesAfterTheLastMessage) {
    // With 2 seconds to hide, "one" alone would be gone 3.4 seconds in. The panel is still up then
    // because "two" restarted the count, and it goes when about 2.1 seconds have passed since the
    // second call.
    hider->hideAfter = 2.0f;
    mgr->Show("one");
    engine.RunFrame(0.02f);
    engine.Advance(1.5f, 0.05f);
    mgr->Show("two");  // a new message starts the time again
    engine.Advance(1.9f, 0.05f);
    EXPECT_TRUE(panel->activeSelf());
    engine.Advance(0.2f, 0.05f);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(ToastMgrTest, ManagerGoneOrPanelMissing) {
    // This manager never gets a panel, so its message ends as a logged error once the frame runs.
    auto* bare = GameObject::Create("Bare")->AddComponent<ToastMgr>();
    bare->Show("nowhere");
    engine.RunFrame(0.02f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no toast panel"));

    log.Clear();
    mgr->Show("never shown");
    // The manager goes while its message is still queued. The queued work has to notice this and
    // drop the message without touching the text or logging.
    engine.DestroyImmediate(&mgr->gameObject());
    engine.RunFrame(0.02f);
    EXPECT_EQ(text->text(), "old");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SdkFixture, NativeToastThroughTheBridge) {
    AndroidUtils::MakeToast("no Android side");  // the desktop: nothing at all
    EXPECT_TRUE(log.Lines().empty());

    UseSimulatedSdk();
    // Drops the calls recorded during the setup, so the counts below cover the toast alone.
    sim->ClearRecord();
    AndroidUtils::MakeToast("你好");
    EXPECT_EQ(sim->bridge().CallsTo("makeText").size(), 0u) << "on the UI thread, later";
    engine.RunFrame(0.02f);
    auto make = sim->bridge().CallsTo("makeText");
    // Stops the test here when the call is missing, since the next lines index into the list.
    ASSERT_EQ(make.size(), 1u);
    EXPECT_EQ(make[0].className, "android.widget.Toast");
    ASSERT_EQ(make[0].args.size(), 3u);
    EXPECT_EQ(std::get<AndroidJavaObject>(make[0].args[0]), sim->bridge().activity());
    EXPECT_EQ(std::get<std::string>(make[0].args[1]), "你好");
    EXPECT_EQ(std::get<int32_t>(make[0].args[2]), 1) << "LENGTH_LONG";
    EXPECT_EQ(sim->bridge().CallsTo("show").size(), 1u);

    // A Java exception from the call must end up in the log and not escape from the frame.
    sim->bridge().FailCalls("makeText", "android.view.WindowManager$BadTokenException");
    AndroidUtils::MakeToast("x");
    engine.RunFrame(0.02f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "BadTokenException"));
}

TEST_F(SdkFixture, DatePickerDemoOpensTodayWithAndroidMonths) {
    UseSimulatedSdk();
    sim->ClearRecord();
    // gtest's own Test is in scope inside a test body.
    GameObject::Create("Demo")->AddComponent<crowdrun::Test>();
    engine.RunFrames(2);
    auto made = sim->bridge().CallsTo("<init>");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].className, "android.app.DatePickerDialog");
    // The arguments are context, listener, year, month and day, in the order of the Android
    // constructor.
    ASSERT_EQ(made[0].args.size(), 5u);
    EXPECT_EQ(std::get<AndroidJavaObject>(made[0].args[1]).className(),
              "android.app.DatePickerDialog$OnDateSetListener");
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900, so 124 stands for 2024. Its months start at 0 just as
    // Android's do, so the month passes through unchanged.
    EXPECT_EQ(std::get<int32_t>(made[0].args[2]), local.tm_year + 1900);
    EXPECT_EQ(std::get<int32_t>(made[0].args[3]), local.tm_mon) << "January is 0";
    EXPECT_EQ(std::get<int32_t>(made[0].args[4]), local.tm_mday);
    EXPECT_EQ(sim->bridge().CallsTo("show").size(), 1u);
}

}  // namespace
}  // namespace crowdrun
