#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (ephemeral port) for tests. It records every request
// exactly as received and answers 200 with a body, 500, or never (holding the connection
// open until Stop). One connection carries one request, its body framed by Content-Length
// (chunked uploads are not understood); every reply closes the connection.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace crowdrun::test {

struct RecordedRequest {
    std::string method;
    std::string path;  // request target as sent, query included
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    std::string body;                                          // exact bytes

    // Case-insensitive lookup of the first header with that name; empty when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

class LoopbackHttpServer {
public:
    enum class Reply { Ok, ServerError, NeverAnswer, Truncated };

    // Listens at once; aborts with a message if no loopback socket can be had.
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>" + path.
    std::string Url(std::string_view path = "/") const;

    // How later requests are answered; the default is 200 with body "ok".
    void RespondOk(std::string body);
    void RespondServerError();
    void NeverAnswer();
    // 200 whose Content-Length promises more than is sent before the connection closes.
    void RespondTruncated();

    std::vector<RecordedRequest> Requests() const;
    size_t ConnectionCount() const;
    // True once at least `count` complete requests were recorded.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;

    // Closes every connection, held ones included, and joins the thread. Idempotent.
    void Stop();

private:
    struct Connection;
    void Run();
    bool Serve(Connection& connection);  // false once the connection is finished

    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable requestCv_;
    Reply reply_ = Reply::Ok;
    std::string okBody_ = "ok";
    std::vector<RecordedRequest> requests_;
    size_t connections_ = 0;
    bool stopped_ = false;
};

}  // namespace crowdrun::test
