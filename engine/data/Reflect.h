// The one declaration of a type's designer-set fields. A reflectable class says
//     template <class B> static void Describe(B& type) {
//         Base::Describe(type);                       // fields of a reflectable base
//         type.Field("WoodCapacity", &Tree::WoodCapacity)
//             .Method("OnStartButton", &Tree::OnStartButton);
//     }
// and that one list serves loading from JSON, writing JSON, copying templates and
// configuration assets, and re-pointing references inside a copied object tree.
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

#include "engine/data/FieldTraits.h"

namespace Engine {

template <class T, class M>
class MemberField final : public FieldInfo {
public:
    MemberField(std::string name, M T::*member) : FieldInfo(std::move(name)), _member(member) {}
    void Read(void* object, const Json& value, LoadContext& context) const override {
        FieldTraits<M>::Read(static_cast<T*>(object)->*_member, value, context);
    }
    void Write(const void* object, Json& out) const override {
        FieldTraits<M>::Write(static_cast<const T*>(object)->*_member, out);
    }
    void Copy(void* to, const void* from) const override {
        static_cast<T*>(to)->*_member = static_cast<const T*>(from)->*_member;
    }
    void Remap(void* object, const RemapTable& table) const override {
        FieldTraits<M>::Remap(static_cast<T*>(object)->*_member, table);
    }

private:
    M T::*_member;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    /// Declares a designer-set field; `member` may belong to a base class of T.
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(std::string name, M C::*member) {
        _info.Fields.push_back(std::make_unique<MemberField<T, M>>(std::move(name), static_cast<M T::*>(member)));
        return *this;
    }
    /// Declares a public operation that interface buttons and Invoke may call by name.
    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Method(std::string name, void (C::*method)()) {
        _info.Methods.push_back({std::move(name), [method](void* object) { (static_cast<T*>(object)->*method)(); }});
        return *this;
    }

private:
    TypeInfo& _info;
};

template <Reflectable T>
const TypeInfo& Reflect() {
    static const TypeInfo info = [] {
        TypeInfo built;
        built.Name = SimpleTypeName<T>();
        built.FullName = FullTypeName<T>();
        TypeBuilder<T> builder(built);
        T::Describe(builder);
        return built;
    }();
    return info;
}

}  // namespace Engine
