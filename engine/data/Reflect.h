// The one declaration of a type's designer-set fields. A reflectable class says
//     template <class B> static void Describe(B& type) {
//         Base::Describe(type);                       // fields of a reflectable base
//         type.Field("WoodCapacity", &Tree::WoodCapacity)
//             .Method("OnStartButton", &Tree::OnStartButton);
//     }
// and that one list serves loading from JSON, writing JSON, copying templates and
// configuration assets, and re-pointing references inside a copied object tree.
#pragma once

#include "engine/data/TypeInfo.h"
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
        Detail::CopyValue(static_cast<T*>(to)->*_member, static_cast<const T*>(from)->*_member);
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
