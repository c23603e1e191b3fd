/*
 * Checks a URL against a short list of allowed forms, then reports it to the recorder, and logs it
 * or starts xdg-open with it. Open runs these steps in that order, so a refused URL reaches
 * neither the recorder nor the browser. The headless flag and the recorder sit in one
 * mutex-guarded state shared by all threads.
 */
#include "platform/net/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/log/log.h"

extern char** environ;

namespace crowdrun {
namespace {

struct OpenerState {
    std::mutex mutex;
    bool headless = true;
    std::function<void(const std::string&)> recorder;
};

OpenerState& State() {
    // Built on first use, so a call from another static's initialiser already finds it ready.
    static OpenerState state;
    return state;
}

constexpr const char* kControlCharacter = "control character in url";

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Empty when the URL may be opened, else why not.
std::string Refusal(const std::string& url) {
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return kControlCharacter;
    }
    // front() needs a non-empty string, which Open ensures before calling. A leading '-' could be
    // read by the started program as an option.
    if (url.front() == '-') return "url starts with '-'";
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "no scheme";
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // The first character must be a letter; digits, '+', '-' and '.' may follow. Thus "a1:x"
        // has a scheme and "1a:x" has none.
        const bool ok =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok || c >= 0x80) return "no scheme";
    }
    const std::string scheme = Lower(url.substr(0, colon));
    const std::string rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.size() <= 2 || rest.compare(0, 2, "//") != 0 || rest[2] == '/') return "no host";
        return {};
    }
    if (scheme == "market") {
        if (rest.empty()) return "nothing after market:";
        return {};
    }
    return "scheme '" + scheme + "' is not opened";
}

bool Spawn(const std::string& url) {
    // argv, not a shell: the URL stays one argument whatever characters it holds.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message is built from rc and not from
    // errno.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error("open url: cannot start xdg-open: " + std::string(std::strerror(rc)));
        return false;
    }
    // Reap on the side so the child never lingers as a zombie and Open never waits.
    std::thread([pid] {
        int status = 0;
        // Retries only when a signal interrupted the wait; any other failure ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

bool UrlOpener::Open(const std::string& url) {
    if (url.empty()) {
        Log::Error("open url: empty url");
        return false;
    }
    if (const std::string why = Refusal(url); !why.empty()) {
        // A URL with control characters could forge log lines, so it is left out.
        const bool printable = why != kControlCharacter;
        Log::Error("open url refused (" + why + ")" + (printable ? ": " + url : std::string()));
        return false;
    }
    OpenerState& s = State();
    bool headless = true;
    std::function<void(const std::string&)> recorder;
    {
        std::lock_guard lock(s.mutex);
        headless = s.headless;
        // Copied so that the recorder runs without the lock: it may then call SetRecorder or
        // SetHeadless without a deadlock.
        recorder = s.recorder;
    }
    if (recorder) recorder(url);
    if (headless) {
        Log::Info("open url: " + url);
        // Headless counts as success, although no process is started.
        return true;
    }
    return Spawn(url);
}

void UrlOpener::SetHeadless(bool headless) {
    OpenerState& s = State();
    std::lock_guard lock(s.mutex);
    s.headless = headless;
}

void UrlOpener::SetRecorder(std::function<void(const std::string&)> recorder) {
    OpenerState& s = State();
    std::lock_guard lock(s.mutex);
    s.recorder = std::move(recorder);
}

}  // namespace crowdrun
