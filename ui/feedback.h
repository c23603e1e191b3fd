#pragma once
// The feedback panel: now and then it asks the player for a name and a message, posts them to
// a hosted web form and sends the player to the game's store page. FeedbackAgain sits on a
// button that reopens the panel.
//
// When the panel starts it counts the start (for the whole process, across scene loads) and
// stays visible only on every seventh start, while no feedback was sent ("user_feedback" is
// not "done"), with a network connection and with a form address configured
// (CROWDRUN_FEEDBACK_URL, see shell_settings.h).
//
// The submission is one POST of an application/x-www-form-urlencoded body (UTF-8) with the
// fields, in this order:
//   entry.964472895   "ANDROID: " followed by the name typed
//   entry.1729987046  the message typed
// It runs on the engine's HTTP worker; a routine waits for it without blocking any frame, and
// its answer is not read: a failed request only leaves the HTTP client's log line.
#include <cstdint>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/routine.h"

namespace crowdrun {

class feedback : public Behaviour {
    CROWDRUN_COMPONENT(feedback)
    static constexpr const char* kUserFeedbackKey = "user_feedback";
    static constexpr const char* kNameField = "entry.964472895";
    static constexpr const char* kMessageField = "entry.1729987046";
    static constexpr int kShowEvery = 7;

    feedback();
    void Fields(FieldVisitor& v) override {
        v("username", username);
        v("FeedbackMesage", FeedbackMesage);
        v("checkYourNetwork", checkYourNetwork);
    }

    // Objects carrying an InputField.
    Ref<GameObject> username;
    Ref<GameObject> FeedbackMesage;
    // The notice shown for two seconds when there is no network at sending.
    Ref<GameObject> checkYourNetwork;

    void OnStart() override;
    void DeclareMethods(MethodTable& t) override;

    // The send button.
    void pushButton();
    Routine Post(std::string name, std::string fedback);
    void offpanel();
    void close();
    void GoRateUs();

    // Starts counted in this process so far (tests reset it).
    static int32_t StartCount() { return countcheck; }
    static void ResetStartCountForTesting() { countcheck = 0; }

private:
    static std::string InputText(const Ref<GameObject>& holder, const char* what);

    static inline int32_t countcheck = 0;
    std::string Name;
    std::string feedbackMesage;
    std::string BASE_URL;
    std::string platfoM;
};

class FeedbackAgain : public Behaviour {
    CROWDRUN_COMPONENT(FeedbackAgain)
    void Fields(FieldVisitor& v) override { v("feedbackPanel", feedbackPanel); }

    Ref<GameObject> feedbackPanel;

    // Hides its own button when there is no network or no form to send to.
    void OnStart() override;
    void DeclareMethods(MethodTable& t) override;
    // Shows the feedback panel (bound to its button in the scene).
    void FeedBackAgain();
};

}  // namespace crowdrun
