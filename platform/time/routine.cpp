/*
 * Advances a coroutine by one step per MoveNext, and provides two waits that compare a clock with
 * the reading taken when they were built.
 */
#include "platform/time/routine.h"

#include "platform/time/time.h"

namespace crowdrun {

bool Routine::MoveNext() {
    if (!handle_ || handle_.done()) return false;
    handle_.resume();
    if (auto err = handle_.promise().error) {
        // Cleared before the rethrow so that the error surfaces once; the coroutine is then done
        // and later calls return false.
        handle_.promise().error = nullptr;
        std::rethrow_exception(err);
    }
    return !handle_.done();
}

WaitForSeconds::WaitForSeconds(float seconds) : begin_(Time::timeAsDouble()), seconds_(seconds) {}
bool WaitForSeconds::MoveNext() {
    return static_cast<float>(Time::timeAsDouble() - begin_) <= seconds_;
}

WaitForSecondsRealtime::WaitForSecondsRealtime(float seconds)
    : begin_(Time::unscaledTimeAsDouble()), seconds_(seconds) {}
bool WaitForSecondsRealtime::MoveNext() {
    return static_cast<float>(Time::unscaledTimeAsDouble() - begin_) <= seconds_;
}

}  // namespace crowdrun
