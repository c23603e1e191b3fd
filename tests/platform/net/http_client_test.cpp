#include "platform/net/http_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/log/log.h"
#include "tests/support/loopback_http_server.h"

namespace crowdrun {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;

// Generous: only a hang should ever reach it.
constexpr auto kPatience = 20s;

TEST(UrlEncodeTest, EncodesFormBytes) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"two words", "two+words"},
        {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"%/?#*", "%25%2F%3F%23%2A"},
        {"中文", "%E4%B8%AD%E6%96%87"},
        {std::string("\n\0\xff", 3), "%0A%00%FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlEncode(c.input), c.expected) << c.input;
}

TEST(UrlEncodeTest, FormKeepsFieldOrderAndEncodesNamesAndValues) {
    EXPECT_EQ(UrlEncodeForm({}), "");
    EXPECT_EQ(
        UrlEncodeForm(
            {{"zeta", "1"}, {"name", "玩家 一"}, {"empty", ""}, {"q&x", "a=b"}, {"alpha", "~+"}}),
        "zeta=1&name=%E7%8E%A9%E5%AE%B6+%E4%B8%80&empty=&q%26x=a%3Db&alpha=~%2B");
}

TEST(HttpClientTest, PostsTheFormAndReadsTheAnswer) {
    LoopbackHttpServer server;
    server.RespondOk("{\"rank\":3}");
    auto request = HttpClient::PostForm(server.Url("/api/score?v=2"),
                                        {{"player", "小明"}, {"score", "1 200"}, {"note", "a&b"}});
    ASSERT_TRUE(request->Wait(kPatience));
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->ResponseBody(), "{\"rank\":3}");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/score?v=2");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, "player=%E5%B0%8F%E6%98%8E&score=1+200&note=a%26b");
}

TEST(HttpClientTest, LargeBodyArrivesWhole) {
    LoopbackHttpServer server;
    const std::string value(100000, 'x');
    auto request = HttpClient::PostForm(server.Url("/big"), {{"blob", value}});
    ASSERT_TRUE(request->Wait(kPatience));
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "blob=" + value);
}

TEST(HttpClientTest, ServerErrorIsDoneButNotSucceeded) {
    LoopbackHttpServer server;
    server.RespondServerError();
    CapturingLogSink log;
    auto request = HttpClient::PostForm(server.Url("/api"), {{"a", "1"}});
    ASSERT_TRUE(request->Wait(kPatience));
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->StatusCode(), 500);
    EXPECT_NE(request->Error(), "");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "500"));
}

TEST(HttpClientTest, CutOffAnswerIsNotASuccessEvenWithStatus200) {
    LoopbackHttpServer server;
    server.RespondTruncated();
    auto request = HttpClient::PostForm(server.Url("/api"), {{"a", "1"}});
    ASSERT_TRUE(request->Wait(kPatience));
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_FALSE(request->Succeeded());
    EXPECT_NE(request->Error(), "");
}

TEST(HttpClientTest, SilentServerEndsByTimeout) {
    LoopbackHttpServer server;
    server.NeverAnswer();
    auto request = HttpClient::PostForm(server.Url("/hang"), {{"a", "1"}}, HttpOptions{300, 300});
    ASSERT_TRUE(request->Wait(kPatience));
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_NE(request->Error().find("timed out"), std::string::npos) << request->Error();
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A hung server must block neither the caller nor the requests queued after it.
TEST(HttpClientTest, SilentServerBlocksNeitherCallerNorOtherRequests) {
    LoopbackHttpServer silent;
    silent.NeverAnswer();
    LoopbackHttpServer answering;
    const HttpOptions patient{60000, 60000};

    auto hung = HttpClient::PostForm(silent.Url("/hang"), {{"a", "1"}}, patient);
    EXPECT_FALSE(hung->IsDone());
    ASSERT_TRUE(silent.WaitForRequests(1, kPatience));
    auto quick = HttpClient::PostForm(answering.Url("/quick"), {{"b", "2"}}, patient);
    ASSERT_TRUE(quick->Wait(kPatience));
    EXPECT_TRUE(quick->Succeeded()) << quick->Error();
    EXPECT_FALSE(hung->IsDone());

    // The server hanging up ends the held request as a transport failure.
    silent.Stop();
    ASSERT_TRUE(hung->Wait(kPatience));
    EXPECT_FALSE(hung->Succeeded());
    EXPECT_NE(hung->Error(), "");
    EXPECT_TRUE(HttpClient::WaitAll(kPatience));
}

TEST(HttpClientTest, UnusableUrlsFailAtOnceWithoutARequest) {
    LoopbackHttpServer server;
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
    const std::string urls[] = {
        "",
        "not a url",
        "/relative/path",
        "//" + hostPort + "/no-scheme",
        "http://",
        "https:///path-only",
        "http://exa mple.com/",
        "ftp://" + hostPort + "/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "gopher://" + hostPort + "/",
    };
    for (const std::string& url : urls) {
        CapturingLogSink log;
        auto request = HttpClient::PostForm(url, {{"a", "1"}});
        EXPECT_TRUE(request->IsDone()) << url;
        EXPECT_FALSE(request->Succeeded()) << url;
        EXPECT_EQ(request->StatusCode(), 0) << url;
        EXPECT_NE(request->Error(), "") << url;
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << url;
    }
    // Connections are accepted in order, so a stray one would show up before this one.
    auto good = HttpClient::PostForm("HTTP://" + hostPort + "/after", {{"a", "1"}});
    ASSERT_TRUE(good->Wait(kPatience));
    EXPECT_TRUE(good->Succeeded()) << good->Error();
    ASSERT_TRUE(server.WaitForRequests(1, kPatience));
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST(HttpClientTest, LogLeavesOutQueryAndCredentials) {
    LoopbackHttpServer server;
    server.RespondServerError();
    CapturingLogSink log;
    auto request = HttpClient::PostForm(
        "http://user:hunter2@127.0.0.1:" + std::to_string(server.Port()) + "/api?token=s3cret",
        {{"a", "1"}});
    ASSERT_TRUE(request->Wait(kPatience));
    ASSERT_TRUE(log.Contains(LogLevel::Warning, "/api"));
    EXPECT_FALSE(log.Contains("hunter2"));
    EXPECT_FALSE(log.Contains("s3cret"));
}

// Exit with a transfer still in flight must neither hang nor trip the sanitizers.
TEST(HttpClientDeathTest, ExitWithTransferInFlightIsClean) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);  // a hang at exit turns into a failure instead of a stuck run
            static LoopbackHttpServer server;
            server.NeverAnswer();
            auto request =
                HttpClient::PostForm(server.Url("/hang"), {{"a", "1"}}, HttpOptions{60000, 60000});
            if (!server.WaitForRequests(1, kPatience)) std::exit(2);
            std::exit(request->IsDone() ? 3 : 0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace crowdrun
