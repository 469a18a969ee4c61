// Routines: C++20 coroutines that run across frames on a component, like
//     Engine::Routine Blink() { for (;;) { Toggle(); co_await Engine::WaitForSeconds{0.5f}; } }
//     StartCoroutine(Blink());
// The first step runs inside StartCoroutine; each later step runs in the routine
// phase of a later frame (after every Update, before LateUpdate). A routine ends,
// without running its remaining steps, when its component's object is deactivated
// or destroyed.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace Engine {

class Component;

/// Waits `Seconds` of game time (scaled; stands still while the time scale is 0).
struct WaitForSeconds {
    float Seconds = 0;
};
/// Waits `Seconds` of real time (unscaled).
struct WaitForSecondsRealtime {
    float Seconds = 0;
};
/// Waits until the next frame.
struct WaitForNextFrame {};
inline WaitForNextFrame NextFrame() { return {}; }

/// Names a started routine, for StopCoroutine. Empty when the routine was refused.
struct RoutineHandle {
    std::uint32_t Id = 0;
    explicit operator bool() const { return Id != 0; }
};

enum class RoutineWait : std::uint8_t { Frame, GameTime, RealTime };

class Routine {
public:
    struct promise_type {
        RoutineWait Wait = RoutineWait::Frame;
        double Until = 0;
        std::exception_ptr Error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { Error = std::current_exception(); }

        struct Awaiter {
            RoutineWait Wait;
            double Seconds;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> handle) const noexcept;
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForSeconds wait) const { return {RoutineWait::GameTime, wait.Seconds}; }
        Awaiter await_transform(WaitForSecondsRealtime wait) const { return {RoutineWait::RealTime, wait.Seconds}; }
        Awaiter await_transform(WaitForNextFrame) const { return {RoutineWait::Frame, 0}; }

        // Routine frames come from a free list: starting one should not cost a malloc.
        static void* operator new(std::size_t size);
        static void operator delete(void* pointer, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }
    /// Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle handle = _handle;
        _handle = {};
        return handle;
    }

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle _handle;
};

/// Runs the routines and the delayed calls of all components. Owned by the Runtime.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    RoutineHandle Start(Component& owner, Routine routine);
    void Invoke(Component& owner, std::function<void()> action, float delaySeconds);
    void Stop(RoutineHandle handle);
    /// Stops every routine of `owner`; with `includeInvokes` also its delayed calls.
    void StopAll(Component& owner, bool includeInvokes);
    void CancelInvokes(Component& owner);
    /// Runs every step and call that is due in this frame's routine phase.
    void Tick();
    /// Routines and calls still waiting.
    std::size_t PendingCount() const;

private:
    struct Entry {
        Routine::Handle Coroutine;     // empty for a delayed call
        std::function<void()> Action;  // the delayed call
        Component* Owner = nullptr;
        std::uint32_t Id = 0;
        RoutineWait Wait = RoutineWait::Frame;
        double Until = 0;
        std::int64_t ReadyFrame = 0;
        bool Running = false;
        bool Dead = false;
    };
    void Finish(std::size_t index);
    void Resume(std::size_t index);
    void Compact();

    std::vector<Entry> _entries;
    std::uint32_t _nextId = 1;
    int _ticking = 0;
    std::size_t _dead = 0;
};

}  // namespace Engine
