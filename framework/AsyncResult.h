// AsyncResult<T>: a one-shot result that one side gives with Complete and the other
// awaits with GetResult, polling once per frame on the main thread.
//     Velkor::Helpers::AsyncResult<int> answer;
//     const int value = co_await answer.GetResult();   // in a task; elsewhere: answer.Complete(3);
#pragma once

#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/platform/Async.h"

namespace Velkor::Helpers {

template <class T>
class AsyncResult {
public:
    /// True once a result has been given. Only a direct write turns it back.
    bool IsReady = false;

    AsyncResult() = default;
    // A copy is a new result holder with the same contents; tasks awaiting the
    // original keep watching the original.
    AsyncResult(const AsyncResult& other) : IsReady(other.IsReady), result(other.result) {}
    AsyncResult& operator=(const AsyncResult& other) {
        IsReady = other.IsReady;
        result = other.result;
        return *this;
    }
    ~AsyncResult() { *_alive = false; }

    /// Gives (or replaces) the result; IsReady becomes true.
    void Complete(T value) {
        IsReady = true;
        result = std::move(value);
    }

    /// A task giving the result: at once when IsReady is already true, else on the
    /// first frame at which it is found true (checked once per frame). When this
    /// holder is destroyed first, the task fails with std::logic_error instead of
    /// reading a dead object.
    Engine::Task<T> GetResult() {
        const std::shared_ptr<bool> alive = _alive;
        while (!IsReady) {
            co_await Engine::Yield();
            if (!*alive) throw std::logic_error("AsyncResult destroyed before it was given a result");
        }
        co_return result;
    }

private:
    T result{};
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Velkor::Helpers
