// The singleton base for plain objects: one instance per type for the process,
// made with the type's no-argument constructor on first use.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace Velkor::Common {

template <class T>
class Singleton {
public:
    /// The single instance; made on the first call (safe should another thread ask too).
    static T& Instance() {
        if (T* ready = _ready.load(std::memory_order_acquire)) return *ready;
        std::lock_guard<std::mutex> guard(Lock);
        if (!instance) {
            instance = std::make_unique<T>();
            _ready.store(instance.get(), std::memory_order_release);
        }
        return *instance;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

    static inline std::unique_ptr<T> instance;
    static inline std::mutex Lock;

private:
    static inline std::atomic<T*> _ready{nullptr};
};

}  // namespace Velkor::Common
