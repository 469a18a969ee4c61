// How each kind of field value is read from JSON, written to JSON and re-pointed
// in a copy: numbers, flags, texts, enumerations, vectors, colours, lists,
// optional values, nested records, references to scene objects and components
// (Ref<T>, written as a path), and configuration assets (std::shared_ptr<T>,
// written as a file path under assets/).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/data/LoadContext.h"
#include "engine/data/TypeInfo.h"
#include "engine/data/ScriptableObject.h"
#include "engine/math/Math.h"
#include "engine/core/DateTime.h"

namespace Engine {

class GameObject;

/// Optional names for an enumeration's values, so that files may write "HUNTING"
/// instead of 0. Specialise with ENGINE_ENUM_NAMES.
template <class E>
struct EnumNames {
    // Empty for an enumeration without declared names: the traits below then treat its values as
    // plain numbers within the range of the underlying type.
    static constexpr std::array<const char*, 0> Names{};
};

// A name's position is its value, so the list must follow the enumerators from 0 without gaps:
// ENGINE_ENUM_NAMES(Mode, "HUNTING", "FLEEING") makes HUNTING 0 and FLEEING 1. Use it at global
// scope, since it specialises a template of Engine, and before the first use of the enumeration's
// names.
#define ENGINE_ENUM_NAMES(Enum, ...)                               \
    template <>                                                    \
    struct Engine::EnumNames<Enum> {                               \
        static constexpr std::array Names{__VA_ARGS__};            \
    }

/// The declared name of an enumeration value, else its number.
template <class E>
std::string EnumName(E value) {
    const auto& names = EnumNames<E>::Names;
    const auto index = static_cast<std::size_t>(value);
    // The sign is tested apart from the index, as a negative value turns into a huge std::size_t.
    // With the names {"HUNTING", "FLEEING"}, 1 gives "FLEEING" and 5 gives "5".
    if (static_cast<long long>(value) >= 0 && index < names.size()) return names[index];
    return std::to_string(static_cast<long long>(value));
}

namespace Detail {
const char* JsonKindName(const Json& value);
/// `value` as JSON text for a message, cut at about 100 characters; a value nested
/// deeper than a few levels is named by its kind only ("an array"), since writing
/// it out would recurse once per level of a hostile file.
std::string ShownInMessage(const Json& value);
/// Loads the configuration asset at `path` for a field being read (errors name the field).
std::shared_ptr<ScriptableObject> LoadAssetForField(const std::string& path, LoadContext& context);
/// Loads the template at `path` (a ".json" file) for a field being read.
GameObject* LoadTemplateForField(const std::string& path, LoadContext& context);
}  // namespace Detail

// The second parameter is there for std::enable_if_t: a specialisation guarded by a condition
// takes part only when the condition holds. No two conditions may hold for the same type, or the
// choice becomes ambiguous.
template <class M, class = void>
struct FieldTraits;  // a field of a kind no trait below knows does not compile

template <>
struct FieldTraits<bool> {
    // A value of the wrong kind is reported and the field keeps what it held, so a default set by
    // its holder survives a bad entry. The numbers 0 and 1 are not taken as flags.
    static void Read(bool& field, const Json& value, LoadContext& context) {
        if (value.is_boolean())
            field = value.get<bool>();
        else
            context.Error(std::string("expected true or false, found ") + Detail::JsonKindName(value));
    }
    static void Write(const bool& field, Json& out) { out = field; }
    static void Remap(bool&, const RemapTable&) {}
};

template <class M>
struct FieldTraits<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>> {
    static void Read(M& field, const Json& value, LoadContext& context) {
        // The parser stores 5.0 as a floating-point number, and likewise a whole number too big
        // for 64 bits, so both are refused here instead of being rounded.
        if (!value.is_number_integer()) {
            context.Error(std::string("expected a whole number, found ") + Detail::JsonKindName(value));
            return;
        }
        // The limits are compared in 64 bits before the narrowing get, which does no range check
        // of its own. For std::int8_t max is 127: 200 arrives unsigned and fails, while -129
        // arrives signed and falls below min.
        constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<M>::max());
        bool fits;
        if (value.is_number_unsigned()) {
            fits = value.get<std::uint64_t>() <= max;
        } else {
            // Parsed text comes here only when negative, since nlohmann stores other whole numbers
            // as unsigned. An unsigned field has a min of 0, so -1 is refused. The test against
            // max covers a non-negative number that code stored as signed.
            const std::int64_t v = value.get<std::int64_t>();
            fits = v >= static_cast<std::int64_t>(std::numeric_limits<M>::min()) &&
                   (v < 0 || static_cast<std::uint64_t>(v) <= max);
        }
        if (fits)
            field = value.get<M>();
        else
            context.Error("whole number " + value.dump() + " is out of range");
    }
    static void Write(const M& field, Json& out) { out = field; }
    static void Remap(M&, const RemapTable&) {}
};

template <class M>
struct FieldTraits<M, std::enable_if_t<std::is_floating_point_v<M>>> {
    static void Read(M& field, const Json& value, LoadContext& context) {
        if (!value.is_number()) {
            context.Error(std::string("expected a number, found ") + Detail::JsonKindName(value));
            return;
        }
        // A double beyond the field's precision would turn into infinity (or worse).
        const double number = value.get<double>();
        // Negated so that NaN, for which <= is false, is refused as well. For a float field 1e39
        // is a valid double but exceeds the limit of about 3.4e38, so it is reported and the field
        // stays as it was.
        if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<M>::max()))) {
            context.Error("number " + value.dump() + " is too large for this field");
            return;
        }
        field = static_cast<M>(number);
    }
    static void Write(const M& field, Json& out) {
        // JSON has no spelling for NaN or infinity, so null stands in for them.
        if (std::isfinite(field))
            out = field;
        else
            out = nullptr;
    }
    static void Remap(M&, const RemapTable&) {}
};

template <>
struct FieldTraits<std::string> {
    // Null counts as an empty text, while a number or a flag is an error and is not turned into
    // text.
    static void Read(std::string& field, const Json& value, LoadContext& context) {
        if (value.is_string())
            field = value.get<std::string>();
        else if (value.is_null())
            field.clear();
        else
            context.Error(std::string("expected a text, found ") + Detail::JsonKindName(value));
    }
    static void Write(const std::string& field, Json& out) { out = field; }
    static void Remap(std::string&, const RemapTable&) {}
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    using Underlying = std::underlying_type_t<E>;
    static void Read(E& field, const Json& value, LoadContext& context) {
        if (value.is_string()) {
            const auto& names = EnumNames<E>::Names;
            for (std::size_t i = 0; i < names.size(); ++i) {
                // Names match exactly, including case, and the position found becomes the value. A
                // quoted number such as "1" is compared as a name too, not converted.
                if (value.get<std::string>() == names[i]) {
                    field = static_cast<E>(i);
                    return;
                }
            }
            context.Error("unknown value \"" + value.get<std::string>() + "\"");
        } else if (value.is_number_integer()) {
            // A named enumeration has no values past its names: a number there would be
            // played as a kind that does not exist.
            const auto& names = EnumNames<E>::Names;
            // Two conditions apply: the number must fit the underlying type, and where names exist
            // it must also be a valid index into them. With three names 0 to 2 pass and 3 fails;
            // with none, an enumeration over std::uint8_t takes 0 to 255.
            const bool named = names.size() > 0;
            const bool fits = value.is_number_unsigned()
                                  ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(
                                                                      std::numeric_limits<Underlying>::max())
                                  : value.get<std::int64_t>() >= static_cast<std::int64_t>(
                                                                     std::numeric_limits<Underlying>::min()) &&
                                        value.get<std::int64_t>() <= static_cast<std::int64_t>(
                                                                         std::numeric_limits<Underlying>::max());
            const bool known = fits && (!named || (value.get<std::int64_t>() >= 0 &&
                                                   value.get<std::uint64_t>() < names.size()));
            if (known) {
                field = static_cast<E>(value.get<Underlying>());
                return;
            }
            std::string expected;
            // Joins the names for the message: with names A and B, the number 5 gives "expected
            // one of A, B (or 0 to 1), found 5".
            for (const char* name : names) expected.append(expected.empty() ? "" : ", ").append(name);
            context.Error(named ? "expected one of " + expected + " (or 0 to " + std::to_string(names.size() - 1) +
                                      "), found " + value.dump()
                                : "whole number " + value.dump() + " is out of range");
        } else {
            context.Error(std::string("expected a name or a whole number, found ") + Detail::JsonKindName(value));
        }
    }
    static void Write(const E& field, Json& out) {
        const auto& names = EnumNames<E>::Names;
        // A negative value becomes a huge index, fails the test below and is written as its
        // number.
        const auto index = static_cast<std::size_t>(field);
        if (index < names.size())
            out = names[index];
        else
            out = static_cast<Underlying>(field);
    }
    static void Remap(E&, const RemapTable&) {}
};

namespace Detail {
// N comes from the array argument, and the JSON array must have exactly that many numbers. On
// failure the error is already reported and out may be partly filled, so callers set their field
// only when this returns true.
template <std::size_t N>
bool ReadFloats(const Json& value, float (&out)[N], LoadContext& context) {
    if (!value.is_array() || value.size() != N || !std::all_of(value.begin(), value.end(), [](const Json& v) {
            return v.is_number();
        })) {
        context.Error("expected an array of " + std::to_string(N) + " numbers, found " + value.dump());
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        // Checked while still a double, since a number beyond the float range has no usable float
        // value.
        const double number = value[i].get<double>();
        if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max()))) {
            context.Error("number " + value[i].dump() + " is too large for this field");
            return false;
        }
        out[i] = static_cast<float>(number);
    }
    return true;
}
}  // namespace Detail

template <>
struct FieldTraits<Vector2> {
    static void Read(Vector2& field, const Json& value, LoadContext& context) {
        float v[2];
        if (Detail::ReadFloats(value, v, context)) field = {v[0], v[1]};
    }
    static void Write(const Vector2& field, Json& out) { out = Json::array({field.x, field.y}); }
    static void Remap(Vector2&, const RemapTable&) {}
};

template <>
struct FieldTraits<Vector3> {
    static void Read(Vector3& field, const Json& value, LoadContext& context) {
        float v[3];
        if (Detail::ReadFloats(value, v, context)) field = {v[0], v[1], v[2]};
    }
    static void Write(const Vector3& field, Json& out) { out = Json::array({field.x, field.y, field.z}); }
    static void Remap(Vector3&, const RemapTable&) {}
};

/// A rotation is written as Euler angles in degrees, [x, y, z].
template <>
struct FieldTraits<Quaternion> {
    static void Read(Quaternion& field, const Json& value, LoadContext& context) {
        float v[3];
        if (Detail::ReadFloats(value, v, context)) field = Math::Euler(v[0], v[1], v[2]);
    }
    static void Write(const Quaternion& field, Json& out) {
        // The field holds only the rotation, so the angles are worked out from it and can differ
        // from those read: 370 degrees about one axis gives the same orientation as 10.
        const Vector3 e = Math::EulerAngles(field);
        out = Json::array({e.x, e.y, e.z});
    }
    static void Remap(Quaternion&, const RemapTable&) {}
};

/// A colour is [r, g, b] or [r, g, b, a] with components in [0, 1], or "#rrggbb[aa]".
template <>
struct FieldTraits<Color> {
    static void Read(Color& field, const Json& value, LoadContext& context);
    // Alpha is written too, so a colour read from [r, g, b] goes out as an array of four.
    static void Write(const Color& field, Json& out) { out = Json::array({field.R, field.G, field.B, field.A}); }
    static void Remap(Color&, const RemapTable&) {}
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static void Read(std::vector<E>& field, const Json& value, LoadContext& context) {
        // Only a save may give null for an empty list; from any other origin null falls through to
        // the array check and is reported.
        if (value.is_null() && context.FileOrigin() == LoadContext::Origin::Save) {
            field.clear();
            return;
        }
        if (!value.is_array()) {
            context.Error(std::string("expected an array, found ") + Detail::JsonKindName(value));
            return;
        }
        field.clear();
        // A Ref element defers a lookup that keeps the element's address, so the storage must not
        // move while the list grows. Reserving the full size up front ensures this; the list must
        // also stay unchanged until the deferred work has run.
        field.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            LoadContext::FieldScope scope(context, "[" + std::to_string(i) + "]");
            // The element is added before it is read, so a bad entry leaves a default one in its
            // place and the entries after it keep their index.
            field.emplace_back();
            FieldTraits<E>::Read(field.back(), value[i], context);
        }
    }
    static void Write(const std::vector<E>& field, Json& out) {
        out = Json::array();
        for (const E& element : field) {
            Json item;
            if constexpr (std::is_same_v<E, bool>)
                FieldTraits<bool>::Write(static_cast<bool>(element), item);
            else
                FieldTraits<E>::Write(element, item);
            out.push_back(std::move(item));
        }
    }
    static void Remap(std::vector<E>& field, const RemapTable& table) {
        if constexpr (!std::is_same_v<E, bool>)
            for (E& element : field) FieldTraits<E>::Remap(element, table);
    }
    // Defined at the end of the header because it calls Detail::CopyValue, which is declared
    // further down.
    static void Copy(std::vector<E>& to, const std::vector<E>& from);
};

// std::vector<bool> hands out proxies; read it through plain bools.
template <>
struct FieldTraits<std::vector<bool>> {
    static void Read(std::vector<bool>& field, const Json& value, LoadContext& context) {
        if (value.is_null() && context.FileOrigin() == LoadContext::Origin::Save) {
            field.clear();
            return;
        }
        if (!value.is_array()) {
            context.Error(std::string("expected an array, found ") + Detail::JsonKindName(value));
            return;
        }
        field.assign(value.size(), false);
        for (std::size_t i = 0; i < value.size(); ++i) {
            LoadContext::FieldScope scope(context, "[" + std::to_string(i) + "]");
            // An entry that is not a flag is reported and becomes false, so the list keeps the
            // length of the array.
            bool element = false;
            FieldTraits<bool>::Read(element, value[i], context);
            field[i] = element;
        }
    }
    static void Write(const std::vector<bool>& field, Json& out) {
        out = Json::array();
        for (bool element : field) out.push_back(element);
    }
    static void Remap(std::vector<bool>&, const RemapTable&) {}
};

template <class E>
struct FieldTraits<std::optional<E>> {
    static void Read(std::optional<E>& field, const Json& value, LoadContext& context) {
        if (value.is_null()) {
            field.reset();
            return;
        }
        // The value is created inside the optional first, so an address deferred by a Ref within
        // it stays good. If the inner read then fails, the field holds a default value rather than
        // none.
        field.emplace();
        FieldTraits<E>::Read(*field, value, context);
    }
    static void Write(const std::optional<E>& field, Json& out) {
        if (field)
            FieldTraits<E>::Write(*field, out);
        else
            out = nullptr;
    }
    static void Remap(std::optional<E>& field, const RemapTable& table) {
        if (field) FieldTraits<E>::Remap(*field, table);
    }
};

/// A nested record: a JSON object of its fields.
template <class R>
struct FieldTraits<R, std::enable_if_t<Reflectable<R> && !std::is_base_of_v<Object, R> &&
                                       !std::is_base_of_v<ScriptableObject, R>>> {
    static void Read(R& field, const Json& value, LoadContext& context) {
        if (!value.is_object()) {
            context.Error(std::string("expected an object, found ") + Detail::JsonKindName(value));
            return;
        }
        ReadFields(Reflect<R>(), &field, value, context);
    }
    static void Write(const R& field, Json& out) {
        out = Json::object();
        WriteFields(Reflect<R>(), &field, out);
    }
    // Goes down into the record's own fields, so references held inside it are re-pointed as well.
    static void Remap(R& field, const RemapTable& table) { RemapFields(Reflect<R>(), &field, table); }
};

/// A nested record held by reference (a record the game shares between holders):
/// a JSON object of its fields, or null. A copy of the holder gets its own record.
template <class R>
struct FieldTraits<std::shared_ptr<R>, std::enable_if_t<Reflectable<R> && !std::is_base_of_v<Object, R> &&
                                                       !std::is_base_of_v<ScriptableObject, R>>> {
    static void Read(std::shared_ptr<R>& field, const Json& value, LoadContext& context) {
        if (value.is_null()) {
            field.reset();
            return;
        }
        if (!value.is_object()) {
            context.Error(std::string("expected an object or null, found ") + Detail::JsonKindName(value));
            return;
        }
        // A new record is made instead of filling the old one, so others that still hold the old
        // one see no change.
        field = std::make_shared<R>();
        ReadFields(Reflect<R>(), field.get(), value, context);
    }
    static void Write(const std::shared_ptr<R>& field, Json& out) {
        if (!field) {
            out = nullptr;
            return;
        }
        // The record is written out in full for each holder, so sharing does not survive a file:
        // two holders of one record read back as two records.
        out = Json::object();
        WriteFields(Reflect<R>(), field.get(), out);
    }
    // Plain assignment would leave both holders with one record, and re-pointing the references of
    // the copy would then change the original's too.
    static void Copy(std::shared_ptr<R>& to, const std::shared_ptr<R>& from) {
        if (!from) {
            to.reset();
            return;
        }
        to = std::make_shared<R>();
        CopyFields(Reflect<R>(), to.get(), from.get());
    }
    static void Remap(std::shared_ptr<R>& field, const RemapTable& table) {
        if (field) RemapFields(Reflect<R>(), field.get(), table);
    }
};

/// A date and time: {"Ticks": <100 ns since 0001-01-01>, "Kind": "Local" | "Utc" | "Unspecified"}.
template <>
struct FieldTraits<DateTime> {
    static void Read(DateTime& field, const Json& value, LoadContext& context) {
        // value.end() marks a missing member and also stands for a value that is not an object, so
        // one test below covers both. The order of that test matters: each iterator is compared
        // with the end before it is read, and ParseKind runs last, on a known text.
        const auto ticks = value.is_object() ? value.find("Ticks") : value.end();
        const auto kind = value.is_object() ? value.find("Kind") : value.end();
        DateTimeKind parsed = DateTimeKind::Unspecified;
        if (ticks == value.end() || !ticks->is_number_integer() || kind == value.end() || !kind->is_string() ||
            !ParseKind(kind->get<std::string>(), parsed)) {
            context.Error("expected {\"Ticks\": <whole number>, \"Kind\": \"Local\"|\"Utc\"|\"Unspecified\"}, found " +
                          Detail::ShownInMessage(value));
            return;
        }
        const DateTime read{ticks->get<std::int64_t>(), parsed};  // past the int64 range: negative, so refused
        // Checked on a local value, so a refused date leaves the field as it was.
        if (!read.IsInCalendar()) {
            context.Error("ticks " + ticks->dump() + " are outside the calendar");
            return;
        }
        field = read;
    }
    // nlohmann turns a list of pairs that each start with a text into an object, here one with two
    // members.
    static void Write(const DateTime& field, Json& out) { out = {{"Ticks", field.Ticks}, {"Kind", KindName(field.Kind)}}; }
    static void Remap(DateTime&, const RemapTable&) {}
};

namespace Detail {
/// Copies a field value for a copy of its holder: records held by reference are
/// copied too, everything else is assigned.
template <class M>
void CopyValue(M& to, const M& from) {
    // The choice is made at compile time, by whether the trait has a Copy that takes these
    // arguments. Lists have one and go element by element. A Ref or a configuration asset is
    // assigned, so the copy shares the asset and its references still point at the original's
    // targets until Remap runs.
    if constexpr (requires { FieldTraits<M>::Copy(to, from); })
        FieldTraits<M>::Copy(to, from);
    else
        to = from;
}
}  // namespace Detail

/// A reference to a scene object or a component. Written as the object's path in
/// the file ("Crowd/Formation"); a path ending in ".json" names a template file.
/// A component reference takes the first component of that type on the object.
template <class T>
struct FieldTraits<Ref<T>> {
    static void Read(Ref<T>& field, const Json& value, LoadContext& context) {
        // Cleared first, so null or a failure leaves an empty reference and not the previous
        // target.
        field.Reset();
        if (value.is_null()) return;
        if (!value.is_string()) {
            context.Error(std::string("expected a path, found ") + Detail::JsonKindName(value));
            return;
        }
        const std::string path = value.get<std::string>();
        if (path.ends_with(".json")) {
            GameObject* root = Detail::LoadTemplateForField(path, context);
            // A template has a file of its own and is loaded at once, while the current file is
            // still being read. A null root leaves the reference empty.
            if (root) Assign(field, *root, path, context);
            return;
        }
        // The object may come later in the file than the field that names it, so the lookup is put
        // off until the objects exist. The closure has its own copy of the path but only a
        // reference to the field, whose holder must stay alive and in place until the deferred
        // work runs.
        context.Defer([&field, path](LoadContext& later) {
            GameObject* object = later.FindObject(path);
            if (!object) {
                later.Error("no object at path '" + path + "' in this file");
                return;
            }
            Assign(field, *object, path, later);
        });
    }
    static void Write(const Ref<T>& field, Json& out) {
        // Paths are not tracked at run time; a reference is written as its object's name.
        if (T* object = field.Get()) {
            if constexpr (std::is_base_of_v<GameObject, T>)
                out = object->Name();
            else
                out = object->GetGameObject().Name();
        } else {
            out = nullptr;
        }
    }
    static void Remap(Ref<T>& field, const RemapTable& table) {
        T* object = field.Get();
        if (!object) return;
        // The table leads from an original object to its copy. A target inside the copied tree is
        // found and replaced; one outside has no entry, so the copy goes on pointing at the same
        // outside object. The cast relies on both objects of an entry having the same type.
        auto found = table.find(object);
        if (found != table.end()) field = Ref<T>(static_cast<T*>(found->second));
    }

private:
    static void Assign(Ref<T>& field, GameObject& object, const std::string& path, LoadContext& context) {
        if constexpr (std::is_same_v<T, GameObject>) {
            field = Ref<T>(&object);
        } else {
            // Without such a component the error names the wanted type and the reference ends up
            // empty.
            T* component = object.GetComponent<T>();
            if (!component)
                context.Error("object '" + path + "' has no " + SimpleTypeName<T>() + " component");
            field = Ref<T>(component);
        }
    }
};

/// A configuration asset, written as its file path under assets/.
template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<ScriptableObject, T>>> {
    static void Read(std::shared_ptr<T>& field, const Json& value, LoadContext& context) {
        field.reset();
        if (value.is_null()) return;
        if (!value.is_string()) {
            context.Error(std::string("expected an asset path, found ") + Detail::JsonKindName(value));
            return;
        }
        std::shared_ptr<ScriptableObject> asset = Detail::LoadAssetForField(value.get<std::string>(), context);
        // LoadAsset has already reported why it returned null, so no second error is added.
        if (!asset) return;
        // The file decides which type of asset is made, and it need not be T. The cast then gives
        // null and the field stays empty, while the asset remains in the database for fields that
        // fit it.
        field = std::dynamic_pointer_cast<T>(asset);
        // typeid on a reference to a polymorphic object gives its run-time type, so the message
        // names the class that was loaded and not ScriptableObject.
        const ScriptableObject& loaded = *asset;
        if (!field)
            context.Error("asset '" + value.get<std::string>() + "' is a " + SimpleTypeName(typeid(loaded)) +
                          ", not a " + SimpleTypeName<T>());
    }
    static void Write(const std::shared_ptr<T>& field, Json& out) {
        // Only the path is written, not the asset's fields; an asset without a path could not be
        // found again from the file and becomes null.
        if (field && !field->AssetPath().empty())
            out = field->AssetPath();
        else
            out = nullptr;
    }
    // Assets are not part of the copied object tree, so a copy goes on sharing them.
    static void Remap(std::shared_ptr<T>&, const RemapTable&) {}
};

template <class E>
void FieldTraits<std::vector<E>>::Copy(std::vector<E>& to, const std::vector<E>& from) {
    // With each element going through CopyValue, a list of two records held by reference yields
    // two new records, even if both entries shared one before. A std::vector<bool> has no Copy in
    // its trait and is assigned whole, as its proxies could not bind to the references CopyValue
    // takes.
    to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) Detail::CopyValue(to[i], from[i]);
}

}  // namespace Engine
