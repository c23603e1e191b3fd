// The feedback panel: when it shows, what it posts (against a loopback web form), and that a
// form that fails or never answers changes nothing but a log line.
#include "ui/feedback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/net/http_client.h"
#include "tests/support/loopback_http_server.h"
#include "tests/ui/ui_shell_fixture.h"
#include "ui/shell_settings.h"

namespace crowdrun {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPanel = "FeedbackPanel";
constexpr const char* kStorePage =
    "https://play.google.com/store/apps/details?id=com.crowdrun.game";

class FeedbackTest : public UiShellTest {
protected:
    FeedbackTest()
        : formUrl(ShellSettings::kFeedbackUrlVariable,
                  server.Url("/forms/d/e/crowdrun/formResponse")) {}
    // Stopping the server first closes any connection it still holds, which lets the requests
    // waiting on it end. WaitAll then keeps them from running on into the next test.
    ~FeedbackTest() override {
        server.Stop();
        HttpClient::WaitAll(10s);
    }

    // One more start of a bare feedback panel in this process.
    bool StartOne() {
        // The panel decides in its first frame whether it stays active, so the state is read after
        // that frame and before the object is destroyed. The second frame lets the destruction
        // take effect.
        GameObject* go = GameObject::Create("feedback");
        go->AddComponent<feedback>();
        engine.RunFrame(0.02f);
        const bool shown = go->activeSelf();
        Destroy(go);
        engine.RunFrame(0.02f);
        return shown;
    }
    // The level UI placed so that its feedback panel's start is the seventh: it shows.
    void PlaceWithFeedbackShowing() {
        // Uses up starts until the next one is a multiple of kShowEvery. With 7 and a count of 8,
        // five bare starts bring it to 13, and the level's own panel makes the fourteenth.
        while (feedback::StartCount() % feedback::kShowEvery != feedback::kShowEvery - 1)
            StartOne();
        Place("shell_level_ui");
        engine.RunFrame(0.02f);
        ASSERT_TRUE(Shown(kPanel));
    }
    // An ASSERT inside a helper leaves the helper alone. The test goes on after a failure here, so
    // its later checks may fail as well.
    void Type(const std::string& name, const std::string& message) {
        ASSERT_TRUE(UiSystem::SetTextByPath("FeedbackPanel/Window/username", name));
        ASSERT_TRUE(UiSystem::SetTextByPath("FeedbackPanel/Window/FeedbackMesage", message));
    }

    // Has to be declared before formUrl: members are built in this order, and formUrl's value
    // needs the server's port.
    test::LoopbackHttpServer server;
    ScopedEnv formUrl;
};

// Fifteen starts cover two showings, 7 and 14, and the return to hiding after each. The count has
// to begin at zero for the numbers to match.
TEST_F(FeedbackTest, OnlyEverySeventhStartShowsThePanel) {
    std::vector<bool> shown;
    for (int start = 1; start <= 15; ++start) shown.push_back(StartOne());
    for (int start = 1; start <= 15; ++start)
        EXPECT_EQ(shown[start - 1], start % 7 == 0) << "start " << start;
}

TEST_F(FeedbackTest, TheSeventhStartStaysHiddenOnceSentOfflineOrWithoutAForm) {
    // Each block spends six starts and then makes the seventh under one obstacle. Hidden starts
    // count too, so the obstacles meet starts 7, 14 and 21.
    for (int i = 0; i < 6; ++i) StartOne();
    Prefs::SetString(feedback::kUserFeedbackKey, "done");
    EXPECT_FALSE(StartOne());

    for (int i = 0; i < 6; ++i) StartOne();
    // Removes the first obstacle, so that being offline is the sole reason left for hiding.
    Prefs::DeleteKey(feedback::kUserFeedbackKey);
    Network::OverrideReachability(NetworkReachability::NotReachable);
    EXPECT_FALSE(StartOne());
    Network::OverrideReachability(NetworkReachability::ReachableViaCarrierDataNetwork);

    for (int i = 0; i < 6; ++i) StartOne();
    {
        ScopedEnv none(ShellSettings::kFeedbackUrlVariable, "");
        EXPECT_FALSE(StartOne()) << "nowhere to send to: the player is not asked";
    }
    for (int i = 0; i < 6; ++i) StartOne();
    // Start 28 has no obstacle and shows, which proves that the three before it were hidden by
    // their obstacles and not by a wrong count.
    EXPECT_TRUE(StartOne());
}

TEST_F(FeedbackTest, SendingPostsTheEncodedFormStoresDoneOpensTheStoreAndClosesLater) {
    PlaceWithFeedbackShowing();
    // The texts mix Chinese with a space, &, =, + and %, the characters that would break a form
    // body if they were sent as they are.
    Type("张三 & co", "好玩=+ 100%");
    ASSERT_TRUE(Tap("SendButton"));

    EXPECT_EQ(Prefs::GetString(feedback::kUserFeedbackKey), "done")
        << "without waiting for the answer";
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], kStorePage);
    // The panel is still open after 0.45 seconds and gone after 0.55, so its closing delay lies in
    // between.
    engine.Advance(0.45f, 0.05f);
    EXPECT_TRUE(Shown(kPanel));
    engine.Advance(0.1f, 0.05f);
    EXPECT_FALSE(Shown(kPanel));

    // The request travels apart from the frames, so the test waits for its arrival before it reads
    // the list.
    ASSERT_TRUE(server.WaitForRequests(1, 10s));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/forms/d/e/crowdrun/formResponse");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    // A space becomes +, so a typed plus has to become %2B. The typed & and = turn into %26 and
    // %3D, which leaves one bare & as the separator between the two fields. Each Chinese character
    // turns into its three UTF-8 bytes.
    EXPECT_EQ(requests[0].body,
              "entry.964472895=ANDROID%3A+%E5%BC%A0%E4%B8%89+%26+co"
              "&entry.1729987046=%E5%A5%BD%E7%8E%A9%3D%2B+100%25");
}

TEST_F(FeedbackTest, AnEmptyNameSendsThePrefixAloneAndAnEmptyMessageSendsNothing) {
    PlaceWithFeedbackShowing();
    Type("小明", "");
    ASSERT_TRUE(Tap("SendButton"));
    // A full second is well past the delay after which a sent form closes, so a panel still open
    // means that no closing was under way.
    engine.Advance(1.0f, 0.05f);
    EXPECT_TRUE(Shown(kPanel));
    EXPECT_FALSE(Prefs::HasKey(feedback::kUserFeedbackKey));
    EXPECT_TRUE(opened.empty());

    // The same panel is used again: a refused send must leave it ready for another try.
    Type("", "hi");
    ASSERT_TRUE(Tap("SendButton"));
    ASSERT_TRUE(server.WaitForRequests(1, 10s));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].body, "entry.964472895=ANDROID%3A+&entry.1729987046=hi");
}

TEST_F(FeedbackTest, WithoutNetworkTheNoticeShowsForTwoSecondsAndNothingIsSentOrStored) {
    PlaceWithFeedbackShowing();
    Type("", "网络断了");
    // The network goes away only after the panel has shown, because a start without network would
    // have hidden it.
    Network::OverrideReachability(NetworkReachability::NotReachable);
    ASSERT_TRUE(Tap("SendButton"));
    EXPECT_TRUE(Shown("FeedbackPanel/Window/CheckYourNetwork"));
    // The notice is still there at 1.9 seconds and gone at 2.05.
    engine.Advance(1.9f, 0.05f);
    EXPECT_TRUE(Shown("FeedbackPanel/Window/CheckYourNetwork"));
    engine.Advance(0.15f, 0.05f);
    EXPECT_FALSE(Shown("FeedbackPanel/Window/CheckYourNetwork"));
    EXPECT_TRUE(Shown(kPanel));
    EXPECT_FALSE(Prefs::HasKey(feedback::kUserFeedbackKey));
    EXPECT_TRUE(opened.empty());
    // Lets any request that was started by mistake finish first, so that the zero below cannot
    // merely mean it had not connected yet.
    ASSERT_TRUE(HttpClient::WaitAll(10s));
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(FeedbackTest, AFormThatFailsOrNeverAnswersChangesNothingButALogLine) {
    for (bool neverAnswers : {false, true}) {
        SCOPED_TRACE(neverAnswers ? "never answers" : "answers 500");
        // Each round has a server of its own, because the test stops it halfway to end the held
        // connection.
        test::LoopbackHttpServer form;
        if (neverAnswers)
            form.NeverAnswer();
        else
            form.RespondServerError();
        // Has to be set before the panel is placed, since a panel keeps to the address it was made
        // with. It overrides the fixture's address for this round.
        ScopedEnv url(ShellSettings::kFeedbackUrlVariable, form.Url("/formResponse"));
        // The first round stores "done", which would keep the second round's panel hidden.
        Prefs::DeleteKey(feedback::kUserFeedbackKey);
        opened.clear();
        log.Clear();

        PlaceWithFeedbackShowing();
        Type("玩家", "bug");
        ASSERT_TRUE(Tap("SendButton"));
        // Frames go on while the request is out; the panel closes on time regardless.
        engine.Advance(0.6f, 0.02f);
        EXPECT_FALSE(Shown(kPanel));
        EXPECT_EQ(Prefs::GetString(feedback::kUserFeedbackKey), "done");
        EXPECT_EQ(opened, std::vector<std::string>{kStorePage});
        // The request must have arrived before the server stops. Otherwise the failure would be a
        // refused connection and not the case under test.
        ASSERT_TRUE(form.WaitForRequests(1, 10s));
        form.Stop();  // a held connection ends here, as a timeout would end it
        ASSERT_TRUE(HttpClient::WaitAll(20s));
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "http post"));
        // What the player typed must not end up in the log, not even in the warning about the
        // failed post.
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("bug"), std::string::npos);

        // Removes this round's UI, so that the next round's lookups by name find the new panel and
        // not the old one.
        Destroy(FindAny("ShellCanvas"));
        engine.RunFrame(0.02f);
    }
}

TEST_F(FeedbackTest, WithoutAFormAddressASendKeepsTheMessageAndClaimsNothing) {
    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    ScopedEnv none(ShellSettings::kFeedbackUrlVariable, "");
    // A panel made while no address is set has nowhere to post.
    GameObject* go = GameObject::Create("Panel");
    auto* panel = go->AddComponent<feedback>();
    // The bare panel has no fields of its own, so it borrows the message field from the placed
    // level UI and is sent by a direct call instead of a tap.
    panel->FeedbackMesage = FindAny("FeedbackPanel/Window/FeedbackMesage");
    UiSystem::SetTextByPath("FeedbackPanel/Window/FeedbackMesage", "hello");
    panel->pushButton();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not sent"));
    EXPECT_FALSE(Prefs::HasKey(feedback::kUserFeedbackKey));
    EXPECT_TRUE(opened.empty());
}

TEST_F(FeedbackTest, FeedbackButtonReopensAStartedPanelAtOnce) {
    PlaceWithFeedbackShowing();
    ASSERT_TRUE(Tap("FeedbackPanel/Window/CloseButton"));
    EXPECT_FALSE(Shown(kPanel));
    ASSERT_TRUE(Tap("BtnSetting"));
    engine.RunFrame(0.02f);
    ASSERT_TRUE(Tap("FeedbackButton"));
    EXPECT_TRUE(Shown(kPanel));
    // Running the start rule again would count an eighth start and hide the panel, so a few frames
    // are given for that to show.
    engine.RunFrames(3);
    EXPECT_TRUE(Shown(kPanel)) << "a started panel does not run its start rule again";
}

TEST_F(FeedbackTest, ReopeningAPanelThatNeverStartedRunsItsStartRuleFirst) {
    GameObject* panel = nullptr;
    GameObject* button = nullptr;
    {
        ConstructionScope scope(engine);
        panel = GameObject::Create("Panel");
        panel->AddComponent<feedback>();
        // Switched off before any frame has run, so the panel's start is still to come when the
        // button wakes it.
        panel->SetActive(false);
        button = GameObject::Create("Again");
        button->AddComponent<FeedbackAgain>()->feedbackPanel = panel;
    }
    engine.RunFrame(0.02f);
    ASSERT_TRUE(button->activeSelf());
    button->GetComponent<FeedbackAgain>()->FeedBackAgain();
    EXPECT_TRUE(panel->activeSelf());
    // Activating the panel does not run its start at once. That happens in this frame, where the
    // count becomes 1 and the rule hides the panel again.
    engine.RunFrame(0.02f);
    EXPECT_EQ(feedback::StartCount(), 1);
    EXPECT_FALSE(panel->activeSelf()) << "its first start is no seventh one";
}

TEST_F(FeedbackTest, FeedbackButtonHidesItselfOfflineOrWithoutAForm) {
    // Round 0 has a network but no address, and round 1 has an address but no network, so each
    // cause has to hide the button by itself.
    for (int offline = 0; offline < 2; ++offline) {
        SCOPED_TRACE(offline);
        Network::OverrideReachability(offline ? NetworkReachability::NotReachable
                                              : NetworkReachability::ReachableViaLocalAreaNetwork);
        ScopedEnv url(ShellSettings::kFeedbackUrlVariable, offline ? server.Url("/f") : "");
        GameObject* go = GameObject::Create("Again");
        go->AddComponent<FeedbackAgain>();
        engine.RunFrame(0.02f);
        EXPECT_FALSE(go->activeSelf());
    }
}

}  // namespace
}  // namespace crowdrun
