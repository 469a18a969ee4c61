// The process-wide service registry: one object per exact run-time type. Add
// keys an object by its own concrete type; Get, Has and Remove look up the type
// asked for, so an object is found only under its own type, never a base's.
// Owns the one signal bus of the process.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "framework/INeedDestroy.h"
#include "framework/Singleton.h"
#include "framework/ToolSignals.h"

namespace Velkor::Common {

class ToolBox : public Singleton<ToolBox> {
public:
    struct Entry {
        std::shared_ptr<void> Owned;  // shared objects: configuration copies, the game state
        void* Object = nullptr;       // the most-derived object
        Engine::ObjectId EngineId;    // components: valid while the component lives
        bool IsEngineObject = false;
        const std::type_info* Type = nullptr;
        INeedDestroy* Destroyable = nullptr;

        /// False once a registered component has been destroyed.
        bool Alive() const { return !IsEngineObject || Engine::Object::IsAlive(EngineId); }
    };

    ToolBox() = default;

    /// Stores a shared object under its run-time type. When that type already holds
    /// an object the first one stays, and "Toolbox ADD PROBLEM <T>" and a warning are logged.
    template <class T>
    static void Add(std::shared_ptr<T> instance) {
        if (!instance) {
            Engine::Debug::LogWarning("Toolbox ADD: empty object of " + Engine::FullTypeName<T>() + " ignored");
            return;
        }
        Entry entry;
        entry.Object = MostDerived(instance.get());
        entry.Type = &TypeOf(*instance);
        entry.Destroyable = DestroyableOf(instance.get());
        entry.Owned = std::move(instance);
        Instance().Store(std::move(entry), Engine::FullTypeName<T>());
    }
    /// Stores a scene component (not owned; found only while it lives).
    template <class T>
        requires std::is_base_of_v<Engine::Object, T>
    static void Add(T& component) {
        Entry entry;
        entry.Object = MostDerived(&component);
        entry.Type = &typeid(component);
        entry.EngineId = component.Id();
        entry.IsEngineObject = true;
        entry.Destroyable = DestroyableOf(&component);
        Instance().Store(std::move(entry), Engine::FullTypeName<T>());
    }

    /// The object stored under T, or null after the error "ToolBox : not found <T>".
    template <class T>
    static T* Get() {
        ToolBox& box = Instance();
        auto found = box.box.find(Engine::KeyOf<T>());
        if (found == box.box.end()) {
            Engine::Debug::LogError("ToolBox : not found " + Engine::FullTypeName<T>());
            return nullptr;
        }
        const Entry& entry = found->second;
        if (!entry.Alive()) return nullptr;
        return static_cast<T*>(entry.Object);
    }
    /// The shared object stored under T (null for a missing or a component entry).
    template <class T>
    static std::shared_ptr<T> GetShared() {
        T* object = Get<T>();
        if (!object) return nullptr;
        const Entry& entry = Instance().box.find(Engine::KeyOf<T>())->second;
        if (!entry.Owned) return nullptr;  // a component: the scene owns it
        return std::shared_ptr<T>(entry.Owned, object);
    }
    template <class T>
    static bool Has() {
        return Instance().box.contains(Engine::KeyOf<T>());
    }
    /// Removes the entry under T; false when there was none.
    template <class T>
    static bool Remove() {
        return Instance().RemoveKey(Engine::KeyOf<T>());
    }
    /// Empties the registry (the signal bus and its receivers stay) and logs "Toolbox Clear".
    static void Clear();
    static ToolSignals& Signals() { return Instance().signals; }

    /// The registry itself.
    const std::unordered_map<Engine::TypeKey, Entry>& Box() const { return box; }
    /// Registered objects in the order they were added. The pointers go stale when
    /// an entry is removed; walks that may change the registry use KeysInOrder and Find.
    std::vector<const Entry*> EntriesInOrder() const;
    /// The keys of the registered objects in the order they were added.
    const std::vector<Engine::TypeKey>& KeysInOrder() const { return _order; }
    /// The entry under `key`, or null.
    const Entry* Find(Engine::TypeKey key) const {
        auto found = box.find(key);
        return found == box.end() ? nullptr : &found->second;
    }
    /// Deletes every entry of the preference store, writes it, and logs "Perform operation".
    void ClearPreferences();

private:
    template <class T>
    static void* MostDerived(T* object) {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<void*>(object);
        else
            return object;
    }
    template <class T>
    static const std::type_info& TypeOf(const T& object) {
        return typeid(object);  // the dynamic type for polymorphic T
    }
    template <class T>
    static INeedDestroy* DestroyableOf(T* object) {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<INeedDestroy*>(object);
        else
            return nullptr;
    }
    void Store(Entry entry, const std::string& askedTypeName);
    bool RemoveKey(Engine::TypeKey key);

    std::unordered_map<Engine::TypeKey, Entry> box;
    std::vector<Engine::TypeKey> _order;
    ToolSignals signals;
};

}  // namespace Velkor::Common
