/*
 * Hands work from other threads to the main thread through two mutex-guarded queues, one of
 * callable actions and one of text messages. The two free functions look up the current engine and
 * post to its queues, or log an error and drop the work when there is none. Consumers take a whole
 * batch by swapping the queue out, so the lock is held only briefly.
 */
#include "platform/time/dispatcher.h"

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/guarded_call.h"

namespace crowdrun {

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(action));
}

void MainThreadDispatcher::RunPending() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(mutex_);
        run.swap(queue_);
    }
    // The lock is already released here. An action may therefore call Enqueue without deadlocking
    // on the non-recursive mutex, and what it adds stays in queue_ for the next call.
    for (auto& a : run) GuardedCall([] { return "exception in a dispatched action"; }, a);
}

size_t MainThreadDispatcher::PendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void ExternalMessageQueue::Post(std::string objectName, std::string method, std::string text) {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(objectName), std::move(method), std::move(text)});
}

std::vector<ExternalMessageQueue::Message> ExternalMessageQueue::TakeAll() {
    std::vector<Message> out;
    std::lock_guard lock(mutex_);
    out.swap(queue_);
    return out;
}

size_t ExternalMessageQueue::PendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void PostToMainThread(std::function<void()> action) {
    if (Engine* e = Engine::TryCurrent())
        e->dispatcher().Enqueue(std::move(action));
    else
        Log::Error("no engine to run a dispatched action");
}

void SendMessageFromOutside(std::string objectName, std::string method, std::string text) {
    if (Engine* e = Engine::TryCurrent())
        e->externalMessages().Post(std::move(objectName), std::move(method), std::move(text));
    else
        Log::Error("no engine to deliver a message to \"" + objectName + "\"");
}

}  // namespace crowdrun
