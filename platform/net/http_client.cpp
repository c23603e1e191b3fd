/*
 * Encodes form fields, checks the URL and posts the result through curl on one background thread.
 * PostForm either completes the request at once as refused, or wraps it in a Transfer and queues
 * it on the Worker, a static started on first use. The worker's loop hands queued transfers to
 * curl, and Finish stores the outcome in the shared HttpRequest, which the caller polls or waits
 * on. The queue, the outstanding count and the stop flag share the worker's mutex, while each
 * HttpRequest guards its own result with another. Easy handles are touched on the worker thread
 * alone.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <deque>
#include <string>
#include <thread>

#include "platform/log/log.h"

namespace crowdrun {

namespace net_detail {
// The friend that HttpRequest names in the header: it lets the worker and PostForm reach the
// private Complete without the header knowing of either.
struct HttpRequestAccess {
    static void Complete(HttpRequest& request, long status, std::string error, std::string body,
                         bool transportOk) {
        request.Complete(status, std::move(error), std::move(body), transportOk);
    }
};
}  // namespace net_detail

namespace {

using net_detail::HttpRequestAccess;

// Set once the worker is destroyed at exit, so late posts fail instead of touching it.
std::atomic<bool> g_workerGone{false};

// The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
// char can hold.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct CheckedUrl {
    std::string error;     // empty when the URL may be requested
    std::string redacted;  // scheme://host[:port]/path, safe for the log
};

// Query strings and user:password@ may carry tokens, so the log only sees the rest.
CheckedUrl CheckUrl(const std::string& url) {
    CheckedUrl result;
    if (url.empty()) {
        result.error = "empty url";
        return result;
    }
    CURLU* handle = curl_url();
    if (handle == nullptr) {
        result.error = "out of memory";
        return result;
    }
    // The flag lets curl parse schemes it does not support itself, so they reach the scheme check
    // below and get its clearer message.
    if (CURLUcode rc = curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
        rc != CURLUE_OK) {
        result.error = std::string("malformed url (") + curl_url_strerror(rc) + ")";
        curl_url_cleanup(handle);
        return result;
    }
    // A part the URL lacks comes back as an empty string; curl allocates the value, so it is
    // copied and then freed.
    auto part = [&](CURLUPart which) {
        char* value = nullptr;
        std::string text;
        if (curl_url_get(handle, which, &value, 0) == CURLUE_OK && value != nullptr) text = value;
        curl_free(value);
        return text;
    };
    const std::string scheme = Lower(part(CURLUPART_SCHEME));
    const std::string host = part(CURLUPART_HOST);
    if (scheme != "http" && scheme != "https") {
        result.error = "unsupported scheme '" + scheme + "'";
    } else if (const size_t slashes = url.find("://");
               host.empty() || slashes == std::string::npos || url[slashes + 3] == '/') {
        // curl reads "https:///x" as host "x"; a third slash means the host was left out.
        result.error = "malformed url (no host)";
    } else {
        const std::string port = part(CURLUPART_PORT);
        result.redacted =
            scheme + "://" + host + (port.empty() ? "" : ":" + port) + part(CURLUPART_PATH);
    }
    curl_url_cleanup(handle);
    return result;
}

// One post from queue to result. curl keeps raw pointers to the body, the error buffer and the
// Transfer itself, so it lives behind a unique_ptr and stays put when the lists holding that
// pointer move or grow.
struct Transfer {
    std::shared_ptr<HttpRequest> request;
    std::string logUrl;
    std::string body;
    HttpOptions options;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// curl calls this for each piece of the body as it arrives. Returning any other count than the one
// received would make curl abort the transfer.
size_t AppendResponse(char* data, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->response.append(data, size * count);
    return size * count;
}

// Owns the curl multi handle and the thread that drives it. Other threads only push to the queue,
// wait on the count and call curl_multi_wakeup, which curl allows from any thread; the remaining
// multi calls stay on the worker thread, or run before it starts and after it is joined.
class Worker {
public:
    static Worker& Instance() {
        static Worker worker;
        return worker;
    }

    // Needs no lock, as multi_ is set in the constructor and stays unchanged until destruction.
    // When false there is no thread either, so a queued transfer would never be taken up.
    bool Ready() const { return multi_ != nullptr; }

    void Enqueue(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            // Queued and counted under one lock, so WaitAll cannot see the transfer in the queue
            // but missing from the count.
            queue_.push_back(std::move(transfer));
            ++outstanding_;
        }
        // A wakeup sent while the worker is not polling makes its next poll return at once, so a
        // post arriving just after the queue was swapped does not sit out the poll's timeout.
        curl_multi_wakeup(multi_);
    }

    bool WaitAll(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return idleCv_.wait_for(lock, timeout, [&] { return outstanding_ == 0; });
    }

private:
    Worker() {
        // Touch the log first: statics die in reverse order, so it then outlives this worker.
        Log::RemoveSink(nullptr);
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        if (multi_ == nullptr) {
            Log::Error("http client: cannot create the curl multi handle");
            return;
        }
        thread_ = std::thread([this] { Run(); });
    }

    // The order matters: raise the flag, wake the poll, join, and only then free the multi handle,
    // because Run still removes its transfers from it on the way out. If the multi handle could
    // not be created, no thread exists and the join is skipped.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        if (thread_.joinable()) {
            curl_multi_wakeup(multi_);
            thread_.join();
        }
        if (multi_ != nullptr) curl_multi_cleanup(multi_);
        curl_global_cleanup();
        g_workerGone = true;
    }

    void Run() {
        std::vector<std::unique_ptr<Transfer>> running;
        while (true) {
            std::deque<std::unique_ptr<Transfer>> incoming;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                // Taking the whole queue in one swap keeps the lock short. It must be released
                // before the loop below, since Finish locks the same mutex.
                incoming.swap(queue_);
            }
            for (auto& transfer : incoming) {
                if (Start(*transfer)) {
                    running.push_back(std::move(transfer));
                } else {
                    // A transfer that could not start still goes through Finish, which frees what
                    // Start had set up, completes the request and lowers the count; otherwise
                    // WaitAll would hang on it.
                    Finish(*transfer, CURLE_FAILED_INIT, false);
                }
            }
            int stillRunning = 0;
            curl_multi_perform(multi_, &stillRunning);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Both values are copied out first, because the message is no longer valid once
                // Finish removes the handle from the multi.
                CURL* easy = msg->easy_handle;
                const CURLcode result = msg->data.result;
                for (auto it = running.begin(); it != running.end(); ++it) {
                    if ((*it)->easy != easy) continue;
                    Finish(**it, result, false);
                    running.erase(it);
                    // The erase invalidates the iterator, so the search has to stop here.
                    break;
                }
            }
            // Sleeps until a socket is ready, a wakeup arrives or curl's own timers are due, and
            // for one second at the longest.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // Whatever is still open ends as cancelled, without logging: at exit other statics
        // may already be gone.
        std::deque<std::unique_ptr<Transfer>> queued;
        {
            std::lock_guard lock(mutex_);
            // Picks up what was queued after the last swap, so those requests end too instead of
            // staying pending for their waiters.
            queued.swap(queue_);
        }
        for (auto& transfer : running) Finish(*transfer, CURLE_ABORTED_BY_CALLBACK, true);
        for (auto& transfer : queued) Finish(*transfer, CURLE_ABORTED_BY_CALLBACK, true);
    }

    // Sets up the easy handle and adds it to the multi. On false it leaves the handle and header
    // list in the Transfer for Finish to release.
    bool Start(Transfer& t) {
        t.easy = curl_easy_init();
        if (t.easy == nullptr) return false;
        // curl would send "Expect: 100-continue" for larger bodies and stall on servers that
        // ignore it; the Content-Type is set explicitly so no default can drift.
        t.headers = curl_slist_append(t.headers, "Content-Type: application/x-www-form-urlencoded");
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(t.easy, CURLOPT_URL, t.request->Url().c_str());
        // Redirects are not followed, as curl leaves that off by default: a 302 ends as the error
        // "http status 302".
        curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps curl from using signals for timeouts, which is unsuitable in a program with
        // several threads.
        curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(t.easy, CURLOPT_POST, 1L);
        // curl does not copy this buffer, unlike the URL string, so t.body must stay unchanged
        // until the handle is cleaned up. The explicit size below spares curl from looking for a
        // terminating zero.
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.body.data());
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
        curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, t.options.connectTimeoutMs);
        curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, t.options.totalTimeoutMs);
        curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, &AppendResponse);
        curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
        if (curl_multi_add_handle(multi_, t.easy) != CURLM_OK) return false;
        return true;
    }

    // Ends a transfer in every case: done, failed, never started or cancelled. The status is read
    // before the handle is cleaned up, and the header list is freed after the handle that refers
    // to it.
    void Finish(Transfer& t, CURLcode result, bool shuttingDown) {
        long status = 0;
        std::string error;
        if (t.easy != nullptr) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (shuttingDown) {
            error = "cancelled: shutting down";
        } else if (result != CURLE_OK) {
            // The buffer holds curl's detailed message when there is one; a transfer that failed
            // before curl wrote to it falls back to the generic text.
            error = t.errorBuffer[0] != '\0' ? t.errorBuffer : curl_easy_strerror(result);
            Log::Warning("http post " + t.logUrl + " failed: " + error);
        } else if (status < 200 || status > 299) {
            error = "http status " + std::to_string(status);
            Log::Warning("http post " + t.logUrl + ": " + error);
        }
        // Kept apart from the status: a 404 has transportOk true and fails on its status, while a
        // timeout halfway through a 200 response keeps status 200 but has transportOk false.
        // Succeeded needs both to be good.
        const bool transportOk = !shuttingDown && result == CURLE_OK;
        if (t.easy != nullptr) {
            curl_multi_remove_handle(multi_, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        curl_slist_free_all(t.headers);
        t.headers = nullptr;
        HttpRequestAccess::Complete(*t.request, status, std::move(error), std::move(t.response),
                                    transportOk);
        // Counted down only after Complete, so when WaitAll returns true the results of those
        // requests can already be read.
        std::lock_guard lock(mutex_);
        if (--outstanding_ == 0) idleCv_.notify_all();
    }

    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable idleCv_;
    std::deque<std::unique_ptr<Transfer>> queue_;
    // Transfers queued or running; raised in Enqueue and lowered once per transfer in Finish.
    size_t outstanding_ = 0;
    bool stopping_ = false;
};

}  // namespace

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Worst case, each byte becoming three characters, so the string does not grow in the loop.
    out.reserve(text.size() * 3);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                                c == '~';
        if (unreserved) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High half first: '&' is 0x26 and gives "%26". The unsigned byte keeps both indexes
            // within 0 to 15 for non-ASCII text too.
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string UrlEncodeForm(const HttpFormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Works even if the first name and value are both empty, since that field has already
        // written its '='.
        if (!out.empty()) out += '&';
        out += UrlEncode(name);
        out += '=';
        out += UrlEncode(value);
    }
    return out;
}

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)) {}

bool HttpRequest::IsDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

long HttpRequest::StatusCode() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::string HttpRequest::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::string HttpRequest::ResponseBody() const {
    std::lock_guard lock(mutex_);
    return body_;
}

bool HttpRequest::Succeeded() const {
    std::lock_guard lock(mutex_);
    // done_ comes first for the pending state; the 2xx range is the same one Finish uses to decide
    // on an error.
    return done_ && transportOk_ && status_ >= 200 && status_ <= 299;
}

bool HttpRequest::Wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return doneCv_.wait_for(lock, timeout, [&] { return done_; });
}

// Publishes all the fields under one lock, so a reader that sees done_ also sees the final status,
// error and body. The strings are moved in.
void HttpRequest::Complete(long status, std::string error, std::string body, bool transportOk) {
    {
        std::lock_guard lock(mutex_);
        status_ = status;
        error_ = std::move(error);
        body_ = std::move(body);
        transportOk_ = transportOk;
        done_ = true;
    }
    doneCv_.notify_all();
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(const std::string& url,
                                                  const HttpFormFields& fields,
                                                  HttpOptions options) {
    auto request = std::make_shared<HttpRequest>(url);
    CheckedUrl checked = CheckUrl(url);
    // The flag is tested before Instance(), as the static worker must not be used after its
    // destruction. The first post with a usable URL starts the thread here.
    if (checked.error.empty() && (g_workerGone || !Worker::Instance().Ready())) {
        checked.error = "http client not running";
    }
    if (!checked.error.empty()) {
        Log::Error("http post refused: " + checked.error);
        // Completed on the calling thread, so the caller gets a request that is already done, with
        // status 0 and the reason in Error().
        HttpRequestAccess::Complete(*request, 0, "refused: " + checked.error, {}, false);
        return request;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->logUrl = std::move(checked.redacted);
    transfer->body = UrlEncodeForm(fields);
    transfer->options = options;
    Worker::Instance().Enqueue(std::move(transfer));
    return request;
}

bool HttpClient::WaitAll(std::chrono::milliseconds timeout) {
    // The worker's destructor has by then ended its open transfers as cancelled, so nothing is
    // left to wait for.
    if (g_workerGone) return true;
    return Worker::Instance().WaitAll(timeout);
}

}  // namespace crowdrun
