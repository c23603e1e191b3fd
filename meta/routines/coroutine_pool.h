#pragma once
// Runs routines on a fixed number of long-lived runners (slots) instead of a host routine
// each. A routine goes into the first idle slot or waits in a first-in first-out queue; every
// accepted routine gets a 64-bit identifier by which it can be stopped softly (after its next
// step) or at once.
//
//     auto pool = CoroutineHelper::Factory().CreateCoroutinePool(2);
//     pool->Initialization();                       // runners on the CoroutineHelper host
//     auto r = pool->StartCoroutine(Routine(...));  // r.CoroutineID, r.ExecuteResult
//     pool->StopCoroutine(r.CoroutineID);
//
// A routine put into a slot takes its first step at the runner's next resumption (the next
// frame), not during StartCoroutine. Identifiers start at the smallest 64-bit value and run
// up, wrapping from the largest value minus one to the smallest plus one, so the largest value
// is never handed out; a refused start reports it. Main thread only.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/time/routine.h"

namespace crowdrun {

class CoroutinePool {
public:
    using CoroutineCreator = std::function<RoutineHandle(std::unique_ptr<IRoutine>)>;
    using CoroutineTeminator = std::function<void(const RoutineHandle&)>;

    enum class ExecuteResultEnum : int32_t { ImmediateExecute = 0, QueueWait = 1 };

    struct CoroutineExecuteResult {
        int64_t CoroutineID = 0;
        ExecuteResultEnum ExecuteResult = ExecuteResultEnum::QueueWait;
    };

    static constexpr int64_t kFirstCoroutineID = std::numeric_limits<int64_t>::min();
    // Never handed out; the identifier of a start the pool refused.
    static constexpr int64_t kRefusedCoroutineID = std::numeric_limits<int64_t>::max();

    // One slot's work: the routine it runs and the runner routine that steps it.
    class Task : public std::enable_shared_from_this<Task> {
    public:
        int64_t mCurrentTaskID = 0;
        std::shared_ptr<IRoutine> mCurrentTask;
        bool mHasAbortRequire = false;
        std::function<void()> OnTaskFinished;

        bool IsIdle() const { return mCurrentTask == nullptr; }
        std::optional<int64_t> CurrentCoroutineID() const {
            if (IsIdle()) return std::nullopt;
            return mCurrentTaskID;
        }
        void Init();
        void SetTask(std::shared_ptr<IRoutine> task, int64_t taskID);
        void Abort() { mHasAbortRequire = true; }
        // The slot's runner: never ends by itself. It holds the task weakly and ends once
        // the task is gone, or once a newer runner has replaced it.
        std::unique_ptr<IRoutine> Tick();

    private:
        friend class TaskRunner;
        uint64_t runnerGeneration_ = 0;
    };

    struct CoroutineInfo {
        RoutineHandle Coroutine;
        std::shared_ptr<CoroutinePool::Task> Task;
    };

    struct CoroutineQueueItem {
        int64_t CoroutineID = 0;
        std::shared_ptr<IRoutine> Enumerator;
    };

    explicit CoroutinePool(int poolSize, int waitQueueCapacity = 3);
    // Stops the runners, so none outlives the pool.
    ~CoroutinePool();
    CoroutinePool(const CoroutinePool&) = delete;
    CoroutinePool& operator=(const CoroutinePool&) = delete;

    // Empty callables take the defaults: CoroutineHelper::StartCoroutine / StopCoroutine.
    void Initialization(CoroutineCreator customCoroutineCreator = nullptr,
                        CoroutineTeminator customCoroutineTeminator = nullptr);

    // Before Initialization, or without a routine: logs an error, drops the routine and
    // answers kRefusedCoroutineID.
    CoroutineExecuteResult StartCoroutine(std::unique_ptr<IRoutine> routine);
    template <class R>
    requires std::is_base_of_v<IRoutine, std::decay_t<R>> &&
        (!std::is_pointer_v<std::decay_t<R>>)CoroutineExecuteResult StartCoroutine(R&& routine) {
        return StartCoroutine(
            std::unique_ptr<IRoutine>(std::make_unique<std::decay_t<R>>(std::forward<R>(routine))));
    }
    // With every slot busy the routine runs outside the pool, where no identifier reaches it.
    void TryStartCoroutineInPool(std::unique_ptr<IRoutine> routine);
    template <class R>
    requires std::is_base_of_v<IRoutine, std::decay_t<R>> &&
        (!std::is_pointer_v<std::decay_t<R>>)void TryStartCoroutineInPool(R&& routine) {
        TryStartCoroutineInPool(
            std::unique_ptr<IRoutine>(std::make_unique<std::decay_t<R>>(std::forward<R>(routine))));
    }

    // Soft stop: a queued routine leaves the queue; a running one takes one more step.
    bool StopCoroutine(int64_t coroutineID);
    // Hard stop: a running routine gets no further step; its slot stays idle until filled.
    void ImmediateStopCoroutine(int64_t coroutineID);
    void ImmediateStopAllCoroutines();

    int GetRuningCoroutineCount() const;
    int GetIdleCoroutineCount() const { return PoolSize() - GetRuningCoroutineCount(); }
    // Moves the oldest queued routine into the first idle slot, keeping its identifier.
    void DetectTaskWaitCoroutine();

    bool IsInitialized() const { return mIsInitialized; }
    int PoolSize() const { return static_cast<int>(mCoroutinesArray.size()); }
    int CoroutineWaitQueueCount() const { return static_cast<int>(mWaitQueue.size()); }
    bool HasCoroutineRuning() const { return GetRuningCoroutineCount() > 0; }
    bool HasCoroutineIdle() const { return GetIdleCoroutineCount() > 0; }

    // The slots, in index order (tests and diagnostics).
    const std::vector<CoroutineInfo>& Slots() const { return mCoroutinesArray; }
    // The identifier the next accepted routine gets; tests use it to reach the wrap-around.
    int64_t NextCoroutineID() const { return mCoroutineIDAccumulator; }
    void SetNextCoroutineIDForTesting(int64_t id) { mCoroutineIDAccumulator = id; }

private:
    int64_t NextID();
    void RestartSlot(CoroutineInfo& slot);

    CoroutineTeminator mCoroutineTeminator;
    CoroutineCreator mCoroutineCreator;
    std::vector<CoroutineInfo> mCoroutinesArray;
    std::vector<CoroutineQueueItem> mWaitQueue;
    int64_t mCoroutineIDAccumulator = kFirstCoroutineID;
    bool mIsInitialized = false;
};

}  // namespace crowdrun
