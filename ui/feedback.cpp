/*
 * Decides at start whether the panel stays visible, then turns a press of the send button into a
 * form post, a stored flag and a visit to the store page. pushButton checks the network, the
 * message and the form address in that order, and stopping at any of them leaves the flag
 * unwritten. The delayed steps are asked for by name through Invoke, so those names must match the
 * ones in DeclareMethods.
 */
#include "ui/feedback.h"

#include <memory>

#include "core/stored_values.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "platform/net/network.h"
#include "platform/net/url_opener.h"
#include "platform/scene/game_object.h"
#include "platform/scene/methods.h"
#include "platform/storage/prefs.h"
#include "platform/ui/input_field.h"
#include "ui/shell_settings.h"

namespace crowdrun {
namespace {

bool Online() {
    return Network::Reachability() != NetworkReachability::NotReachable;
}

}  // namespace

feedback::feedback() : BASE_URL(ShellSettings::FeedbackFormUrl()) {}

void feedback::DeclareMethods(MethodTable& t) {
    t.Add<&feedback::pushButton>("pushButton");
    t.Add<&feedback::offpanel>("offpanel");
    t.Add<&feedback::close>("close");
    t.Add<&feedback::GoRateUs>("GoRateUs");
}

void feedback::OnStart() {
    // Counted before any check, so hidden starts count too: start 1 leaves 1 % 7 = 1 and hides the
    // panel, start 7 leaves 0 and goes on to the checks below, as does start 14.
    ++countcheck;
    if (countcheck % kShowEvery != 0) {
        gameObject().SetActive(false);
        return;
    }
    if (StoredValues::ReadString(kUserFeedbackKey) == "done") gameObject().SetActive(false);
    if (!Online()) gameObject().SetActive(false);
    if (BASE_URL.empty()) {
        Log::Info(std::string("feedback: no form address (") + ShellSettings::kFeedbackUrlVariable +
                  "), the panel stays hidden");
        gameObject().SetActive(false);
    }
}

std::string feedback::InputText(const Ref<GameObject>& holder, const char* what) {
    // An unset reference and an object without the component end in the same warning and empty
    // text. For the message that stops the sending; for the name only the prefix is sent.
    InputField* field = holder ? holder->GetComponent<InputField>() : nullptr;
    if (!field) {
        Log::Warning(std::string("feedback: ") + what + " has no InputField; read as empty");
        return {};
    }
    return field->text();
}

void feedback::pushButton() {
    if (!Online()) {
        if (checkYourNetwork) checkYourNetwork->SetActive(true);
        Invoke("offpanel", 2.0f);
        return;
    }
    const std::string message = InputText(FeedbackMesage, "FeedbackMesage");
    // Only a truly empty text stops here, without a notice; a single space counts as a message.
    if (message.empty()) return;
    if (BASE_URL.empty()) {
        // Nothing could be sent: keep the message in the field and do not claim it was.
        Log::Warning(std::string("feedback: not sent, no form address (") +
                     ShellSettings::kFeedbackUrlVariable + ")");
        return;
    }
    platfoM = "ANDROID: ";
    Name = platfoM + InputText(username, "username");
    feedbackMesage = message;
    StartCoroutine(std::make_unique<Routine>(Post(Name, feedbackMesage)));
    Prefs::SetString(kUserFeedbackKey, "done");
    Prefs::Save();
    GoRateUs();
    Invoke("close", 0.5f);
}

// Both texts are taken by value, so they live in the coroutine's frame and a later press that
// rewrites Name or feedbackMesage cannot change them.
Routine feedback::Post(std::string name, std::string fedback) {
    const std::shared_ptr<HttpRequest> request = HttpClient::PostForm(
        BASE_URL, {{kNameField, std::move(name)}, {kMessageField, std::move(fedback)}});
    // The wait lives in the routine's frame beside the request: a yielded temporary holding
    // a shared_ptr is destroyed twice by some compilers.
    WaitUntil done([r = request.get()] { return r->IsDone(); });
    co_yield &done;
}

void feedback::offpanel() {
    if (checkYourNetwork) checkYourNetwork->SetActive(false);
}

void feedback::close() {
    gameObject().SetActive(false);
}

void feedback::GoRateUs() {
    UrlOpener::Open(ShellSettings::StorePageUrl());
}

void FeedbackAgain::OnStart() {
    // Neither the start count nor the stored flag matters here, so a player who has already sent
    // feedback can still get the button.
    if (!Online() || ShellSettings::FeedbackFormUrl().empty()) gameObject().SetActive(false);
}

void FeedbackAgain::DeclareMethods(MethodTable& t) {
    t.Add<&FeedbackAgain::FeedBackAgain>("FeedBackAgain");
}

void FeedbackAgain::FeedBackAgain() {
    if (!feedbackPanel) {
        Log::Warning("FeedbackAgain: no feedback panel set");
        return;
    }
    feedbackPanel->SetActive(true);
}

}  // namespace crowdrun
