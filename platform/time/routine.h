#pragma once
// Resumable routines.
//
// The protocol: MoveNext() advances a routine and returns true while it has more to do;
// Current() is what it waits for before the next step: nothing (continue next frame) or an
// inner routine. The host (a behaviour, see Behaviour::StartCoroutine) runs the first step at
// once and later steps once per frame, in the routines stage of the frame. An inner routine
// is stepped at once when yielded and then once per frame until its MoveNext returns false;
// then the outer routine continues in that same step. A stopped routine never steps again.
// Routines end when their behaviour is destroyed or its object deactivated.
//
// C++20 coroutines are the pleasant way to write one:
//
//     Routine Blink(GameObject* o) {
//         while (true) {
//             o->SetActive(!o->activeSelf());
//             co_yield WaitForSeconds(0.5f);
//         }
//     }
//
// co_yield nullptr waits a frame; co_yield of a routine value (WaitForSeconds, another
// Routine) runs it as an inner routine; co_yield of an IRoutine* runs a routine owned
// elsewhere (pooled wait objects).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace crowdrun {

class IRoutine {
public:
    virtual ~IRoutine() = default;
    virtual bool MoveNext() = 0;
    virtual IRoutine* Current() { return nullptr; }
    virtual void Reset() {}
};

struct RoutineState {
    bool running = true;
};

// Stops a routine; empty handles do nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const { return state_ && state_->running; }
    explicit operator bool() const { return state_ != nullptr; }
    bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }
    const std::shared_ptr<RoutineState>& State() const { return state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

class Routine : public IRoutine {
public:
    struct promise_type {
        std::unique_ptr<IRoutine> owned;
        IRoutine* current = nullptr;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always yield_value(std::nullptr_t) {
            owned.reset();
            current = nullptr;
            return {};
        }
        std::suspend_always yield_value(IRoutine* r) {
            owned.reset();
            current = r;
            return {};
        }
        template <class R>
        requires std::is_base_of_v<IRoutine, std::decay_t<R>> &&
            (!std::is_pointer_v<std::decay_t<R>>)std::suspend_always yield_value(R&& r) {
            owned = std::make_unique<std::decay_t<R>>(std::forward<R>(r));
            current = owned.get();
            return {};
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() override {
        if (handle_) handle_.destroy();
    }

    bool MoveNext() override;
    IRoutine* Current() override { return handle_ ? handle_.promise().current : nullptr; }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

// Waits on the scaled clock: keeps waiting while the elapsed time is at most `seconds`.
class WaitForSeconds : public IRoutine {
public:
    explicit WaitForSeconds(float seconds);
    bool MoveNext() override;

private:
    double begin_;
    float seconds_;
};

// Same on the unscaled clock: runs while the time scale is 0.
class WaitForSecondsRealtime : public IRoutine {
public:
    explicit WaitForSecondsRealtime(float seconds);
    bool MoveNext() override;

private:
    double begin_;
    float seconds_;
};

class WaitUntil : public IRoutine {
public:
    explicit WaitUntil(std::function<bool()> condition) : condition_(std::move(condition)) {}
    bool MoveNext() override { return !condition_(); }

private:
    std::function<bool()> condition_;
};

class WaitWhile : public IRoutine {
public:
    explicit WaitWhile(std::function<bool()> condition) : condition_(std::move(condition)) {}
    bool MoveNext() override { return condition_(); }

private:
    std::function<bool()> condition_;
};

}  // namespace crowdrun
