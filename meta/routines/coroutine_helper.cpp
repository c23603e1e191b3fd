// Index: [SECTION] Wait objects, Static state made on first use, The private routines,
// CoroutineRunner, CoroutineHelper, CoroutineGroup, Factory. The debug overlay is in
// coroutine_debugger.cpp.
#include "meta/routines/coroutine_helper.h"

#include <algorithm>

#include "meta/routines/coroutine_pool.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/time/time.h"

namespace crowdrun {

// [SECTION] Wait objects

CoroutineHelper_WaitForSeconds* CoroutineHelper_WaitForSeconds::Reset(float waitSecondTime) {
    // The clock starts here and not at construction, since a pooled object may have been idle for
    // long.
    mBeginTime = Time::time();
    mWaitSecondsTime = waitSecondTime;
    return this;
}

bool CoroutineHelper_WaitForSeconds::MoveNext() {
    // Measured on scaled time, so the wait stands still while the time scale is 0. A 3 s wait
    // begun at 10 still holds at exactly 13 and ends at the first step after it.
    return Time::time() - mBeginTime <= mWaitSecondsTime;
}

CoroutineHelper_WaitForSecondsRealtime* CoroutineHelper_WaitForSecondsRealtime::Reset(
    float waitSecondTime) {
    // Unscaled time keeps this wait running while the game is paused through the time scale. Reset
    // and MoveNext must read the same clock.
    mBeginTime = Time::unscaledTime();
    mWaitSecondsTime = waitSecondTime;
    return this;
}

bool CoroutineHelper_WaitForSecondsRealtime::MoveNext() {
    return Time::unscaledTime() - mBeginTime <= mWaitSecondsTime;
}

CoroutineHelper_WaitUntil* CoroutineHelper_WaitUntil::Reset(std::function<bool()> waitUntilFunc) {
    mWaitUntilFunc = std::move(waitUntilFunc);
    return this;
}

CoroutineHelper_WaitWhile* CoroutineHelper_WaitWhile::Reset(std::function<bool()> waitWhileFunc) {
    mWaitWhileFunc = std::move(waitWhileFunc);
    return this;
}

// [SECTION] Static state, made on first use

struct CoroutineHelper::Statics {
    // Each pool fills itself on construction, so the first call to S() makes 400 wait objects, 100
    // of each kind.
    CoroutineHelper_SimplePool<CoroutineHelper_WaitForSecondsRealtime> mPool_WaitForSecondsRealtime{
        kDefaultPoolSize,
        [] { return std::make_unique<CoroutineHelper_WaitForSecondsRealtime>(); }};
    CoroutineHelper_SimplePool<CoroutineHelper_WaitForSeconds> mPool_WaitForSeconds{
        kDefaultPoolSize, [] { return std::make_unique<CoroutineHelper_WaitForSeconds>(); }};
    CoroutineHelper_SimplePool<CoroutineHelper_WaitUntil> mPool_WaitUntil{
        kDefaultPoolSize, [] { return std::make_unique<CoroutineHelper_WaitUntil>(); }};
    CoroutineHelper_SimplePool<CoroutineHelper_WaitWhile> mPool_WaitWhile{
        kDefaultPoolSize, [] { return std::make_unique<CoroutineHelper_WaitWhile>(); }};
    CoroutineHelper_Factory mFactory;
    // Raised in CoroutineStatistics's first step and lowered only in Release.
    int64_t mCoroutineCount = 0;
    // Live routines by their host state, for StopCoroutine.
    std::unordered_map<const RoutineState*, std::weak_ptr<LiveMark>> live;
};

CoroutineHelper::Statics& CoroutineHelper::S() {
    // Never destroyed: routines torn down with an engine at exit may still report to it.
    static Statics* statics = new Statics();
    return *statics;
}

// A routine's end, its destruction and StopCoroutine can all arrive here for the same mark. The
// counted flag lets only the first of them lower the count.
void CoroutineHelper::Release(LiveMark& mark) {
    if (!mark.counted) return;
    mark.counted = false;
    Statics& s = S();
    --s.mCoroutineCount;
    // The key is an address that a later routine state may reuse, so the entry has to go with the
    // routine. It is null for a routine that ended before StartCoroutine listed it.
    if (mark.key) s.live.erase(mark.key);
    mark.key = nullptr;
}

// [SECTION] The private routines

// Counts the wrapped routine as live from its first step until it ends, is stopped or is
// dropped by the host (an error, the host's destruction).
class CoroutineStatistics : public IRoutine {
public:
    CoroutineStatistics(std::unique_ptr<IRoutine> routine,
                        std::shared_ptr<CoroutineHelper::LiveMark> mark)
        : routine_(std::move(routine)), mark_(std::move(mark)) {}
    ~CoroutineStatistics() override { CoroutineHelper::Release(*mark_); }

    // Takes two steps. The first counts the routine and hands the wrapped one to the host through
    // Current(); the host comes back for the second once that has ended, and the count drops.
    bool MoveNext() override {
        if (step_++ == 0) {
            mark_->counted = true;
            ++CoroutineHelper::S().mCoroutineCount;
            return true;
        }
        CoroutineHelper::Release(*mark_);
        return false;
    }
    IRoutine* Current() override { return step_ == 1 ? routine_.get() : nullptr; }

private:
    std::unique_ptr<IRoutine> routine_;
    std::shared_ptr<CoroutineHelper::LiveMark> mark_;
    int step_ = 0;
};

namespace {

// The first step only yields, and the action runs on the second. An empty action is accepted and
// simply does nothing.
class DelayFrameFunc : public IRoutine {
public:
    explicit DelayFrameFunc(std::function<void()> action) : action_(std::move(action)) {}
    bool MoveNext() override {
        if (step_++ == 0) return true;
        if (action_) action_();
        return false;
    }

private:
    std::function<void()> action_;
    int step_ = 0;
};

// Yields a pooled wait object once, then runs the action. If the routine is stopped during the
// wait, the object is destroyed with it instead of returning to the pool, which makes a new one
// when it runs empty.
class DelaySecondsFunc : public IRoutine {
public:
    DelaySecondsFunc(std::function<void()> action, float seconds, bool ignoreTimeScale)
        : action_(std::move(action)), seconds_(seconds), ignoreTimeScale_(ignoreTimeScale) {}

    bool MoveNext() override {
        if (step_++ == 0) {
            if (ignoreTimeScale_) {
                realtime_ = CoroutineHelper::Pool_WaitForSecondsRealtime().Spawn();
                // Reset must follow Spawn at once, because the object still carries the start time
                // and length of its last use. The delay therefore counts from this first step.
                realtime_->Reset(seconds_);
            } else {
                scaled_ = CoroutineHelper::Pool_WaitForSeconds().Spawn();
                scaled_->Reset(seconds_);
            }
            return true;
        }
        // The action runs before the wait object goes back; if it throws, the object is lost.
        if (action_) action_();
        // Just one of the two pointers is set, depending on ignoreTimeScale_, so one object goes
        // back to the pool it came from.
        if (realtime_) CoroutineHelper::Pool_WaitForSecondsRealtime().Despawn(std::move(realtime_));
        if (scaled_) CoroutineHelper::Pool_WaitForSeconds().Despawn(std::move(scaled_));
        return false;
    }
    IRoutine* Current() override {
        if (step_ != 1) return nullptr;
        return realtime_ ? static_cast<IRoutine*>(realtime_.get()) : scaled_.get();
    }

private:
    std::function<void()> action_;
    float seconds_;
    bool ignoreTimeScale_;
    std::unique_ptr<CoroutineHelper_WaitForSecondsRealtime> realtime_;
    std::unique_ptr<CoroutineHelper_WaitForSeconds> scaled_;
    int step_ = 0;
};

// Serves both condition waits. The wait object tests the condition at its own steps, so this
// routine resumes only when WaitUntil's condition has become true or WaitWhile's has become false,
// and then runs the action once.
template <class Wait>
class ConditionFunc : public IRoutine {
public:
    using PoolGetter = CoroutineHelper_SimplePool<Wait>& (*)();
    ConditionFunc(PoolGetter pool, std::function<bool()> condition, std::function<void()> action)
        : pool_(pool), condition_(std::move(condition)), action_(std::move(action)) {}

    bool MoveNext() override {
        if (step_++ == 0) {
            wait_ = pool_().Spawn();
            // The condition moves into the wait object, which leaves condition_ unusable. That is
            // fine because this branch runs once.
            wait_->Reset(std::move(condition_));
            return true;
        }
        if (action_) action_();
        // As with the timed delay, the object is returned only after the action, so an action that
        // starts another wait draws a different object.
        pool_().Despawn(std::move(wait_));
        return false;
    }
    IRoutine* Current() override { return step_ == 1 ? wait_.get() : nullptr; }

private:
    PoolGetter pool_;
    std::function<bool()> condition_;
    std::function<void()> action_;
    std::unique_ptr<Wait> wait_;
    int step_ = 0;
};

}  // namespace

// [SECTION] CoroutineRunner

CoroutineRunner* CoroutineRunner::Instance() {
    Engine* engine = Engine::TryCurrent();
    // Without an engine there is nothing to attach a host to, so callers must be ready for null.
    if (!engine) return mInstance.Get();
    CoroutineRunner* host = mInstance.Get();
    // A host already on its way out can still be reachable, and routines started on it would go
    // down with it, so a new one is made.
    if (!host || host->IsBeingDestroyed()) {
        GameObject* go = GameObject::Create(kObjectName);
        host = go->AddComponent<CoroutineRunner>();
        mInstance = host;
        // Without this the next scene load would destroy the host together with every pending
        // delayed call.
        engine->MarkPersistent(*go);
    }
    return host;
}

// [SECTION] CoroutineHelper

RoutineHandle CoroutineHelper::StartCoroutine(std::unique_ptr<IRoutine> routine) {
    if (!routine) {
        Log::Error("CoroutineHelper.StartCoroutine: no routine given");
        return {};
    }
    Statics& s = S();
    CoroutineRunner* host = CoroutineRunner::Instance();
    if (!host) {
        Log::Error("CoroutineHelper.StartCoroutine: no engine is running, the routine was dropped");
        return {};
    }
    // The wrapper shares ownership of the mark while the live table holds it weakly, so the table
    // never keeps a finished routine's mark alive.
    auto mark = std::make_shared<LiveMark>();
    RoutineHandle handle =
        host->StartCoroutine(std::make_unique<CoroutineStatistics>(std::move(routine), mark));
    // The mark is counted here only if the first step already ran inside the host's StartCoroutine
    // and the routine is still going. One that ended at once has been released, and listing it now
    // would leave an entry that no later Release erases.
    if (mark->counted && handle.State()) {
        mark->key = handle.State().get();
        s.live[mark->key] = mark;
    }
    return handle;
}

// The count drops here, before the scheduler acts. When the wrapper is destroyed afterwards, its
// own Release finds the mark uncounted and does nothing.
void CoroutineHelper::StopCoroutine(const RoutineHandle& routine) {
    if (!routine.State()) return;
    Statics& s = S();
    auto it = s.live.find(routine.State().get());
    if (it != s.live.end()) {
        // The locked pointer keeps the mark alive during Release, which erases the table entry, so
        // the iterator must not be used after that call.
        if (auto mark = it->second.lock()) {
            Release(*mark);
        } else {
            s.live.erase(it);
        }
    }
    // Also reached for routines missing from the table: a handle that was not started through this
    // helper is still passed on to the scheduler.
    if (Engine* engine = Engine::TryCurrent()) engine->scheduler().StopRoutine(routine);
}

RoutineHandle CoroutineHelper::DelayNextFrameInvoke(std::function<void()> action) {
    return StartCoroutine(std::make_unique<DelayFrameFunc>(std::move(action)));
}

RoutineHandle CoroutineHelper::DelayInvoke(std::function<void()> action, float seconds,
                                           bool ignoreTimeScale) {
    return StartCoroutine(
        std::make_unique<DelaySecondsFunc>(std::move(action), seconds, ignoreTimeScale));
}

RoutineHandle CoroutineHelper::WaitUntil(std::function<bool()> condition,
                                         std::function<void()> action) {
    // Calling an empty std::function throws, which would otherwise surface only later, inside a
    // step of the host.
    if (!condition) {
        Log::Error("CoroutineHelper.WaitUntil: no condition given, nothing was started");
        return {};
    }
    // The pool is passed as a getter, so the routine looks it up when it spawns and despawns its
    // wait object.
    return StartCoroutine(std::make_unique<ConditionFunc<CoroutineHelper_WaitUntil>>(
        &CoroutineHelper::Pool_WaitUntil, std::move(condition), std::move(action)));
}

RoutineHandle CoroutineHelper::WaitWhile(std::function<bool()> condition,
                                         std::function<void()> action) {
    if (!condition) {
        Log::Error("CoroutineHelper.WaitWhile: no condition given, nothing was started");
        return {};
    }
    return StartCoroutine(std::make_unique<ConditionFunc<CoroutineHelper_WaitWhile>>(
        &CoroutineHelper::Pool_WaitWhile, std::move(condition), std::move(action)));
}

CoroutineHelper_SimplePool<CoroutineHelper_WaitForSecondsRealtime>&
CoroutineHelper::Pool_WaitForSecondsRealtime() {
    return S().mPool_WaitForSecondsRealtime;
}
CoroutineHelper_SimplePool<CoroutineHelper_WaitForSeconds>& CoroutineHelper::Pool_WaitForSeconds() {
    return S().mPool_WaitForSeconds;
}
CoroutineHelper_SimplePool<CoroutineHelper_WaitUntil>& CoroutineHelper::Pool_WaitUntil() {
    return S().mPool_WaitUntil;
}
CoroutineHelper_SimplePool<CoroutineHelper_WaitWhile>& CoroutineHelper::Pool_WaitWhile() {
    return S().mPool_WaitWhile;
}

// Objects in use are not included: from fresh pools the sum is 400, and one pending DelayInvoke
// makes it 399. The first operand is widened so that the whole sum is done in 64 bits.
int64_t CoroutineHelper::PoolTotalSize() {
    Statics& s = S();
    return int64_t{s.mPool_WaitForSecondsRealtime.QueueCount()} +
           s.mPool_WaitForSeconds.QueueCount() + s.mPool_WaitUntil.QueueCount() +
           s.mPool_WaitWhile.QueueCount();
}

int64_t CoroutineHelper::CoroutineCount() {
    return S().mCoroutineCount;
}

CoroutineHelper_Factory& CoroutineHelper::Factory() {
    return S().mFactory;
}

// [SECTION] CoroutineGroup

CoroutineGroup::CoroutineGroup(int capacity) {
    // A negative capacity such as -1 would turn into a huge size_t and make reserve throw, so it
    // is raised to 0. The capacity is no limit, as the list still grows past it.
    mCoroutineList.reserve(static_cast<size_t>(std::max(capacity, 0)));
}

// Keeps the handle even when the start failed and it is empty. Such an entry adds to the group's
// CoroutineCount, and stopping it has no effect.
RoutineHandle CoroutineGroup::Keep(RoutineHandle handle) {
    mCoroutineList.push_back(handle);
    return handle;
}

RoutineHandle CoroutineGroup::StartCoroutine(std::unique_ptr<IRoutine> routine) {
    return Keep(CoroutineHelper::StartCoroutine(std::move(routine)));
}
RoutineHandle CoroutineGroup::DelayNextFrameInvoke(std::function<void()> action) {
    return Keep(CoroutineHelper::DelayNextFrameInvoke(std::move(action)));
}
RoutineHandle CoroutineGroup::DelayInvoke(std::function<void()> action, float seconds,
                                          bool ignoreTimeScale) {
    return Keep(CoroutineHelper::DelayInvoke(std::move(action), seconds, ignoreTimeScale));
}
RoutineHandle CoroutineGroup::WaitUntil(std::function<bool()> condition,
                                        std::function<void()> action) {
    return Keep(CoroutineHelper::WaitUntil(std::move(condition), std::move(action)));
}
RoutineHandle CoroutineGroup::WaitWhile(std::function<bool()> condition,
                                        std::function<void()> action) {
    return Keep(CoroutineHelper::WaitWhile(std::move(condition), std::move(action)));
}

// The handle is passed to the helper whether or not the group lists it, so a routine started
// elsewhere is stopped too.
void CoroutineGroup::StopCoroutine(const RoutineHandle& routine) {
    auto it = std::find(mCoroutineList.begin(), mCoroutineList.end(), routine);
    if (it != mCoroutineList.end()) mCoroutineList.erase(it);
    CoroutineHelper::StopCoroutine(routine);
}

void CoroutineGroup::StopAllCoroutines() {
    // Calls the helper's StopCoroutine and not the group's own, which would erase from the list
    // while this loop walks it.
    for (const RoutineHandle& h : mCoroutineList) CoroutineHelper::StopCoroutine(h);
    mCoroutineList.clear();
}

// [SECTION] Factory

CoroutineGroup CoroutineHelper_Factory::CreateCoroutineGroup(int capacity) const {
    // The group has no destructor that stops anything: its routines run on after it is gone unless
    // StopAllCoroutines is called first.
    return CoroutineGroup(capacity);
}

std::unique_ptr<CoroutinePool> CoroutineHelper_Factory::CreateCoroutinePool(
    int poolSize, int waitQueueCapacity) const {
    return std::make_unique<CoroutinePool>(poolSize, waitQueueCapacity);
}

}  // namespace crowdrun
