// What the type registry knows of a reflectable type: its names, its fields (each
// able to read, write, copy and re-point itself) and its named operations.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/TypeName.h"

namespace Engine {

class Object;
class LoadContext;
using Json = nlohmann::json;
/// Maps each object of an original tree to its copy.
using RemapTable = std::unordered_map<const Object*, Object*>;

class FieldInfo {
public:
    explicit FieldInfo(std::string name) : Name(std::move(name)) {}
    virtual ~FieldInfo() = default;
    const std::string Name;
    virtual void Read(void* object, const Json& value, LoadContext& context) const = 0;
    virtual void Write(const void* object, Json& out) const = 0;
    virtual void Copy(void* to, const void* from) const = 0;
    virtual void Remap(void* object, const RemapTable& table) const = 0;
    /// Runs once every key of the holder's description was read (so a missing
    /// value is seen too): a field that must not be empty says so here.
    virtual void CheckRead(const void* /*object*/, LoadContext& /*context*/) const {}
};

struct MethodInfo {
    std::string Name;
    std::function<void(void*)> Call;
};

struct TypeInfo {
    std::string Name;      // simple name, as scene files write it ("SceneStarter")
    std::string FullName;  // dotted full name ("Velkor.Common.SceneStarter")
    std::vector<std::unique_ptr<FieldInfo>> Fields;
    std::vector<MethodInfo> Methods;

    const FieldInfo* FindField(std::string_view name) const {
        for (const auto& field : Fields)
            if (field->Name == name) return field.get();
        return nullptr;
    }
    const MethodInfo* FindMethod(std::string_view name) const {
        for (const auto& method : Methods)
            if (method.Name == name) return &method;
        return nullptr;
    }
};

template <class T>
class TypeBuilder;

template <class T>
concept Reflectable = requires(TypeBuilder<T>& builder) { T::Describe(builder); };

/// The field list of T, built once from T::Describe.
template <Reflectable T>
const TypeInfo& Reflect();

/// Reads, writes, copies and remaps every field of a reflectable object.
void ReadFields(const TypeInfo& type, void* object, const Json& value, LoadContext& context,
                std::initializer_list<std::string_view> ignoredKeys = {});
void WriteFields(const TypeInfo& type, const void* object, Json& out);
void CopyFields(const TypeInfo& type, void* to, const void* from);
void RemapFields(const TypeInfo& type, void* object, const RemapTable& table);

}  // namespace Engine
