// Asynchronous tasks on the main loop: C++20 coroutines that give a value later.
//     Engine::Task<int> CountDown() { co_await Engine::Delay(1.5f); co_return 3; }
//     Engine::Task<void> Play() { const int n = co_await CountDown(); Use(n); }
//     Play().Forget();
//
// Running: a task starts inside the call that makes it and runs until its first
// wait. Every later step runs on the main thread in the PreUpdate phase of a later
// frame, never inside the call that made its wait end:
//   - Yield() waits for the next frame;
//   - Delay(s) waits s seconds of real time (unscaled; a headless frame advances
//     real time by the Runtime's step), and at least until the next frame;
//   - awaiting a TaskCompletionSource's task resumes on the frame after the one in
//     which SetResult/SetException was called (or the next frame, when it was
//     called between frames);
//   - awaiting another task resumes in the same frame as that task ends, right
//     after it, so a chain of tasks costs no frame per level.
// Awaiting a task that has already ended goes on at once. A failure inside a task
// is kept in it and thrown again at every `co_await` of it.
//
// Ownership and lifetime: a Task is a shared handle on a result; copies name the
// same result. Dropping every handle never cancels the work: a suspended task's
// coroutine frame belongs to the task system until it ends. When the Runtime quits
// or ends, every suspended task is destroyed without resuming (its locals are
// destroyed; handles on its result stay pending for ever). A task is not tied to a
// component: code that uses an object after a wait should hold a handle that can
// tell the object is gone (Ref<T>), since scene loads do not stop tasks.
//
// Tasks need a Runtime to resume: one that waits while no Runtime exists stays
// suspended until a Runtime runs frames (and is destroyed when that Runtime ends).
//
// A task whose failure nobody awaits should be started with Forget(), which writes
// the failure to the exception log (Debug::LogException).
//
// Main thread only. Budget: a task that waits allocates its frame, its shared
// result and a queue entry; each frame walks only the queued waits (yields, delays,
// woken awaiters), never the tasks that wait on a result, and does nothing when the
// queue is empty.
#pragma once

#include <concepts>
#include <cstddef>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

template <class T>
class Task;

namespace Detail {

enum class TaskStatus : std::uint8_t { Pending, Succeeded, Faulted };

// The scheduler that resumes suspended tasks (one per process, attached to the
// current Runtime). Frames are named by ids so that a stale id (a task destroyed at
// the Runtime's end) is detected and ignored rather than resumed.
class TaskScheduler {
public:
    /// Gives a suspended coroutine frame an id; the frame is destroyed by the
    /// scheduler when the Runtime ends, unless it ends first.
    static std::uint64_t Register(std::coroutine_handle<> frame);
    /// Forgets a frame that is being destroyed.
    static void Unregister(std::uint64_t id);
    /// Resumes `id` in a later frame (after `realTimeUntil` seconds of real time since start).
    static void PostNextFrame(std::uint64_t id, double realTimeUntil = 0);
    /// Resumes `id` in the current frame's task step when one is running, else in the next frame.
    static void PostSoon(std::uint64_t id);
    /// Suspended tasks (registered frames), for tests and the runner's summary.
    static std::size_t SuspendedCount();
};

struct TaskPromiseBase {
    TaskPromiseBase() = default;
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;
    ~TaskPromiseBase() {
        if (FrameId != 0) TaskScheduler::Unregister(FrameId);
    }
    std::uint64_t FrameId = 0;  // 0 until the task first waits
};

template <class P>
concept IsTaskPromise = std::derived_from<P, TaskPromiseBase>;

/// The id of a suspending task's frame, registering it at its first wait.
template <IsTaskPromise P>
std::uint64_t FrameIdOf(std::coroutine_handle<P> frame) {
    TaskPromiseBase& promise = frame.promise();
    if (promise.FrameId == 0) promise.FrameId = TaskScheduler::Register(frame);
    return promise.FrameId;
}

// What a task and its completion source share: the state, the value or failure,
// and the tasks waiting for it.
class TaskStateBase {
public:
    TaskStatus Status = TaskStatus::Pending;
    std::exception_ptr Error;
    std::vector<std::uint64_t> Waiters;
    bool LogFailure = false;  // set by Forget()

    bool IsPending() const { return Status == TaskStatus::Pending; }
    /// Marks the failure and wakes the waiters.
    void Fail(std::exception_ptr error, bool endOfTask);
    /// Wakes the waiters: in this frame's task step when a task ended inside it, else
    /// in the next frame.
    void WakeWaiters(bool endOfTask);
    void Forget();
    void ThrowIfFaulted() const {
        if (Status == TaskStatus::Faulted) std::rethrow_exception(Error);
    }
};

template <class T>
class TaskState : public TaskStateBase {
public:
    std::optional<T> Value;
    template <class U>
    void Succeed(U&& value, bool endOfTask) {
        Value.emplace(std::forward<U>(value));
        Status = TaskStatus::Succeeded;
        WakeWaiters(endOfTask);
    }
    T Take() {
        ThrowIfFaulted();
        // Every awaiter gets a copy; a result that cannot be copied goes to the first.
        if constexpr (std::is_copy_constructible_v<T>)
            return *Value;
        else
            return std::move(*Value);
    }
};

template <>
class TaskState<void> : public TaskStateBase {
public:
    void Succeed(bool endOfTask) {
        Status = TaskStatus::Succeeded;
        WakeWaiters(endOfTask);
    }
    void Take() { ThrowIfFaulted(); }
};

template <class T>
struct TaskPromiseCommon : TaskPromiseBase {
    std::shared_ptr<TaskState<T>> State = std::make_shared<TaskState<T>>();
    Task<T> get_return_object() noexcept;
    std::suspend_never initial_suspend() noexcept { return {}; }
    // The frame frees itself at the end: the result lives in the shared state.
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { State->Fail(std::current_exception(), true); }
};

template <class T>
struct TaskPromise : TaskPromiseCommon<T> {
    template <class U>
        requires std::convertible_to<U&&, T>
    void return_value(U&& value) {
        this->State->Succeed(std::forward<U>(value), true);
    }
};

template <>
struct TaskPromise<void> : TaskPromiseCommon<void> {
    void return_void() { State->Succeed(true); }
};

}  // namespace Detail

/// A value of type T (or nothing, for void) given later by a coroutine or by a
/// TaskCompletionSource. Awaitable only from inside another task.
template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = Detail::TaskPromise<T>;

    /// An empty handle; awaiting it throws std::logic_error.
    Task() = default;

    /// True once the task gave its value or failed.
    bool IsCompleted() const { return _state && !_state->IsPending(); }
    bool IsFaulted() const { return _state && _state->Status == Detail::TaskStatus::Faulted; }
    bool IsCompletedSuccessfully() const { return _state && _state->Status == Detail::TaskStatus::Succeeded; }
    /// The failure of a faulted task, else null.
    std::exception_ptr Exception() const { return IsFaulted() ? _state->Error : nullptr; }
    /// The value of a completed task; throws its failure, or std::logic_error while
    /// it is pending (or empty). For tests and callers that checked IsCompleted.
    T Result() const {
        if (!IsCompleted()) throw std::logic_error("Task::Result: the task has not completed");
        return _state->Take();
    }
    /// Lets the task run on unobserved: a failure it ends with (or has ended with)
    /// is written to the exception log.
    void Forget() const {
        if (_state) _state->Forget();
    }
    explicit operator bool() const { return _state != nullptr; }

    struct Awaiter {
        std::shared_ptr<Detail::TaskState<T>> State;
        bool await_ready() const {
            if (!State) throw std::logic_error("co_await of an empty Task");
            return !State->IsPending();
        }
        template <Detail::IsTaskPromise P>
        void await_suspend(std::coroutine_handle<P> frame) const {
            State->Waiters.push_back(Detail::FrameIdOf(frame));
        }
        T await_resume() const { return State->Take(); }
    };
    Awaiter operator co_await() const { return Awaiter{_state}; }

private:
    template <class U>
    friend struct Detail::TaskPromiseCommon;
    template <class U>
    friend class TaskCompletionSource;
    explicit Task(std::shared_ptr<Detail::TaskState<T>> state) : _state(std::move(state)) {}
    std::shared_ptr<Detail::TaskState<T>> _state;
};

template <class T>
Task<T> Detail::TaskPromiseCommon<T>::get_return_object() noexcept {
    return Task<T>(State);
}

/// The completing side of a task that no coroutine computes: one part of the game
/// calls SetResult (or SetException), another awaits GetTask(). Copies share the
/// same task. Destroying every copy without a result leaves the task pending.
template <class T>
class TaskCompletionSource {
public:
    TaskCompletionSource() : _state(std::make_shared<Detail::TaskState<T>>()) {}

    /// The task completed by this source (the same task at every call).
    Engine::Task<T> GetTask() const { return Engine::Task<T>(_state); }
    bool IsCompleted() const { return !_state->IsPending(); }

    /// Gives the value; the awaiters resume on the next frame. Throws
    /// std::logic_error when the task has already completed.
    template <class U = T>
        requires(!std::is_void_v<T> && std::convertible_to<U &&, T>)
    void SetResult(U&& value) {
        if (!TrySetResult(std::forward<U>(value))) throw std::logic_error("TaskCompletionSource: already completed");
    }
    void SetResult()
        requires std::is_void_v<T>
    {
        if (!TrySetResult()) throw std::logic_error("TaskCompletionSource: already completed");
    }
    /// Gives the value unless the task has already completed; false then.
    template <class U = T>
        requires(!std::is_void_v<T> && std::convertible_to<U &&, T>)
    bool TrySetResult(U&& value) {
        if (!_state->IsPending()) return false;
        _state->Succeed(std::forward<U>(value), false);
        return true;
    }
    bool TrySetResult()
        requires std::is_void_v<T>
    {
        if (!_state->IsPending()) return false;
        _state->Succeed(false);
        return true;
    }
    /// Fails the task with `error` (thrown again at each await). Throws
    /// std::invalid_argument for a null error and std::logic_error when completed.
    void SetException(std::exception_ptr error) {
        if (!TrySetException(std::move(error))) throw std::logic_error("TaskCompletionSource: already completed");
    }
    /// The same, false when the task has already completed.
    bool TrySetException(std::exception_ptr error) {
        if (!error) throw std::invalid_argument("TaskCompletionSource: null exception");
        if (!_state->IsPending()) return false;
        _state->Fail(std::move(error), false);
        return true;
    }
    template <class E>
        requires std::derived_from<std::decay_t<E>, std::exception>
    void SetException(E&& error) {
        SetException(std::make_exception_ptr(std::forward<E>(error)));
    }

private:
    std::shared_ptr<Detail::TaskState<T>> _state;
};

/// Awaited inside a task: resumes on the next frame.
struct YieldAwaiter {
    bool await_ready() const noexcept { return false; }
    template <Detail::IsTaskPromise P>
    void await_suspend(std::coroutine_handle<P> frame) const {
        Detail::TaskScheduler::PostNextFrame(Detail::FrameIdOf(frame));
    }
    void await_resume() const noexcept {}
};
/// Gives up control until the next frame (for tasks; routines use NextFrame()).
inline YieldAwaiter Yield() { return {}; }

/// Tasks suspended now (started, not ended, not yet destroyed by a Runtime's end).
inline std::size_t SuspendedTaskCount() { return Detail::TaskScheduler::SuspendedCount(); }

/// A task that ends `seconds` of real time from now, on a later frame; 0, negative
/// or NaN seconds end on the next frame, +infinity never.
Task<void> Delay(float seconds);

}  // namespace Engine
