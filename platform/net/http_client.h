#pragma once
// Fire-and-forget HTTP for scores, analytics and the like. Requests run on one background
// thread (curl multi), so the game loop only ever polls an HttpRequest for its result.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace crowdrun {

using HttpFormFields = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded: A-Z a-z 0-9 - _ . ~ kept, space as '+',
// every other byte as %XX (uppercase hex), so UTF-8 text is encoded byte by byte.
std::string UrlEncode(std::string_view text);
// "k1=v1&k2=v2" in the given field order.
std::string UrlEncodeForm(const HttpFormFields& fields);

struct HttpOptions {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
};

namespace net_detail {
struct HttpRequestAccess;
}

// The result of one request, filled in by the worker; every accessor is thread-safe.
class HttpRequest {
public:
    explicit HttpRequest(std::string url);

    const std::string& Url() const { return url_; }
    bool IsDone() const;
    long StatusCode() const;    // 0 when no answer arrived
    std::string Error() const;  // empty when Succeeded()
    std::string ResponseBody() const;
    bool Succeeded() const;  // done, no transport error, 2xx
    // Blocks until done or the timeout passes; returns IsDone(). Tests and shutdown only.
    bool Wait(std::chrono::milliseconds timeout) const;

private:
    friend struct net_detail::HttpRequestAccess;
    void Complete(long status, std::string error, std::string body, bool transportOk);

    const std::string url_;
    mutable std::mutex mutex_;
    mutable std::condition_variable doneCv_;
    bool done_ = false;
    bool transportOk_ = false;
    long status_ = 0;
    std::string error_;
    std::string body_;
};

class HttpClient {
public:
    // Never blocks: an unusable URL (empty, malformed, not http/https) comes back already
    // failed without touching the network; anything else is queued on the worker.
    static std::shared_ptr<HttpRequest> PostForm(const std::string& url,
                                                 const HttpFormFields& fields,
                                                 HttpOptions options = {});
    // Waits until every queued and running request is done; false on timeout.
    static bool WaitAll(std::chrono::milliseconds timeout);
};

}  // namespace crowdrun
