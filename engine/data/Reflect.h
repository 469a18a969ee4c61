// The one declaration of a type's designer-set fields. A reflectable class says
//     template <class B> static void Describe(B& type) {
//         Base::Describe(type);                       // fields of a reflectable base
//         type.Field("WoodCapacity", &Tree::WoodCapacity)
//             .Method("OnStartButton", &Tree::OnStartButton);
//     }
// and that one list serves loading from JSON, writing JSON, copying templates and
// configuration assets, and re-pointing references inside a copied object tree.
// A field may also say which values make sense for it, right after its name:
//     type.Field("CavemenHP", &ConfigMain::CavemenHP).Range(1, 100000)
//         .Field("MissionsList", &ConfigMain::MissionsList).NotEmpty()
//         .Field("PathSaves", &GameSettings::PathSaves).Require(&GameSettings::IsSaveName, "a file name");
// A value read from a file that falls outside is reported (file, object, field,
// what is allowed) and the field keeps the value it had: its default, or the
// template's value under an override. A list declared NotEmpty is reported when the
// holder's description leaves it empty or out.
#pragma once

#include <concepts>
#include <string>

#include "engine/data/TypeInfo.h"
#include "engine/data/FieldTraits.h"

namespace Engine {

namespace Detail {
/// Numbers and vectors of numbers may declare a range.
template <class M>
concept RangedValue = (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) || std::is_same_v<M, Vector2> ||
                      std::is_same_v<M, Vector3>;
template <class M>
concept ListValue = requires(const M& list) {
    typename M::value_type;
    { list.empty() } -> std::convertible_to<bool>;
} && !std::is_same_v<M, std::string>;

template <class M>
bool Within(const M& value, double min, double max) {
    if constexpr (std::is_same_v<M, Vector2>)
        return Within(value.x, min, max) && Within(value.y, min, max);
    else if constexpr (std::is_same_v<M, Vector3>)
        return Within(value.x, min, max) && Within(value.y, min, max) && Within(value.z, min, max);
    else
        return static_cast<double>(value) >= min && static_cast<double>(value) <= max;
}
std::string NumberText(long long value);
std::string NumberText(double value);
std::string NumberText(float value);
template <class M>
std::string ValueText(const M& value) {
    if constexpr (std::is_same_v<M, Vector2>)
        return "[" + NumberText(value.x) + ", " + NumberText(value.y) + "]";
    else if constexpr (std::is_same_v<M, Vector3>)
        return "[" + NumberText(value.x) + ", " + NumberText(value.y) + ", " + NumberText(value.z) + "]";
    else if constexpr (std::is_integral_v<M>)
        return NumberText(static_cast<long long>(value));
    else
        return NumberText(value);
}
/// "expected a whole number from 1 to 100000, found -5; it stays 5".
std::string OutOfRange(const std::string& value, double min, double max, bool whole, const std::string& kept);

template <class M>
struct ValueCheck {
    bool (*Accepts)(const M&) = nullptr;
    const char* What = nullptr;
};
struct RangeCheck {
    bool Declared = false;
    double Min = 0;
    double Max = 0;
};
}  // namespace Detail

template <class T, class M>
class MemberField final : public FieldInfo {
public:
    MemberField(std::string name, M T::*member) : FieldInfo(std::move(name)), _member(member) {}
    void Read(void* object, const Json& value, LoadContext& context) const override {
        M& field = static_cast<T*>(object)->*_member;
        if (!Checked()) {
            FieldTraits<M>::Read(field, value, context);
            return;
        }
        // Read into a copy, so that a refused value leaves the field as it was.
        M read = field;
        const int errors = context.ErrorCount();
        FieldTraits<M>::Read(read, value, context);
        if (context.ErrorCount() != errors) return;
        if (std::string refused = Refusal(read, field); !refused.empty()) {
            context.Error(refused);
            return;
        }
        field = std::move(read);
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
    void CheckRead(const void* object, LoadContext& context) const override {
        if constexpr (Detail::ListValue<M>) {
            if (_notEmpty && (static_cast<const T*>(object)->*_member).empty()) {
                LoadContext::FieldScope scope(context, Name);
                context.Error("is empty or missing; at least one entry is needed");
            }
        }
    }

    void SetRange(double min, double max) { _range = {true, min, max}; }
    void SetNotEmpty() { _notEmpty = true; }
    void SetCheck(bool (*accepts)(const M&), const char* what) { _check = {accepts, what}; }

private:
    bool Checked() const { return _range.Declared || _check.Accepts; }
    std::string Refusal(const M& read, const M& kept) const {
        if constexpr (Detail::RangedValue<M>) {
            if (_range.Declared && !Detail::Within(read, _range.Min, _range.Max))
                return Detail::OutOfRange(Detail::ValueText(read), _range.Min, _range.Max,
                                          std::is_integral_v<M>, Detail::ValueText(kept));
        }
        if (_check.Accepts && !_check.Accepts(read)) {
            std::string refused;
            if constexpr (std::is_same_v<M, std::string>)
                refused.append("\"").append(read).append("\" is refused: ");
            else
                refused.append("the value is refused: ");
            refused.append("the field must be ").append(_check.What);
            if constexpr (std::is_same_v<M, std::string>) refused.append("; it stays \"").append(kept).append("\"");
            return refused;
        }
        return {};
    }

    M T::*_member;
    Detail::RangeCheck _range;
    Detail::ValueCheck<M> _check;
    bool _notEmpty = false;
};

template <class T, class M>
class FieldDeclaration;

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    /// Declares a designer-set field; `member` may belong to a base class of T.
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    FieldDeclaration<T, M> Field(std::string name, M C::*member) {
        auto field = std::make_unique<MemberField<T, M>>(std::move(name), static_cast<M T::*>(member));
        MemberField<T, M>& declared = *field;
        _info.Fields.push_back(std::move(field));
        return FieldDeclaration<T, M>(*this, declared);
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

/// The field just declared: what values it accepts, then the next declaration.
template <class T, class M>
class FieldDeclaration {
public:
    FieldDeclaration(TypeBuilder<T>& type, MemberField<T, M>& field) : _type(type), _field(field) {}

    /// Values from `min` to `max`, both included (every component, for a vector).
    FieldDeclaration& Range(double min, double max)
        requires Detail::RangedValue<M>
    {
        _field.SetRange(min, max);
        return *this;
    }
    /// A list that files must give at least one entry.
    FieldDeclaration& NotEmpty()
        requires Detail::ListValue<M>
    {
        _field.SetNotEmpty();
        return *this;
    }
    /// Values that `accepts` answers true for; `what` says which, for the report.
    FieldDeclaration& Require(bool (*accepts)(const M&), const char* what) {
        _field.SetCheck(accepts, what);
        return *this;
    }

    template <class N, class C>
        requires std::is_base_of_v<C, T>
    FieldDeclaration<T, N> Field(std::string name, N C::*member) {
        return _type.Field(std::move(name), member);
    }
    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder<T>& Method(std::string name, void (C::*method)()) {
        return _type.Method(std::move(name), method);
    }

private:
    TypeBuilder<T>& _type;
    MemberField<T, M>& _field;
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
