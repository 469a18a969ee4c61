// The typed signal bus. A sender hands over a small record; every receiver
// registered for that record's type gets a copy at once, in registration order,
// before Send returns. There is no queue, no priority and no filtering.
//
// Changes during a delivery: a receiver added during a delivery does not get that
// delivery's record (the length is read before the first call); a receiver removed
// during a delivery is not called later in it, and no other receiver is skipped or
// called twice (removal leaves a hole that is closed once the delivery ends).
// Dispose during a delivery ends it (nobody else is called) and empties the table
// once the outermost delivery returns; registrations made after it are kept.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/TypeName.h"
#include "framework/IReceive.h"
#include "framework/VelkorLogger.h"

namespace Velkor::Common {

class ToolSignals {
public:
    ToolSignals();

    struct Entry {
        IRecieve* Receiver;  // null: removed during a delivery
        void* Handler;
    };
    struct ReceiverList {
        std::vector<Entry> Entries;
        int Delivering = 0;
        bool HasHoles = false;
        bool Disposed = false;  // emptied by Dispose during a delivery, nothing added since
    };

    /// Appends `receiver` to the list of T (made when T has none); no duplicate check.
    /// A receiver that does not implement IReceive<T> is refused with an error line.
    template <class T>
    void Add(IRecieve& receiver) {
        AddKey(receiver, Engine::KeyOf<T>(), Engine::FullTypeName<T>());
    }
    /// Removes the first occurrence of `receiver` from the list of T, if any.
    template <class T>
    void Remove(IRecieve& receiver) {
        RemoveKey(receiver, Engine::KeyOf<T>());
    }
    /// Registers `receiver` for every signal type it receives (none: nothing).
    void Add(IRecieve& receiver);
    /// Unregisters one occurrence of `receiver` from every signal type it receives.
    void Remove(IRecieve& receiver);

    /// Delivers a copy of `signal` to every receiver of T. A failure thrown by a
    /// handler leaves Send; later receivers do not get the record.
    template <class T>
    void Send(const T& signal) {
        // Type keys are small dense numbers, so the lists are also indexed directly.
        const auto slot = static_cast<std::size_t>(Engine::KeyOf<T>());
        if (slot >= _index.size() || !_index[slot]) return;
        ReceiverList& list = *_index[slot];  // node-based map: the list stays where it is
        const std::size_t count = list.Entries.size();
        DeliveryGuard guard(*this, list);
        for (std::size_t i = 0; i < count; ++i) {
            const Entry entry = list.Entries[i];
            if (entry.Receiver) static_cast<IReceive<T>*>(entry.Handler)->HandleSignal(signal);
        }
    }

    /// Logs "print receivers START", then each receiver's full type name and
    /// "print receivers END" when T has a list.
    template <class T>
    void PrintReceivers() {
        PrintKey(Engine::KeyOf<T>());
    }

    /// Removes every key and list.
    void Dispose();

    /// The receiver table, by signal-type key.
    const std::unordered_map<Engine::TypeKey, ReceiverList>& Table() const { return signals; }
    /// Live receivers of T (for diagnostics and tests).
    template <class T>
    std::size_t CountReceivers() const {
        return CountKey(Engine::KeyOf<T>());
    }

private:
    struct DeliveryGuard {
        DeliveryGuard(ToolSignals& bus, ReceiverList& list);
        ~DeliveryGuard();
        ToolSignals& Bus;
        ReceiverList& List;
    };
    void Append(IRecieve& receiver, Engine::TypeKey key, void* handler);
    void AddKey(IRecieve& receiver, Engine::TypeKey key, const std::string& typeName);
    void RemoveKey(IRecieve& receiver, Engine::TypeKey key);
    void PrintKey(Engine::TypeKey key);
    std::size_t CountKey(Engine::TypeKey key) const;

    void Index(Engine::TypeKey key, ReceiverList& list);
    void RebuildIndex();

    std::unordered_map<Engine::TypeKey, ReceiverList> signals;
    std::vector<ReceiverList*> _index;  // by type key; null where the table has no list
    VelkorLogger logger;
    int _delivering = 0;
    bool _disposeWhenDone = false;
};

}  // namespace Velkor::Common
