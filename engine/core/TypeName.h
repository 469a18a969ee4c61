// Type names as the game writes them in log lines ("Template.Configs.ConfigMain"),
// and small integer keys for types, compared by plain equality.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace Engine {

/// The dotted full name of a type: the C++ scopes joined by '.'.
const std::string& FullTypeName(const std::type_info& type);
/// The last segment of the full name ("ConfigMain").
const std::string& SimpleTypeName(const std::type_info& type);

template <class T>
const std::string& FullTypeName() {
    static const std::string& name = FullTypeName(typeid(T));
    return name;
}

template <class T>
const std::string& SimpleTypeName() {
    static const std::string& name = SimpleTypeName(typeid(T));
    return name;
}

using TypeKey = std::int32_t;

/// A small dense integer per run-time type, stable for the process. Never 0.
TypeKey KeyOf(const std::type_info& type);

/// The key of T, looked up once.
template <class T>
TypeKey KeyOf() {
    static const TypeKey key = KeyOf(typeid(T));
    return key;
}

/// Turns a demangled C++ name into the game's dotted form (exposed for tests).
std::string DottedName(std::string_view demangled);

}  // namespace Engine
