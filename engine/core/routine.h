#pragma once

#include "engine/core/component.h"

#include "engine/core/coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds };

// The engine's record of one running routine (and of the routine it is awaiting, if any).
struct RoutineState {
    uint64_t id = 0;
    ObjectId owner;
    Component* ownerPtr = nullptr;
    uint32_t epoch = 0;
    // The outermost coroutine (owned here) and the innermost one waiting right now.
    std::coroutine_handle<> root;
    std::coroutine_handle<> current;
    WaitKind wait = WaitKind::None;
    uint64_t waitFrame = 0;
    double until = 0;
    bool running = false;
    bool done = false;
    bool stopRequested = false;
};

// A coroutine that runs across frames: `co_await NextFrame()`, `co_await WaitSeconds(s)`,
// `co_await WaitRealSeconds(s)`, or `co_await` another Routine to run it to its end first.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    [[nodiscard]] Handle handle() const { return _handle; }
    Handle release() { return std::exchange(_handle, {}); }

    // Awaiting a routine from a routine runs it in place; the caller goes on when it ends.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const {
        if (_handle && _handle.promise().exception) std::rethrow_exception(_handle.promise().exception);
    }

private:
    Handle _handle;
};

namespace detail {
void BeginWait(Routine::Handle h, WaitKind kind, double seconds);
}

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::NextFrame, 0); }
    void await_resume() const noexcept {}
};

// Waits in scaled time: frozen while the time scale is 0. A wait of 0 resumes next frame.
struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::ScaledSeconds, seconds); }
    void await_resume() const noexcept {}
};

// Waits in unscaled (real) time.
struct WaitRealSeconds {
    float seconds;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::RealSeconds, seconds); }
    void await_resume() const noexcept {}
};

}  // namespace engine
