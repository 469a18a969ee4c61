/*
 * Steps coroutines and delayed calls across frames from one vector of entries. Start runs a first
 * step at once; after that Tick picks the entries that are due and Resume runs them. A co_await
 * leaves its wait in the promise, and Resume copies it into the entry for later ticks to test.
 * Stopped or finished entries are only marked dead, so indices stay valid while steps run, and the
 * outermost Tick removes them at its end. Each owner's `_routines` counts its live entries and
 * must change together with Dead.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {

// Free lists of routine frames in 64-byte size classes up to 1 KiB; larger frames
// go to the heap. Main thread only, like every routine.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 16;

// Laid over the first bytes of a freed frame, so the lists need no memory of their own.
struct FreeNode {
    FreeNode* Next;
};

FreeNode*& FreeList(std::size_t sizeClass) {
    static FreeNode* lists[kClasses] = {};
    return lists[sizeClass];
}

// Rounds up to whole classes, counted from 0: 64 bytes give class 0, 65 give 1, 1024 give 15, and
// 1025 give 16, which is past the last list.
std::size_t SizeClass(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes - 1; }

// A routine waiting for game time is due once the clock reaches its end time; the
// epsilon absorbs the rounding of summed frame steps (0.3 s is 18 steps of 1/60 s).
constexpr double kTimeEpsilon = 1e-6;

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t sizeClass = SizeClass(size);
    if (sizeClass >= kClasses) return ::operator new(size);
    FreeNode*& list = FreeList(sizeClass);
    if (list) {
        FreeNode* node = list;
        list = node->Next;
        return node;
    }
    // Allocates the full class size, not `size`, because the block may later be reused for any
    // frame of the same class.
    return ::operator new((sizeClass + 1) * kClassBytes);
}

void Routine::promise_type::operator delete(void* pointer, std::size_t size) {
    // Must reach the same class as operator new did for this frame, or the block would land in a
    // list of the wrong size.
    const std::size_t sizeClass = SizeClass(size);
    if (sizeClass >= kClasses) {
        ::operator delete(pointer);
        return;
    }
    auto* node = static_cast<FreeNode*>(pointer);
    node->Next = FreeList(sizeClass);
    FreeList(sizeClass) = node;
}

void Routine::promise_type::Awaiter::await_suspend(std::coroutine_handle<promise_type> handle) const noexcept {
    promise_type& promise = handle.promise();
    // The deadline counts from the moment of suspension. The promise only carries it; Resume moves
    // it to the entry once the step returns.
    promise.Wait = Wait;
    const auto& clock = Detail::TheClock();
    switch (Wait) {
        case RoutineWait::Frame: promise.Until = 0; break;
        case RoutineWait::GameTime: promise.Until = clock.GameTime + Seconds; break;
        case RoutineWait::RealTime: promise.Until = clock.RealTime + Seconds; break;
    }
}

RoutineScheduler::~RoutineScheduler() {
    for (Entry& entry : _entries)
        if (entry.Coroutine) entry.Coroutine.destroy();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Entry entry;
    entry.Coroutine = routine.Release();
    entry.Owner = &owner;
    entry.Id = _nextId++;
    entry.Running = true;
    _entries.push_back(std::move(entry));
    // Counted before the first step runs, because Finish takes it off again if the routine ends
    // within that step. The handle is then still returned, but names nothing live.
    ++owner._routines;
    const std::size_t index = _entries.size() - 1;
    const RoutineHandle handle{_entries[index].Id};
    Resume(index);
    return handle;
}

void RoutineScheduler::Invoke(Component& owner, std::function<void()> action, float delaySeconds) {
    Entry entry;
    entry.Action = std::move(action);
    entry.Owner = &owner;
    entry.Id = _nextId++;
    entry.Wait = RoutineWait::GameTime;
    entry.Until = Detail::TheClock().GameTime + delaySeconds;
    // Even a delay of 0 waits for a later frame, since Tick skips entries whose ReadyFrame is
    // ahead of the clock.
    entry.ReadyFrame = Detail::TheClock().FrameCount + 1;
    _entries.push_back(std::move(entry));
    ++owner._routines;
}

// Runs one step of the entry at `index` (already marked Running); afterwards the
// entry is either waiting again or dead. `_entries` may grow during the step, so
// the entry is looked up by index again after it.
void RoutineScheduler::Resume(std::size_t index) {
    if (_entries[index].Coroutine) {
        // Copies the handle, since the step may start other routines and reallocate `_entries`.
        Routine::Handle coroutine = _entries[index].Coroutine;
        coroutine.resume();
        Entry& entry = _entries[index];
        entry.Running = false;
        if (entry.Dead) {
            coroutine.destroy();  // stopped while it was running its step
            entry.Coroutine = {};
        } else if (coroutine.done()) {
            if (std::exception_ptr error = coroutine.promise().Error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& exception) {
                    Debug::LogException(exception);
                } catch (...) {
                    Debug::LogException("unknown failure in a routine");
                }
            }
            Finish(index);
        } else {
            entry.Wait = coroutine.promise().Wait;
            entry.Until = coroutine.promise().Until;
            entry.ReadyFrame = Detail::TheClock().FrameCount + 1;
        }
    } else {
        // The action is moved out and the entry finished first, so the call no longer counts as
        // pending while it runs and the entry is not touched afterwards.
        std::function<void()> action = std::move(_entries[index].Action);
        Finish(index);
        try {
            action();
        } catch (const std::exception& exception) {
            Debug::LogException(exception);
        }
    }
}

void RoutineScheduler::Finish(std::size_t index) {
    Entry& entry = _entries[index];
    // A dead entry was already taken off its owner's count; doing it twice would make StopAll give
    // up early.
    if (entry.Dead) return;
    if (entry.Coroutine) {
        entry.Coroutine.destroy();
        entry.Coroutine = {};
    }
    entry.Action = nullptr;
    entry.Dead = true;
    entry.Running = false;
    --entry.Owner->_routines;
    ++_dead;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        Entry& entry = _entries[i];
        // Ids start at 1, so an empty handle matches no entry, and a handle to a finished routine
        // does nothing.
        if (entry.Id != handle.Id || entry.Dead) continue;
        if (entry.Running) {
            // A coroutine cannot be destroyed while it is executing, so only the bookkeeping
            // happens here.
            entry.Dead = true;  // Resume destroys it once the step returns
            --entry.Owner->_routines;
            ++_dead;
        } else {
            Finish(i);
        }
        return;
    }
}

void RoutineScheduler::StopAll(Component& owner, bool includeInvokes) {
    // The owner's count lets the common case skip the scan, and ends the loop below as soon as
    // nothing of this owner is left.
    if (owner._routines == 0) return;
    for (std::size_t i = 0; i < _entries.size() && owner._routines > 0; ++i) {
        Entry& entry = _entries[i];
        if (entry.Owner != &owner || entry.Dead) continue;
        if (!entry.Coroutine && !includeInvokes) continue;
        if (entry.Running) {
            entry.Dead = true;
            --owner._routines;
            ++_dead;
        } else {
            Finish(i);
        }
    }
}

void RoutineScheduler::CancelInvokes(Component& owner) {
    for (std::size_t i = 0; i < _entries.size() && owner._routines > 0; ++i) {
        Entry& entry = _entries[i];
        if (entry.Owner == &owner && !entry.Dead && !entry.Coroutine && !entry.Running) Finish(i);
    }
}

void RoutineScheduler::Tick() {
    const auto& clock = Detail::TheClock();
    ++_ticking;
    // Entries added during this pass lie beyond `count` and wait for a later tick.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = _entries[i];
        if (entry.Dead || entry.Running || entry.ReadyFrame > clock.FrameCount) continue;
        if (entry.Wait == RoutineWait::GameTime && clock.GameTime + kTimeEpsilon < entry.Until) continue;
        if (entry.Wait == RoutineWait::RealTime && clock.RealTime + kTimeEpsilon < entry.Until) continue;
        entry.Running = true;
        Resume(i);
    }
    --_ticking;
    // A nested Tick must not compact, because the outer loop and Resume still hold indices into
    // `_entries`.
    if (_ticking == 0) Compact();
}

void RoutineScheduler::Compact() {
    if (_dead == 0) return;
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const Entry& entry) { return entry.Dead; }),
                   _entries.end());
    _dead = 0;
}

std::size_t RoutineScheduler::PendingCount() const { return _entries.size() - _dead; }

}  // namespace Engine
