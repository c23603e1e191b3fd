/*
 * Runs a small HTTP server on the loopback interface for tests of network code. One background
 * thread polls a wake-up pipe, the listening socket and the open connections, collects each
 * request until it is complete, records it and answers in the way the test has chosen. The chosen
 * reply, the recorded requests and the connection count are shared with the test's threads under
 * one mutex, while the connections belong to the background thread alone. Stopping writes to the
 * pipe, joins the thread and then closes the descriptors.
 */
#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace crowdrun::test {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first, so the second text is never read past its end. The casts
    // matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Prints the reason from errno, so it must be called straight after the failed call, before
// anything else can change errno.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "LoopbackHttpServer: %s: %s\n", what, std::strerror(errno));
    std::abort();
}

void SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // A send may take only part of the data: if 60 of 100 bytes go out, the loop sends the
        // other 40. MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE
        // would end the whole test process.
        const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;
        data.remove_prefix(static_cast<size_t>(sent));
    }
}

// The length is counted in bytes from the body itself. The close header matches Serve, which has
// the connection closed after such a reply.
std::string Response(int status, std::string_view reason, std::string_view body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + std::string(body);
}

}  // namespace

// Returns the first match, ignoring case. A missing header and an empty one both give an empty
// string; HasHeader tells them apart.
std::string RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return {};
}

bool RecordedRequest::HasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return EqualsIgnoreCase(h.first, name); });
}

struct LoopbackHttpServer::Connection {
    int fd = -1;
    // Input collected over several reads, since a request may arrive in pieces.
    std::string buffer;
    // The head is parsed again on every read until the body is complete, so this keeps the interim
    // reply from being sent twice.
    bool continueSent = false;
    bool held = false;  // answered never: kept open, input ignored
};

LoopbackHttpServer::LoopbackHttpServer() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) Fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers running side by side don't collide;
    // getsockname then tells which one it was.
    address.sin_port = 0;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("bind");
    if (listen(listenFd_, 16) != 0) Fail("listen");
    socklen_t length = sizeof address;
    if (getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Fail("getsockname");
    }
    port_ = ntohs(address.sin_port);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) Fail("pipe");
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    // Started last, because the thread uses the socket and the pipe at once. Clients may connect
    // even before it runs, as the listening socket already queues them.
    thread_ = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    Stop();
}

std::string LoopbackHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::RespondOk(std::string body) {
    // Mode and body change under one lock, so the server thread can't pair the new mode with the
    // old body.
    std::lock_guard lock(mutex_);
    reply_ = Reply::Ok;
    okBody_ = std::move(body);
}

void LoopbackHttpServer::RespondServerError() {
    std::lock_guard lock(mutex_);
    reply_ = Reply::ServerError;
}

void LoopbackHttpServer::RespondTruncated() {
    std::lock_guard lock(mutex_);
    reply_ = Reply::Truncated;
}

void LoopbackHttpServer::NeverAnswer() {
    std::lock_guard lock(mutex_);
    reply_ = Reply::NeverAnswer;
}

std::vector<RecordedRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t LoopbackHttpServer::ConnectionCount() const {
    // Counts accepted connections, including those that never send a full request.
    std::lock_guard lock(mutex_);
    return connections_;
}

bool LoopbackHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Returns at once if enough requests are already there, and false if the time runs out first.
    return requestCv_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::Stop() {
    {
        // The lock is released before the join: the server thread takes the same mutex while
        // serving, and would otherwise never finish. A later call, such as the destructor's after
        // an explicit stop, returns here.
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        stopped_ = true;
    }
    const char byte = 'x';
    while (write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    // Closed only after the join, so the thread never polls a descriptor that is closed or reused.
    close(listenFd_);
    close(wakeRead_);
    close(wakeWrite_);
}

void LoopbackHttpServer::Run() {
    std::vector<std::unique_ptr<Connection>> connections;
    while (true) {
        // Rebuilt on each pass: entry 0 is the pipe, entry 1 the listening socket, and connection
        // i sits at i + 2.
        std::vector<pollfd> fds;
        fds.push_back({wakeRead_, POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        for (const auto& c : connections) fds.push_back({c->fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents != 0) break;
        // Serve existing connections before accepting, so indices still match `fds`.
        for (size_t i = connections.size(); i-- > 0;) {
            // Any event counts, so that a hang-up reaches recv too. Going from the back keeps the
            // indices right: closing connection 1 of 0 to 2 moves number 2 down, but that one has
            // had its turn.
            if (fds[i + 2].revents == 0) continue;
            if (!Serve(*connections[i])) {
                close(connections[i]->fd);
                connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (fds[1].revents & POLLIN) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                auto connection = std::make_unique<Connection>();
                connection->fd = fd;
                connections.push_back(std::move(connection));
                // Only the counter needs the lock; the list of connections is local to this
                // thread.
                std::lock_guard lock(mutex_);
                ++connections_;
            }
        }
    }
    for (const auto& c : connections) close(c->fd);
}

// Reads once and returns whether to keep the connection open. Data left over makes the next poll
// return at once, so a single read per call is enough.
bool LoopbackHttpServer::Serve(Connection& c) {
    char chunk[4096];
    const ssize_t got = recv(c.fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) return true;
    if (got <= 0) return false;
    // Held connections are still read, or their unread input would wake poll again and again;
    // reading also shows when the client hangs up.
    if (c.held) return true;
    c.buffer.append(chunk, static_cast<size_t>(got));

    const size_t headerEnd = c.buffer.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return true;
    RecordedRequest request;
    std::string_view head(c.buffer.data(), headerEnd);
    const size_t lineEnd = std::min(head.find("\r\n"), head.size());
    std::string_view requestLine = head.substr(0, lineEnd);
    const size_t firstSpace = requestLine.find(' ');
    const size_t lastSpace = requestLine.rfind(' ');
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4. A
    // line with fewer than two spaces closes the connection without being recorded.
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace) return false;
    request.method = requestLine.substr(0, firstSpace);
    request.path = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    request.version = requestLine.substr(lastSpace + 1);
    for (size_t pos = lineEnd + 2; pos < head.size();) {
        const size_t end = std::min(head.find("\r\n", pos), head.size());
        std::string_view line = head.substr(pos, end - pos);
        // Splits at the first colon, so "Host: localhost:80" keeps its port in the value. Lines
        // without a colon are skipped.
        if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
            request.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                         std::string(Trim(line.substr(colon + 1))));
        }
        pos = end + 2;
    }

    // Stays 0 when the header is missing or not a number, and the request then counts as complete
    // without a body.
    size_t contentLength = 0;
    const std::string lengthText = request.Header("Content-Length");
    std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), contentLength);
    const size_t bodyStart = headerEnd + 4;
    if (c.buffer.size() - bodyStart < contentLength) {
        // A client that sent this header may hold back its body until it gets the interim reply.
        if (!c.continueSent && EqualsIgnoreCase(request.Header("Expect"), "100-continue")) {
            SendAll(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
            c.continueSent = true;
        }
        return true;
    }
    request.body = c.buffer.substr(bodyStart, contentLength);

    Reply reply;
    std::string okBody;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the answer goes out, so a client that has its reply can count on finding
        // the request in the list. The reply is copied here so that sending needs no lock.
        requests_.push_back(std::move(request));
        reply = reply_;
        okBody = okBody_;
    }
    requestCv_.notify_all();
    switch (reply) {
        case Reply::Ok:
            SendAll(c.fd, Response(200, "OK", okBody));
            return false;
        case Reply::ServerError:
            SendAll(c.fd, Response(500, "Internal Server Error", "server error"));
            return false;
        case Reply::NeverAnswer:
            c.held = true;
            return true;
        case Reply::Truncated:
            // Promises 100 bytes but sends the 7 of "partial" and closes, so the client sees the
            // body break off.
            SendAll(c.fd,
                    "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\npartial");
            return false;
    }
    return false;
}

}  // namespace crowdrun::test
