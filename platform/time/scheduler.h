#pragma once
// Routines and delayed calls by name: what the routines stage of the frame runs.
//
// A routine takes its first step when started and one step a frame after that (see
// routine.h). A delayed call runs a behaviour's method by name once its time on the scaled
// clock has come; calls due in the same frame run in the order of their due times, then of
// scheduling. Both end with their behaviour.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/methods.h"
#include "platform/time/routine.h"
#include "platform/time/time.h"

namespace crowdrun {

class Scheduler {
public:
    explicit Scheduler(const TimeState& time) : time_(time) {}

    RoutineHandle StartRoutine(Behaviour* owner, IRoutine* routine,
                               std::unique_ptr<IRoutine> owned);
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutinesOf(Behaviour* owner);

    void ScheduleInvoke(Behaviour* owner, const MethodEntry* method, float delay, float repeat);
    void CancelInvokes(const Behaviour* owner, std::string_view method);  // empty: all
    bool HasInvoke(const Behaviour* owner, std::string_view method) const;
    // True if the delayed call scheduled last is still pending and is `method` on `owner`
    // after `delay` from now, not repeating: another such call would run right after it.
    bool LastInvokeIs(const Behaviour* owner, std::string_view method, float delay) const;

    // The routines stage: routines started before this frame step, then due delayed calls.
    void Step();
    // Drops every routine (engine shutdown, after the objects are gone).
    void ClearRoutines() { routines_.clear(); }

private:
    struct RoutineRecord;
    struct InvokeRecord {
        Ref<Component> owner;
        const MethodEntry* method;
        double due;
        float repeat;
        uint64_t order;
    };

    void StepRoutine(RoutineRecord& r);
    void RunDueInvokes();

    const TimeState& time_;
    std::vector<std::shared_ptr<RoutineRecord>> routines_;
    std::vector<InvokeRecord> invokes_;
    uint64_t invokeOrder_ = 0;
};

}  // namespace crowdrun
