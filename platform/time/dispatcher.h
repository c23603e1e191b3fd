#pragma once
// Hand-over points from other threads into the main thread's frame step.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace crowdrun {

// Actions handed over from any thread run on the main thread, in the frame's message stage,
// in the order they were posted.
class MainThreadDispatcher {
public:
    void Enqueue(std::function<void()> action);
    // Runs what was queued before the call; actions posted meanwhile wait for the next frame.
    void RunPending();
    size_t PendingCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

// Texts from outside (the Android side) addressed to a named object and method. Each is
// delivered between frames as a message to that object's behaviours.
class ExternalMessageQueue {
public:
    struct Message {
        std::string objectName;
        std::string method;
        std::string text;
    };
    void Post(std::string objectName, std::string method, std::string text);
    std::vector<Message> TakeAll();
    size_t PendingCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<Message> queue_;
};

// Thread-safe entry points for code that has no engine at hand (SDK threads, workers).
void PostToMainThread(std::function<void()> action);
void SendMessageFromOutside(std::string objectName, std::string method, std::string text);

}  // namespace crowdrun
