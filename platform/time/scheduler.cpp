/*
 * Steps running routines and fires delayed calls, both against the shared time state. A routine is
 * a stack of nested routines in a record whose running flag is shared with the handles given out,
 * so stopping one just clears the flag. Step advances the routines, removes the finished records
 * and then runs the delayed calls that are due. Routines and calls may start or schedule more of
 * their own kind while this goes on, so the loops work on copies, indexes or lists already taken
 * out.
 */
#include "platform/time/scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/log/log.h"
#include "platform/scene/guarded_call.h"

namespace crowdrun {

struct Scheduler::RoutineRecord {
    Behaviour* owner = nullptr;
    std::shared_ptr<RoutineState> state;
    // The innermost routine is at the back and is the one stepped. These pointers do not own; the
    // bottom one is kept alive by `owned` when that was passed in, and inner ones by whoever
    // yielded them.
    std::vector<IRoutine*> stack;
    std::unique_ptr<IRoutine> owned;
    long long startedFrame = -1;
};

RoutineHandle Scheduler::StartRoutine(Behaviour* owner, IRoutine* routine,
                                      std::unique_ptr<IRoutine> owned) {
    if (!routine) return {};
    auto rec = std::make_shared<RoutineRecord>();
    rec->owner = owner;
    rec->state = std::make_shared<RoutineState>();
    rec->owned = std::move(owned);
    rec->stack.push_back(routine);
    rec->startedFrame = time_.frameCount;
    if (owner) owner->routineCount_++;
    // Stored before the first step, because that step may already stop its owner's routines or
    // start further ones. The local shared pointer keeps the record valid if routines_ reallocates
    // meanwhile. The returned handle may already be finished.
    routines_.push_back(rec);
    RoutineHandle handle(rec->state);
    StepRoutine(*rec);
    return handle;
}

void Scheduler::StepRoutine(RoutineRecord& r) {
    // Stays false unless the innermost routine asks to wait for the next frame. An emptied stack,
    // a stop from within, or an exception that cuts the step short thus ends the routine below.
    bool waiting = false;
    auto step = [&] {
        while (r.state->running && !r.stack.empty()) {
            IRoutine* top = r.stack.back();
            if (!top->MoveNext()) {
                r.stack.pop_back();
                continue;  // the outer routine goes on in this same step
            }
            if (IRoutine* inner = top->Current()) {
                r.stack.push_back(inner);
                continue;  // an inner routine takes its first step at once
            }
            waiting = true;
            return;
        }
    };
    GuardedCall([] { return "routine ended by an error"; }, step);
    if (!waiting) r.state->running = false;
}

void Scheduler::StopRoutine(const RoutineHandle& handle) {
    if (handle.State()) handle.State()->running = false;
}

void Scheduler::StopRoutinesOf(Behaviour* owner) {
    for (auto& r : routines_) {
        if (r->owner == owner) {
            r->state->running = false;
            // Clearing the owner stops the later clean-up in Step from touching the behaviour or
            // lowering its count again. The record itself stays in the list, since Step may be
            // walking it right now.
            r->owner = nullptr;
        }
    }
    owner->routineCount_ = 0;
}

void Scheduler::ScheduleInvoke(Behaviour* owner, const MethodEntry* method, float delay,
                               float repeat) {
    invokes_.push_back({Ref<Component>(owner), method, time_.time + std::max(0.0f, delay), repeat,
                        invokeOrder_++});
}

bool Scheduler::LastInvokeIs(const Behaviour* owner, std::string_view method, float delay) const {
    if (invokes_.empty()) return false;
    // Pending calls keep the order they were scheduled in, so the last one scheduled, if it
    // is still pending, is at the back.
    const InvokeRecord& last = invokes_.back();
    // Due times are compared exactly, which works because both sides come from the same sum within
    // one frame. With invokeOrder_ at 5, the last call scheduled carries order 4.
    return last.order + 1 == invokeOrder_ && last.repeat <= 0 && last.owner.Get() == owner &&
           last.method->name == method && last.due == time_.time + std::max(0.0f, delay);
}

void Scheduler::CancelInvokes(const Behaviour* owner, std::string_view method) {
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const InvokeRecord& r) {
                                      return r.owner.Get() == owner &&
                                             (method.empty() || r.method->name == method);
                                  }),
                   invokes_.end());
}

bool Scheduler::HasInvoke(const Behaviour* owner, std::string_view method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeRecord& r) {
        return r.owner.Get() == owner && (method.empty() || r.method->name == method);
    });
}

void Scheduler::Step() {
    // Indexed because a step can append to routines_. The appended ones are reached by this loop
    // but skipped, as they took their first step in this same frame.
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto rec = routines_[i];
        if (!rec->state->running || rec->startedFrame == time_.frameCount) continue;
        StepRoutine(*rec);
    }
    auto doneEnd = std::remove_if(routines_.begin(), routines_.end(), [](auto& r) {
        if (r->state->running) return false;
        if (r->owner && r->owner->routineCount_ > 0) r->owner->routineCount_--;
        return true;
    });
    routines_.erase(doneEnd, routines_.end());
    // Runs after the routines, so a call scheduled with no delay by a routine in this step still
    // fires in this frame.
    RunDueInvokes();
}

void Scheduler::RunDueInvokes() {
    if (invokes_.empty()) return;
    // One pass, however many fall due together (a crowd grown by thousands schedules as many).
    auto firstDue =
        std::stable_partition(invokes_.begin(), invokes_.end(),
                              [&](const InvokeRecord& r) { return r.due > time_.time + 1e-9; });
    // The partition is stable and puts calls not yet due first, in scheduling order, which
    // LastInvokeIs relies on. The due ones move into a separate list, so called methods can
    // schedule more without disturbing this loop.
    std::vector<InvokeRecord> due(std::make_move_iterator(firstDue),
                                  std::make_move_iterator(invokes_.end()));
    invokes_.erase(firstDue, invokes_.end());
    // A burst (a crowd grown by thousands in one frame) leaves a list sized for it; give the
    // room back once it has drained, rather than hold it for the rest of the process.
    if (invokes_.capacity() > 1024 && invokes_.size() * 4 < invokes_.capacity())
        invokes_.shrink_to_fit();
    std::sort(due.begin(), due.end(),
              [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& inv : due) {
        Component* c = inv.owner.Get();
        if (!c || c->IsBeingDestroyed()) continue;
        GuardedCall(*c, inv.method->name, [&] { inv.method->call(*c, nullptr); });
        // The next time counts from the due time rather than from now, so repeats do not drift:
        // due at 1.0 with a repeat of 0.5 and run at 1.02, it comes next at 1.5. The owner is
        // looked up again because the call may have destroyed it.
        if (inv.repeat > 0 && inv.owner.Get() && !c->IsBeingDestroyed())
            invokes_.push_back(
                {inv.owner, inv.method, inv.due + inv.repeat, inv.repeat, invokeOrder_++});
    }
}

}  // namespace crowdrun
