#include "engine/platform/Async.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace Engine {
namespace Detail {
namespace {

// The one task queue of the process, run by whichever Runtime it is attached to
// (the pattern of the tween system: attach at first use, let go when that
// Runtime's persistent scene unloads).
class TaskSystem final : public RuntimeSystem {
public:
    static TaskSystem& Current() {
        // Never destroyed, so that a Runtime ending late at exit never sees a dead system.
        static TaskSystem* system = new TaskSystem();
        return *system;
    }

    std::uint64_t Register(std::coroutine_handle<> frame) {
        AttachToCurrentRuntime();
        const std::uint64_t id = _nextId++;
        _frames.emplace(id, frame);
        return id;
    }

    void Unregister(std::uint64_t id) { _frames.erase(id); }

    void Post(std::uint64_t id, std::int64_t readyFrame, double realTimeUntil) {
        AttachToCurrentRuntime();
        _queue.push_back(Entry{id, readyFrame, realTimeUntil});
    }

    bool Ticking() const { return _ticking; }
    std::size_t SuspendedCount() const { return _frames.size(); }

    void PreUpdate() override {
        if (_queue.empty()) return;
        const std::int64_t frame = Time::FrameCount();
        _ticking = true;
        // Entries posted while walking (a task that ends wakes its awaiters in this
        // step) are appended and reached by the same walk; the vector may move, so
        // each entry is copied before its task runs.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _queue.size(); ++i) {
            const Entry entry = _queue[i];
            if (entry.ReadyFrame > frame || entry.RealTimeUntil > Time::RealtimeSinceStartup()) {
                _queue[kept++] = entry;
                continue;
            }
            const auto found = _frames.find(entry.Id);
            if (found == _frames.end()) continue;  // destroyed since it was posted
            found->second.resume();  // failures stay inside the task's state
        }
        _queue.resize(kept);
        _ticking = false;
    }

    void SceneUnloaded(Scene& scene) override {
        Runtime* runtime = Runtime::CurrentOrNull();
        if (runtime != _attached || !runtime || &scene != &runtime->PersistentScene()) return;
        // The Runtime quits or ends: every suspended task is destroyed without
        // resuming. Destroying one may end another's locals, or (rarely) make and
        // suspend a new task, so sweep until none is left.
        _attached = nullptr;
        _queue.clear();
        while (!_frames.empty()) {
            std::unordered_map<std::uint64_t, std::coroutine_handle<>> frames;
            frames.swap(_frames);
            for (auto& [id, frame] : frames) frame.destroy();
            _queue.clear();
        }
    }

private:
    struct Entry {
        std::uint64_t Id = 0;
        std::int64_t ReadyFrame = 0;
        double RealTimeUntil = 0;
    };

    void AttachToCurrentRuntime() {
        Engine::AttachToCurrentRuntime(*this, _attached);
    }

    std::unordered_map<std::uint64_t, std::coroutine_handle<>> _frames;
    std::vector<Entry> _queue;
    Runtime* _attached = nullptr;
    std::uint64_t _nextId = 1;
    bool _ticking = false;
};

}  // namespace

std::uint64_t TaskScheduler::Register(std::coroutine_handle<> frame) { return TaskSystem::Current().Register(frame); }

void TaskScheduler::Unregister(std::uint64_t id) { TaskSystem::Current().Unregister(id); }

void TaskScheduler::PostNextFrame(std::uint64_t id, double realTimeUntil) {
    TaskSystem::Current().Post(id, Time::FrameCount() + 1, realTimeUntil);
}

void TaskScheduler::PostSoon(std::uint64_t id) {
    TaskSystem& system = TaskSystem::Current();
    system.Post(id, Time::FrameCount() + (system.Ticking() ? 0 : 1), 0);
}

std::size_t TaskScheduler::SuspendedCount() { return TaskSystem::Current().SuspendedCount(); }

void TaskStateBase::Fail(std::exception_ptr error, bool endOfTask) {
    Error = std::move(error);
    Status = TaskStatus::Faulted;
    if (LogFailure) Forget();
    WakeWaiters(endOfTask);
}

void TaskStateBase::WakeWaiters(bool endOfTask) {
    std::vector<std::uint64_t> waiters;
    waiters.swap(Waiters);
    for (std::uint64_t id : waiters) {
        if (endOfTask)
            TaskScheduler::PostSoon(id);
        else
            TaskScheduler::PostNextFrame(id);
    }
}

void TaskStateBase::Forget() {
    if (Status != TaskStatus::Faulted) {
        LogFailure = true;
        return;
    }
    LogFailure = false;  // written once
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& exception) {
        Debug::LogException(exception);
    } catch (...) {
        Debug::LogException("a forgotten task failed with an exception that is not a std::exception");
    }
}

}  // namespace Detail

namespace {

struct RealTimeAwaiter {
    double Until = 0;
    bool await_ready() const noexcept { return false; }
    template <Detail::IsTaskPromise P>
    void await_suspend(std::coroutine_handle<P> frame) const {
        Detail::TaskScheduler::PostNextFrame(Detail::FrameIdOf(frame), Until);
    }
    void await_resume() const noexcept {}
};

}  // namespace

Task<void> Delay(float seconds) {
    const double wait = seconds > 0 ? seconds : 0.0;  // NaN too; +infinity waits for ever
    co_await RealTimeAwaiter{Time::RealtimeSinceStartup() + wait};
}

}  // namespace Engine
