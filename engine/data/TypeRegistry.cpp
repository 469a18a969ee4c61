/*
 * Keeps one record per registered type, keyed by run-time type, plus a second map from simple name
 * that points into the first. Making, cloning and calling by name each start with a lookup, then
 * work through the record: Make builds the object, Self turns a base pointer into the address that
 * the field and method code expects, and Info lists the fields and operations. A type must
 * therefore be registered before it is looked up. Lookups report an unknown type as null, while
 * CloneAsset throws and the method calls log an error.
 */
#include "engine/data/TypeRegistry.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Engine {

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::AddComponentType(const std::type_info& type, ComponentType info) {
    auto [it, added] = _components.emplace(type, info);
    if (!added) return;  // registering twice is harmless
    // An unordered_map keeps its elements in place when it rehashes, so this pointer stays valid
    // as more types are added. If two types share a simple name, the first keeps it and the second
    // can be found by type only.
    _componentsByName.emplace(info.Info->Name, &it->second);
}

void TypeRegistry::AddAssetType(const std::type_info& type, AssetType info) {
    auto [it, added] = _assets.emplace(type, info);
    if (!added) return;
    _assetsByName.emplace(info.Info->Name, &it->second);
}

const ComponentType* TypeRegistry::FindComponent(std::string_view name) const {
    auto found = _componentsByName.find(std::string(name));
    return found == _componentsByName.end() ? nullptr : found->second;
}

const ComponentType* TypeRegistry::FindComponent(const std::type_info& type) const {
    auto found = _components.find(type);
    return found == _components.end() ? nullptr : &found->second;
}

const AssetType* TypeRegistry::FindAsset(std::string_view name) const {
    auto found = _assetsByName.find(std::string(name));
    return found == _assetsByName.end() ? nullptr : found->second;
}

const AssetType* TypeRegistry::FindAsset(const std::type_info& type) const {
    auto found = _assets.find(type);
    return found == _assets.end() ? nullptr : &found->second;
}

std::unique_ptr<Component> TypeRegistry::MakeComponent(std::string_view name) const {
    const ComponentType* type = FindComponent(name);
    return type ? type->Make() : nullptr;
}

std::shared_ptr<ScriptableObject> TypeRegistry::CloneAsset(const ScriptableObject& original) const {
    // Looks up the run-time type, so an asset passed as its base class is still copied as what it
    // really is.
    const AssetType* type = FindAsset(typeid(original));
    if (!type)
        throw std::invalid_argument("cannot copy the asset '" + original.Name() + "': its type " +
                                    FullTypeName(typeid(original)) + " is not registered");
    std::shared_ptr<ScriptableObject> copy = type->Make();
    // The cast is there only because Self takes a non-const pointer; CopyFields receives the
    // original as const.
    CopyFields(*type->Info, type->Self(copy.get()), type->Self(const_cast<ScriptableObject*>(&original)));
    copy->SetName(original.Name());
    copy->SetAssetPath(original.AssetPath());
    return copy;
}

namespace {
const MethodInfo* FindMethodOf(Component& component, std::string_view method) {
    const ComponentType* type = TypeRegistry::Instance().FindComponent(typeid(component));
    // An unregistered type and a registered type without this operation both end as null and share
    // one error line.
    const MethodInfo* info = type ? type->Info->FindMethod(method) : nullptr;
    if (!info)
        Debug::LogError("'" + component.GetGameObject().Name() + "' has no operation '" + std::string(method) +
                        "' on " + FullTypeName(typeid(component)));
    return info;
}
}  // namespace

void InvokeMethod(Component& component, std::string_view method, float delaySeconds) {
    const MethodInfo* info = FindMethodOf(component, method);
    if (!info) return;
    const ComponentType* type = TypeRegistry::Instance().FindComponent(typeid(component));
    void* self = type->Self(&component);
    // The MethodInfo is captured by address, so the type's method list must not change while a
    // call is pending.
    component.Invoke([info, self] { info->Call(self); }, delaySeconds);
}

bool CallMethod(Component& component, std::string_view method) {
    const MethodInfo* info = FindMethodOf(component, method);
    if (!info) return false;
    // This lookup cannot be null: FindMethodOf has just found the operation through the same
    // record.
    info->Call(TypeRegistry::Instance().FindComponent(typeid(component))->Self(&component));
    return true;
}

}  // namespace Engine
