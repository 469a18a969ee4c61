#include "framework/ToolBox.h"

#include <algorithm>

#include "engine/platform/PlayerPrefs.h"

namespace Velkor::Common {

void ToolBox::Store(Entry entry, const std::string& askedTypeName) {
    const Engine::TypeKey key = Engine::KeyOf(*entry.Type);
    if (box.contains(key)) {
        Engine::Debug::Log("Toolbox ADD PROBLEM " + askedTypeName);
        Engine::Debug::LogWarning("An item with the same key has already been added. Key: " +
                                  Engine::FullTypeName(*entry.Type));
        return;
    }
    box.emplace(key, std::move(entry));
    _order.push_back(key);
}

bool ToolBox::RemoveKey(Engine::TypeKey key) {
    if (box.erase(key) == 0) return false;
    std::erase(_order, key);
    return true;
}

void ToolBox::Clear() {
    ToolBox& registry = Instance();
    // The registry is empty before the objects it shared go: one whose destructor
    // uses the registry finds it empty instead of a map in the middle of clearing.
    std::unordered_map<Engine::TypeKey, Entry> released = std::move(registry.box);
    registry.box.clear();
    registry._order.clear();
    released.clear();
    Engine::Debug::Log("Toolbox Clear");
}

std::vector<const ToolBox::Entry*> ToolBox::EntriesInOrder() const {
    std::vector<const Entry*> entries;
    for (Engine::TypeKey key : _order) entries.push_back(&box.at(key));
    return entries;
}

void ToolBox::ClearPreferences() {
    Engine::PlayerPrefs::DeleteAll();
    Engine::PlayerPrefs::Save();
    Engine::Debug::Log("Perform operation");
}

}  // namespace Velkor::Common
