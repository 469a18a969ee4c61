// Events of the outside services: a list of handlers that the service calls with
// the event's arguments. Subscribing gives a Subscription; dropping it (or calling
// Cancel) takes the handler off the list, so a component that subscribes holds the
// Subscription as a field and is never called after its destruction.
//     _loaded = AdNetwork::Interstitial().OnLoaded.Subscribe([this](auto& unit, auto& info) { ... });
//
// Invoke calls the handlers in subscription order. A handler subscribed during a
// call is not called by it; one cancelled during a call is not called any more. A
// failure escaping a handler is written to the exception log and the others still
// run. Main thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace Engine::Vendor {

/// Keeps a handler subscribed while it lives. Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : _cancel(std::exchange(other._cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Cancel();
            _cancel = std::exchange(other._cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Cancel(); }

    /// Takes the handler off its event's list (nothing when already cancelled).
    void Cancel() {
        if (auto cancel = std::exchange(_cancel, nullptr)) cancel();
    }
    explicit operator bool() const { return static_cast<bool>(_cancel); }

private:
    std::function<void()> _cancel;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(const Args&...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Adds `handler` (an empty one is ignored: the Subscription is then empty).
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        if (!handler) return {};
        const std::uint64_t id = _nextId++;
        _slots->push_back({id, std::make_shared<Handler>(std::move(handler))});
        std::weak_ptr<std::vector<Slot>> slots = _slots;
        return Subscription([slots, id] {
            if (auto list = slots.lock()) std::erase_if(*list, [id](const Slot& slot) { return slot.Id == id; });
        });
    }

    /// Calls every handler subscribed when the call begins (see the header).
    void Invoke(const Args&... args) const {
        const std::vector<Slot> snapshot = *_slots;
        for (const Slot& slot : snapshot) {
            if (!StillSubscribed(slot.Id)) continue;
            try {
                (*slot.Call)(args...);
            } catch (const std::exception& failure) {
                Debug::LogException(failure);
            } catch (...) {
                Debug::LogException("an event handler failed with an exception that is not a std::exception");
            }
        }
    }

    std::size_t HandlerCount() const { return _slots->size(); }

private:
    struct Slot {
        std::uint64_t Id = 0;
        std::shared_ptr<Handler> Call;  // shared: a snapshot keeps it alive through its call
    };
    bool StillSubscribed(std::uint64_t id) const {
        for (const Slot& slot : *_slots)
            if (slot.Id == id) return true;
        return false;
    }

    std::shared_ptr<std::vector<Slot>> _slots = std::make_shared<std::vector<Slot>>();
    std::uint64_t _nextId = 1;
};

}  // namespace Engine::Vendor
