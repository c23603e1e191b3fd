#pragma once
// Delayed calls for anyone, behaviours or plain classes: every routine runs on one hidden host
// "[CoroutineRunner]" that survives scene loads, so a call scheduled by a panel still runs
// after the panel is hidden or its scene is gone. Only StopCoroutine cancels one.
//
//     CoroutineHelper::DelayInvoke([this] { ShowNext(); }, 3, true);  // 3 s of real time
//     CoroutineHelper::DelayNextFrameInvoke([] { Log::Info("next frame"); });
//
// The timed and condition waits come from per-kind pools of 100 made up front, so a delayed
// call in steady state makes no wait object. A wait ends at the first step at which the
// elapsed time is strictly greater than the delay; a delay of 0 therefore never runs its
// action during the call itself.
//
// Live routine count: routines started here that have neither finished nor been stopped.
// Everything here belongs to the main thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/routine.h"

namespace crowdrun {

class CoroutineGroup;
class CoroutinePool;

// Idle instances of T, oldest first. Never keeps more than mDefaultSize of them.
template <class T>
class CoroutineHelper_SimplePool {
public:
    using CreateInstanceFunc = std::function<std::unique_ptr<T>()>;

    CoroutineHelper_SimplePool(int32_t defaultSize, CreateInstanceFunc createInstanceFunc)
        : mDefaultSize(defaultSize), mCreateInstanceFunc(std::move(createInstanceFunc)) {
        for (int32_t i = 0; i < mDefaultSize; ++i) mSource.push_back(mCreateInstanceFunc());
    }

    // The instance keeps whatever its last use left in it: callers set what they rely on.
    std::unique_ptr<T> Spawn() {
        if (mSource.empty()) mSource.push_back(mCreateInstanceFunc());
        std::unique_ptr<T> item = std::move(mSource.front());
        mSource.pop_front();
        return item;
    }

    // A full pool drops the item.
    void Despawn(std::unique_ptr<T> item) {
        if (!item) return;
        if (static_cast<int32_t>(mSource.size()) == mDefaultSize) return;
        mSource.push_back(std::move(item));
    }

    int32_t QueueCount() const { return static_cast<int32_t>(mSource.size()); }
    int32_t DefaultSize() const { return mDefaultSize; }

private:
    int32_t mDefaultSize;
    CreateInstanceFunc mCreateInstanceFunc;
    std::deque<std::unique_ptr<T>> mSource;
};

// [SECTION] Wait objects. Each is a routine whose step returns true while the wait goes on;
// Reset(argument) prepares it for one use.

class CoroutineHelper_WaitForSeconds : public IRoutine {
public:
    float mBeginTime = 0;
    float mWaitSecondsTime = 0;

    CoroutineHelper_WaitForSeconds* Reset(float waitSecondTime);
    void Reset() override {}
    bool MoveNext() override;
};

class CoroutineHelper_WaitForSecondsRealtime : public IRoutine {
public:
    float mBeginTime = 0;
    float mWaitSecondsTime = 0;

    CoroutineHelper_WaitForSecondsRealtime* Reset(float waitSecondTime);
    void Reset() override {}
    bool MoveNext() override;
};

class CoroutineHelper_WaitUntil : public IRoutine {
public:
    std::function<bool()> mWaitUntilFunc;

    CoroutineHelper_WaitUntil* Reset(std::function<bool()> waitUntilFunc);
    void Reset() override {}
    bool MoveNext() override { return !mWaitUntilFunc(); }
};

class CoroutineHelper_WaitWhile : public IRoutine {
public:
    std::function<bool()> mWaitWhileFunc;

    CoroutineHelper_WaitWhile* Reset(std::function<bool()> waitWhileFunc);
    void Reset() override {}
    bool MoveNext() override { return mWaitWhileFunc(); }
};

// [SECTION] The host.

class CoroutineRunner : public Behaviour {
    CROWDRUN_COMPONENT(CoroutineRunner)
public:
    static constexpr const char* kObjectName = "[CoroutineRunner]";
    // While an engine runs: the live host, made (and kept across scene loads) when there is
    // none. Without an engine: whatever was stored, made nothing.
    static CoroutineRunner* Instance();

private:
    static inline Ref<CoroutineRunner> mInstance;
};

class CoroutineHelper_Factory {
public:
    CoroutineGroup CreateCoroutineGroup(int capacity = 10) const;
    // Not yet initialised; the pool refers to itself once it is, hence the pointer.
    std::unique_ptr<CoroutinePool> CreateCoroutinePool(int poolSize,
                                                       int waitQueueCapacity = 3) const;
};

class CoroutineHelper {
public:
    CoroutineHelper() = delete;

    static RoutineHandle StartCoroutine(std::unique_ptr<IRoutine> routine);
    template <class R>
    requires std::is_base_of_v<IRoutine, std::decay_t<R>> &&
        (!std::is_pointer_v<std::decay_t<R>>)static RoutineHandle StartCoroutine(R&& routine) {
        return StartCoroutine(
            std::unique_ptr<IRoutine>(std::make_unique<std::decay_t<R>>(std::forward<R>(routine))));
    }
    // Lowers the live count only for a routine that is still live, so stopping a finished or
    // already stopped routine leaves the count alone.
    static void StopCoroutine(const RoutineHandle& routine);

    static RoutineHandle DelayNextFrameInvoke(std::function<void()> action);
    static RoutineHandle DelayInvoke(std::function<void()> action, float seconds,
                                     bool ignoreTimeScale = false);
    // An empty condition logs an error and starts nothing.
    static RoutineHandle WaitUntil(std::function<bool()> condition, std::function<void()> action);
    static RoutineHandle WaitWhile(std::function<bool()> condition, std::function<void()> action);

    static CoroutineRunner* GetCoroutineBehaviour() { return CoroutineRunner::Instance(); }

    static CoroutineHelper_SimplePool<CoroutineHelper_WaitForSecondsRealtime>&
    Pool_WaitForSecondsRealtime();
    static CoroutineHelper_SimplePool<CoroutineHelper_WaitForSeconds>& Pool_WaitForSeconds();
    static CoroutineHelper_SimplePool<CoroutineHelper_WaitUntil>& Pool_WaitUntil();
    static CoroutineHelper_SimplePool<CoroutineHelper_WaitWhile>& Pool_WaitWhile();
    // Idle pooled wait objects of all four kinds.
    static int64_t PoolTotalSize();
    static int64_t CoroutineCount();
    static CoroutineHelper_Factory& Factory();

    static constexpr int32_t kDefaultPoolSize = 100;

    // One live routine's place in the count; shared by the counting wrapper and the lookup
    // that StopCoroutine uses.
    struct LiveMark {
        bool counted = false;
        const RoutineState* key = nullptr;
    };

private:
    friend class CoroutineStatistics;
    struct Statics;
    static Statics& S();
    static void Release(LiveMark& mark);
};

// Handles of routines started through the helper, to stop them together. A routine that
// finished by itself stays listed until it is stopped or the list is emptied.
class CoroutineGroup {
public:
    explicit CoroutineGroup(int capacity);

    RoutineHandle StartCoroutine(std::unique_ptr<IRoutine> routine);
    template <class R>
    requires std::is_base_of_v<IRoutine, std::decay_t<R>> &&
        (!std::is_pointer_v<std::decay_t<R>>)RoutineHandle StartCoroutine(R&& routine) {
        return Keep(CoroutineHelper::StartCoroutine(std::forward<R>(routine)));
    }
    RoutineHandle DelayNextFrameInvoke(std::function<void()> action);
    RoutineHandle DelayInvoke(std::function<void()> action, float seconds,
                              bool ignoreTimeScale = false);
    RoutineHandle WaitUntil(std::function<bool()> condition, std::function<void()> action);
    RoutineHandle WaitWhile(std::function<bool()> condition, std::function<void()> action);

    void StopCoroutine(const RoutineHandle& routine);
    void StopAllCoroutines();

    int64_t CoroutineCount() const { return static_cast<int64_t>(mCoroutineList.size()); }

private:
    RoutineHandle Keep(RoutineHandle handle);
    std::vector<RoutineHandle> mCoroutineList;
};

}  // namespace crowdrun
