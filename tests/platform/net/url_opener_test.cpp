/*
 * Checks which links UrlOpener::Open accepts, what it logs and what it passes to the desktop
 * launcher. The base fixture installs a recorder that collects accepted links in opened_. The
 * desktop fixture also turns headless mode off and puts a fake xdg-open first on PATH, so its
 * tests can read back the arguments of a real launch without starting a browser.
 */
#include "platform/net/url_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/log/log.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

class UrlOpenerTest : public EngineTest {
protected:
    void SetUp() override {
        UrlOpener::SetRecorder([this](const std::string& url) { opened_.push_back(url); });
    }
    std::vector<std::string> opened_;
};

TEST_F(UrlOpenerTest, RefusesAnythingButWebAndStoreLinks) {
    // Besides foreign schemes, the list holds links with a missing host, a leading dash that a
    // command line would read as an option, and a line break that could forge a log line.
    const std::string refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "JavaScript:alert(1)",
        "--help",
        "-https://example.com",
        "mailto:someone@example.com",
        "example.com",
        "http:example.com",
        "http://",
        "https:///path",
        "market:",
        "https://example.com/\nfake log line",
    };
    for (const std::string& url : refused) {
        // Hides the fixture's log, so the count of one error applies to this link alone.
        CapturingLogSink log;
        EXPECT_FALSE(UrlOpener::Open(url)) << url;
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << url;
        EXPECT_FALSE(log.Contains("fake log line"));
    }
    EXPECT_TRUE(opened_.empty());
}

TEST_F(UrlOpenerTest, HeadlessRecordsAndLogsGoodLinks) {
    const std::vector<std::string> good = {
        "https://example.com/game?ref=menu&x=1",
        "http://example.com",
        "HTTPS://EXAMPLE.COM/",
        "market://details?id=com.example.game",
    };
    for (const std::string& url : good) {
        EXPECT_TRUE(UrlOpener::Open(url)) << url;
        EXPECT_TRUE(log.Contains(LogLevel::Info, "open url: " + url)) << url;
    }
    // Links must be recorded unchanged and in call order, upper case included.
    EXPECT_EQ(opened_, good);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Puts a fake xdg-open first on PATH that writes its argument count and arguments to a file.
class UrlOpenerDesktopTest : public UrlOpenerTest {
protected:
    void SetUp() override {
        UrlOpenerTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir_ =
            std::filesystem::temp_directory_path() / ("crowdrun_xdg_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        output_ = dir_ / "args.txt";
        const auto script = dir_ / "xdg-open";
        // The script writes to a .tmp file and renames it at the end, so WaitForOutput() cannot
        // read a half-written args.txt.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "{ echo \"$#\"; printf '%s\\n' \"$@\"; } > '" << output_.string()
                              << ".tmp'\nmv '" << output_.string() << ".tmp' '" << output_.string()
                              << "'\n";
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
        UrlOpener::SetHeadless(false);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        std::filesystem::remove_all(dir_);
    }
    // Polls because the launcher runs as its own process. It gives up after 400 waits of 50 ms,
    // about 20 seconds, and then returns an empty string, which fails the caller's comparison.
    std::string WaitForOutput() const {
        for (int i = 0; i < 400 && !std::filesystem::exists(output_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir_;
    std::filesystem::path output_;
    std::string oldPath_;
};

TEST_F(UrlOpenerDesktopTest, PassesTheUrlAsOneArgumentWithoutAShell) {
    // A shell would split this at the space, run both substitutions and end the command at the
    // semicolon.
    const std::string url = "https://example.com/a b?x=$(touch pwned)&y=`id`;z='q'";
    ASSERT_TRUE(UrlOpener::Open(url));
    EXPECT_EQ(WaitForOutput(), "1\n" + url + "\n");
    EXPECT_EQ(opened_, std::vector<std::string>{url});
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(UrlOpenerDesktopTest, MissingBrowserLauncherIsLogged) {
    // No xdg-open can be found now; TearDown() puts the saved PATH back.
    setenv("PATH", "/nonexistent", 1);
    EXPECT_FALSE(UrlOpener::Open("https://example.com/"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "xdg-open"));
}

}  // namespace
}  // namespace crowdrun
