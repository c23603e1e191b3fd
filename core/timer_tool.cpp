/*
 * Supplies local time, the seconds passed since a remembered moment, and delayed callbacks.
 * SetLastDateTime and GetSpawn both take their time from Now, so a substituted clock governs both.
 * TimerHelper hands the Timer coroutine to a behaviour, which runs it.
 */
#include "core/timer_tool.h"

#include <ctime>
#include <utility>

#include "platform/log/log.h"
#include "platform/scene/component.h"

namespace crowdrun {

LocalDateTime TimerTool::Now() {
    if (nowSource) return nowSource();
    using namespace std::chrono;
    auto utc = system_clock::now();
    std::time_t t = system_clock::to_time_t(utc);
    std::tm local{};
    localtime_r(&t, &local);
    // The offset is in seconds east of UTC, daylight saving included: 10:00 UTC at an offset of
    // 7200 becomes 12:00.
    auto since = duration_cast<microseconds>(utc.time_since_epoch()) + seconds(local.tm_gmtoff);
    return LocalDateTime(since);
}

void TimerTool::SetClockForTesting(std::function<LocalDateTime()> now) {
    nowSource = std::move(now);
}

void TimerTool::ResetForTesting() {
    IsHaveShowSplash = false;
    IsFirstShowSplash = false;
    IsFirstShowInters = true;
    LastDateTime = kZeroDate;
}

void TimerTool::SetLastDateTime() {
    LastDateTime = Now();
}

int TimerTool::GetSpawn() {
    LocalDateTime now = Now();
    // With no moment remembered, counting starts now and this call returns 0.
    if (LastDateTime == kZeroDate) LastDateTime = now;
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(now - LastDateTime).count());
}

void TimerTool::TimerHelper(std::function<void()> action, float second, Behaviour* host,
                            bool isIngoreTimeScale) {
    if (!host) {
        Log::Error("TimerTool.TimerHelper: no behaviour to run the timer on");
        return;
    }
    host->StartCoroutine(
        std::make_unique<Routine>(Timer(std::move(action), second, isIngoreTimeScale)));
}

// The callback is taken by value so that it lives in the coroutine through the wait.
Routine TimerTool::Timer(std::function<void()> action, float second, bool affectedByTimeScale) {
    if (affectedByTimeScale)
        co_yield WaitForSeconds(second);
    else
        co_yield WaitForSecondsRealtime(second);
    if (action) action();
}

}  // namespace crowdrun
