/*
 * Steps each slot's routine from a persistent TaskRunner that the host resumes. StartCoroutine
 * hands a routine to an idle slot's Task or to the queue; when a slot's routine ends,
 * OnTaskFinished calls DetectTaskWaitCoroutine to bring in the next queued one. Initialization has
 * to run first, because it creates the tasks, their callbacks and their runners. A soft stop sets
 * a flag that the runner reads after a step, while a hard stop replaces the runner itself.
 */
#include "meta/routines/coroutine_pool.h"

#include <algorithm>

#include "meta/routines/coroutine_helper.h"
#include "platform/log/log.h"

namespace crowdrun {

// The runner of one slot. Each host step: an idle slot waits a frame; a busy one steps its
// routine and waits for whatever that routine waits for; a finished (or softly stopped) one
// empties the slot, reports it and waits a frame.
class TaskRunner : public IRoutine {
public:
    explicit TaskRunner(const std::shared_ptr<CoroutinePool::Task>& task)
        : task_(task), generation_(task->runnerGeneration_) {}

    bool MoveNext() override {
        current_ = nullptr;
        std::shared_ptr<CoroutinePool::Task> task = task_.lock();
        // Tick raises the task's counter for each new runner, so a replaced runner ends here
        // without stepping the routine that now belongs to its successor.
        if (!task || task->runnerGeneration_ != generation_) return false;
        if (!task->mCurrentTask) return true;

        // Held here as well: the routine may stop itself (and so empty its slot) mid-step.
        std::shared_ptr<IRoutine> routine = task->mCurrentTask;
        bool more = routine->MoveNext();
        if (task->runnerGeneration_ != generation_) return false;  // hard-stopped meanwhile
        if (task->mCurrentTask != routine) return true;
        // The flag is read after the step, so a routine stopped between frames still steps once,
        // and whatever it yields in that step is not waited for.
        if (more && !task->mHasAbortRequire) {
            current_ = routine->Current();
            return true;
        }
        // A stop request names one routine: it must not carry over to the slot's next one.
        task->mHasAbortRequire = false;
        // The slot must be empty before the callback runs: DetectTaskWaitCoroutine looks for an
        // idle slot, and with all the others busy it would find none and leave the queue waiting.
        task->mCurrentTask.reset();
        if (task->OnTaskFinished) task->OnTaskFinished();
        return true;
    }
    IRoutine* Current() override { return current_; }

private:
    std::weak_ptr<CoroutinePool::Task> task_;
    uint64_t generation_;
    // Not owned. MoveNext clears it first, so a step that finishes the routine leaves null here
    // instead of a pointer into it.
    IRoutine* current_ = nullptr;
};

// [SECTION] Task

void CoroutinePool::Task::Init() {
    mHasAbortRequire = false;
    mCurrentTask.reset();
}

void CoroutinePool::Task::SetTask(std::shared_ptr<IRoutine> task, int64_t taskID) {
    mCurrentTask = std::move(task);
    mCurrentTaskID = taskID;
}

std::unique_ptr<IRoutine> CoroutinePool::Task::Tick() {
    // Raised before the runner is built, because its constructor copies the value. The first Tick
    // gives its runner 1; a restart moves the counter to 2, and the runner holding 1 returns
    // false.
    ++runnerGeneration_;
    return std::make_unique<TaskRunner>(shared_from_this());
}

// [SECTION] Pool

CoroutinePool::CoroutinePool(int poolSize, int waitQueueCapacity)
    : mCoroutinesArray(static_cast<size_t>(std::max(poolSize, 0))) {
    // This only reserves memory; the queue may grow past the given capacity.
    mWaitQueue.reserve(static_cast<size_t>(std::max(waitQueueCapacity, 0)));
}

CoroutinePool::~CoroutinePool() {
    for (CoroutineInfo& slot : mCoroutinesArray) {
        if (!slot.Task) continue;
        // The callback captures the pool. If a routine destroys the pool during its own step,
        // MoveNext still holds the Task and would otherwise call into the destroyed pool.
        slot.Task->OnTaskFinished = nullptr;
        if (slot.Coroutine && mCoroutineTeminator) mCoroutineTeminator(slot.Coroutine);
    }
}

void CoroutinePool::Initialization(CoroutineCreator customCoroutineCreator,
                                   CoroutineTeminator customCoroutineTeminator) {
    mCoroutineCreator = std::move(customCoroutineCreator);
    mCoroutineTeminator = std::move(customCoroutineTeminator);
    if (!mCoroutineCreator)
        mCoroutineCreator = [](std::unique_ptr<IRoutine> r) {
            return CoroutineHelper::StartCoroutine(std::move(r));
        };
    if (!mCoroutineTeminator)
        mCoroutineTeminator = [](const RoutineHandle& h) { CoroutineHelper::StopCoroutine(h); };
    for (CoroutineInfo& slot : mCoroutinesArray) {
        auto task = std::make_shared<Task>();
        task->Init();
        task->OnTaskFinished = [this] { DetectTaskWaitCoroutine(); };
        slot.Task = task;
        slot.Coroutine = mCoroutineCreator(task->Tick());
    }
    mIsInitialized = true;
}

int64_t CoroutinePool::NextID() {
    int64_t id = mCoroutineIDAccumulator;
    // For example, 9223372036854775806 is followed by -9223372036854775807.
    mCoroutineIDAccumulator = id == std::numeric_limits<int64_t>::max() - 1
                                  ? std::numeric_limits<int64_t>::min() + 1
                                  : id + 1;
    return id;
}

CoroutinePool::CoroutineExecuteResult CoroutinePool::StartCoroutine(
    std::unique_ptr<IRoutine> routine) {
    if (!mIsInitialized) {
        Log::Error(
            "CoroutinePool.StartCoroutine: the pool is not initialised, the routine was dropped");
        // A refusal also reports QueueWait, so callers must compare the identifier to tell it from
        // a queued start.
        return {kRefusedCoroutineID, ExecuteResultEnum::QueueWait};
    }
    // IsIdle means a null routine, so a slot given one would still look free although an
    // identifier had been handed out for it.
    if (!routine) {
        Log::Error("CoroutinePool.StartCoroutine: no routine given");
        return {kRefusedCoroutineID, ExecuteResultEnum::QueueWait};
    }
    int64_t id = NextID();
    for (CoroutineInfo& slot : mCoroutinesArray) {
        if (slot.Task && slot.Task->IsIdle()) {
            slot.Task->SetTask(std::move(routine), id);
            return {id, ExecuteResultEnum::ImmediateExecute};
        }
    }
    mWaitQueue.push_back({id, std::move(routine)});
    return {id, ExecuteResultEnum::QueueWait};
}

void CoroutinePool::TryStartCoroutineInPool(std::unique_ptr<IRoutine> routine) {
    if (!mIsInitialized) {
        Log::Error(
            "CoroutinePool.TryStartCoroutineInPool: the pool is not initialised, the routine was "
            "dropped");
        return;
    }
    if (HasCoroutineIdle()) {
        StartCoroutine(std::move(routine));
        return;
    }
    // The handle is discarded, so the pool's destructor does not stop this routine either.
    mCoroutineCreator(std::move(routine));
}

bool CoroutinePool::StopCoroutine(int64_t coroutineID) {
    for (auto it = mWaitQueue.begin(); it != mWaitQueue.end(); ++it) {
        if (it->CoroutineID == coroutineID) {
            mWaitQueue.erase(it);
            return true;
        }
    }
    for (CoroutineInfo& slot : mCoroutinesArray) {
        if (slot.Task && slot.Task->CurrentCoroutineID() == coroutineID) {
            slot.Task->Abort();
            return true;
        }
    }
    return false;
}

void CoroutinePool::RestartSlot(CoroutineInfo& slot) {
    if (!slot.Coroutine) return;
    // The old runner is stopped before its task is emptied and given a new one. When a routine
    // hard-stops itself, MoveNext's own reference keeps it alive until its step returns. Nothing
    // is taken from the queue here.
    mCoroutineTeminator(slot.Coroutine);
    slot.Task->Init();
    slot.Task->OnTaskFinished = [this] { DetectTaskWaitCoroutine(); };
    slot.Coroutine = mCoroutineCreator(slot.Task->Tick());
}

void CoroutinePool::ImmediateStopCoroutine(int64_t coroutineID) {
    for (auto it = mWaitQueue.begin(); it != mWaitQueue.end(); ++it) {
        if (it->CoroutineID == coroutineID) {
            mWaitQueue.erase(it);
            return;
        }
    }
    for (CoroutineInfo& slot : mCoroutinesArray) {
        if (slot.Task && slot.Task->CurrentCoroutineID() == coroutineID) {
            RestartSlot(slot);
            return;
        }
    }
}

void CoroutinePool::ImmediateStopAllCoroutines() {
    for (CoroutineInfo& slot : mCoroutinesArray)
        if (slot.Task) RestartSlot(slot);
    mWaitQueue.clear();
}

int CoroutinePool::GetRuningCoroutineCount() const {
    return static_cast<int>(
        std::count_if(mCoroutinesArray.begin(), mCoroutinesArray.end(),
                      [](const CoroutineInfo& s) { return s.Task && !s.Task->IsIdle(); }));
}

void CoroutinePool::DetectTaskWaitCoroutine() {
    if (mWaitQueue.empty()) return;
    for (CoroutineInfo& slot : mCoroutinesArray) {
        if (slot.Task && slot.Task->IsIdle()) {
            CoroutineQueueItem item = std::move(mWaitQueue.front());
            mWaitQueue.erase(mWaitQueue.begin());
            slot.Task->SetTask(std::move(item.Enumerator), item.CoroutineID);
            return;
        }
    }
}

}  // namespace crowdrun
