// The component and configuration-asset types that files may name. Each type is
// registered once (by the layer that defines it) with its Describe list; the
// registry then makes, copies and finds them by name or by run-time type.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/data/ScriptableObject.h"

namespace Engine {

struct ComponentType {
    const TypeInfo* Info = nullptr;
    std::unique_ptr<Component> (*Make)() = nullptr;
    /// The address of the registered type's object inside a Component pointer.
    void* (*Self)(Component*) = nullptr;
    std::uint8_t Callbacks = 0;
    int ExecutionOrder = 0;
};

struct AssetType {
    const TypeInfo* Info = nullptr;
    std::shared_ptr<ScriptableObject> (*Make)() = nullptr;
    void* (*Self)(ScriptableObject*) = nullptr;
};

namespace Detail {
/// Types without fields still need names; they get an empty field list.
template <class T>
const TypeInfo& InfoOf() {
    if constexpr (Reflectable<T>) {
        return Reflect<T>();
    } else {
        static const TypeInfo info = [] {
            TypeInfo built;
            built.Name = SimpleTypeName<T>();
            built.FullName = FullTypeName<T>();
            return built;
        }();
        return info;
    }
}
}  // namespace Detail

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    template <class T>
        requires std::is_base_of_v<Component, T>
    void RegisterComponent() {
        ComponentType type;
        type.Info = &Detail::InfoOf<T>();
        type.Make = +[]() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        type.Self = +[](Component* component) -> void* { return static_cast<T*>(component); };
        type.Callbacks = Detail::CallbackMask<T>();
        type.ExecutionOrder = Detail::ExecutionOrderOf<T>();
        AddComponentType(typeid(T), type);
    }

    template <class T>
        requires std::is_base_of_v<ScriptableObject, T>
    void RegisterAsset() {
        AssetType type;
        type.Info = &Detail::InfoOf<T>();
        type.Make = +[]() -> std::shared_ptr<ScriptableObject> { return std::make_shared<T>(); };
        type.Self = +[](ScriptableObject* asset) -> void* { return static_cast<T*>(asset); };
        AddAssetType(typeid(T), type);
    }

    /// By the simple name files use ("SceneStarter"), or null.
    const ComponentType* FindComponent(std::string_view name) const;
    const ComponentType* FindComponent(const std::type_info& type) const;
    const AssetType* FindAsset(std::string_view name) const;
    const AssetType* FindAsset(const std::type_info& type) const;

    /// Makes a component of a registered type by name; null when the name is unknown.
    std::unique_ptr<Component> MakeComponent(std::string_view name) const;
    /// A new asset of the same type with the same designer-set values; the original is
    /// untouched. Throws std::invalid_argument for an unregistered type.
    std::shared_ptr<ScriptableObject> CloneAsset(const ScriptableObject& original) const;

private:
    void AddComponentType(const std::type_info& type, ComponentType info);
    void AddAssetType(const std::type_info& type, AssetType info);

    std::unordered_map<std::type_index, ComponentType> _components;
    std::unordered_map<std::string, const ComponentType*> _componentsByName;
    std::unordered_map<std::type_index, AssetType> _assets;
    std::unordered_map<std::string, const AssetType*> _assetsByName;
};

/// Calls `component`'s operation registered under `method` after `delaySeconds` of
/// game time. An unknown operation is an error line, and nothing is scheduled.
void InvokeMethod(Component& component, std::string_view method, float delaySeconds = 0);
/// Calls the registered operation now; false (with an error line) when unknown.
bool CallMethod(Component& component, std::string_view method);

}  // namespace Engine
