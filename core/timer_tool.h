#pragma once
// Process-wide ad pacing flags, the moment of the last splash ad, and a delayed action run as
// a routine.
#include <chrono>
#include <functional>

#include "platform/time/routine.h"

namespace crowdrun {

class Behaviour;

// Local date and time: the wall clock shifted by the local UTC offset.
using LocalDateTime = std::chrono::local_time<std::chrono::microseconds>;

class TimerTool {
public:
    TimerTool() = delete;

    static inline bool IsHaveShowSplash = false;
    static inline bool IsFirstShowSplash = false;
    static inline bool IsFirstShowInters = true;

    static void SetLastDateTime();
    // Whole seconds since the last splash; the first call of a process without one gives 0.
    static int GetSpawn();

    // Starts Timer(action, second, isIngoreTimeScale) on `host`. The flag is handed on as it
    // is, so true waits on the scaled clock.
    static void TimerHelper(std::function<void()> action, float second, Behaviour* host,
                            bool isIngoreTimeScale);
    // Waits `second` seconds (scaled clock when affectedByTimeScale) and runs `action` once.
    static Routine Timer(std::function<void()> action, float second, bool affectedByTimeScale);

    static LocalDateTime Now();
    // Replaces the source of Now(); null restores the system clock. Tests only.
    static void SetClockForTesting(std::function<LocalDateTime()> now);
    // Back to the state of a fresh process. Tests only.
    static void ResetForTesting();

private:
    static constexpr LocalDateTime kZeroDate = LocalDateTime::min();
    static inline LocalDateTime LastDateTime = kZeroDate;
    static inline std::function<LocalDateTime()> nowSource;
};

}  // namespace crowdrun
