/*
 * Keeps a list of receivers and their handlers per signal type, and lets those lists change while
 * a signal is being delivered. A DeliveryGuard counts the deliveries under way; meanwhile a
 * removal only nulls the entry's Receiver, leaving a hole. The last guard to go erases the holes
 * and finishes a Dispose asked for in between. `_index` repeats `signals` as list pointers by key,
 * so it has to follow when lists come or go.
 */
#include "framework/ToolSignals.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Velkor::Common {

ToolSignals::ToolSignals() : logger("ToolSignals", true) {}

// The list's count keeps its entries in place, the bus's count keeps whole lists allocated. Both
// nest, so a handler may send again.
ToolSignals::DeliveryGuard::DeliveryGuard(ToolSignals& bus, ReceiverList& list) : Bus(bus), List(list) {
    ++List.Delivering;
    ++Bus._delivering;
}

namespace {
void CloseHoles(ToolSignals::ReceiverList& list) {
    if (!list.HasHoles) return;
    std::erase_if(list.Entries, [](const ToolSignals::Entry& entry) { return entry.Receiver == nullptr; });
    list.HasHoles = false;
}
}  // namespace

ToolSignals::DeliveryGuard::~DeliveryGuard() {
    --Bus._delivering;
    // With two nested deliveries of one type the count goes 2, 1, 0, and only the outer guard
    // closes the holes. List is not touched after this line, since the erase below may free it.
    if (--List.Delivering == 0) CloseHoles(List);
    if (Bus._delivering == 0 && Bus._disposeWhenDone) {
        Bus._disposeWhenDone = false;
        // Lists that got receivers after the Dispose stay, with just those receivers.
        std::erase_if(Bus.signals, [](const auto& item) { return item.second.Disposed; });
        // A list that was idle at the Dispose has no guard of its own to close its holes.
        for (auto& [key, list] : Bus.signals) CloseHoles(list);
        Bus.RebuildIndex();
    }
}

void ToolSignals::RebuildIndex() {
    _index.clear();
    for (auto& [key, list] : signals) Index(key, list);
}

void ToolSignals::Index(Engine::TypeKey key, ReceiverList& list) {
    const auto slot = static_cast<std::size_t>(key);
    // Gaps are filled with null: key 7 on an index of size 3 grows it to 8, with slots 3 to 6
    // null.
    if (slot >= _index.size()) _index.resize(slot + 1, nullptr);
    _index[slot] = &list;
}

void ToolSignals::Append(IRecieve& receiver, Engine::TypeKey key, void* handler) {
    ReceiverList& list = signals[key];
    Index(key, list);
    // Takes the list out of a pending Dispose, which erases only lists still marked.
    list.Disposed = false;
    list.Entries.push_back({&receiver, handler});
}

void ToolSignals::AddKey(IRecieve& receiver, Engine::TypeKey key, const std::string& typeName) {
    for (const IRecieve::Binding& binding : receiver.ReceiverBindings()) {
        if (binding.Key == key) {
            Append(receiver, key, binding.Handler);
            return;
        }
    }
    Engine::Debug::LogError("ToolSignals: " + Engine::FullTypeName(typeid(receiver)) + " does not receive " +
                            typeName);
}

void ToolSignals::RemoveKey(IRecieve& receiver, Engine::TypeKey key) {
    auto found = signals.find(key);
    if (found == signals.end()) return;
    ReceiverList& list = found->second;
    auto entry = std::find_if(list.Entries.begin(), list.Entries.end(),
                              [&](const Entry& e) { return e.Receiver == &receiver; });
    if (entry == list.Entries.end()) return;
    // Erasing now would shift entries under the running delivery: with entry 1 of 0, 1, 2 gone,
    // the old entry 2 would sit at 1.
    if (list.Delivering > 0) {
        entry->Receiver = nullptr;
        list.HasHoles = true;
    } else {
        list.Entries.erase(entry);
    }
}

void ToolSignals::Add(IRecieve& receiver) {
    for (const IRecieve::Binding& binding : receiver.ReceiverBindings()) Append(receiver, binding.Key, binding.Handler);
}

void ToolSignals::Remove(IRecieve& receiver) {
    for (const IRecieve::Binding& binding : receiver.ReceiverBindings()) RemoveKey(receiver, binding.Key);
}

void ToolSignals::Dispose() {
    // The bus-wide count decides, so a delivery of one type defers the freeing of every list.
    if (_delivering > 0) {
        // Lists in use stay allocated until the delivery ends; nobody is called meanwhile.
        for (auto& [key, list] : signals) {
            for (Entry& entry : list.Entries) entry.Receiver = nullptr;
            list.HasHoles = true;
            list.Disposed = true;
        }
        _disposeWhenDone = true;
        return;
    }
    signals.clear();
    _index.clear();
}

void ToolSignals::PrintKey(Engine::TypeKey key) {
    logger.LogDebug("print receivers START");
    auto found = signals.find(key);
    if (found == signals.end()) return;
    for (const Entry& entry : found->second.Entries)
        if (entry.Receiver) logger.LogDebug(Engine::FullTypeName(typeid(*entry.Receiver)));
    logger.LogDebug("print receivers END");
}

std::size_t ToolSignals::CountKey(Engine::TypeKey key) const {
    auto found = signals.find(key);
    if (found == signals.end()) return 0;
    // Holes are not counted: three entries with one removed during a delivery give 2.
    return static_cast<std::size_t>(std::count_if(found->second.Entries.begin(), found->second.Entries.end(),
                                                  [](const Entry& e) { return e.Receiver != nullptr; }));
}

}  // namespace Velkor::Common
