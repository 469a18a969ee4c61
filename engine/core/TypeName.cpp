#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace Engine {
namespace {

struct Names {
    std::string Full;
    std::string Simple;
};

std::unordered_map<std::type_index, Names>& NameCache() {
    static std::unordered_map<std::type_index, Names> cache;
    return cache;
}

const Names& NamesOf(const std::type_info& type) {
    auto& cache = NameCache();
    auto found = cache.find(type);
    if (found != cache.end()) return found->second;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    std::string full = DottedName(status == 0 && demangled ? demangled.get() : type.name());
    auto cut = full.find_last_of(".+");
    // Template arguments may contain dots; cut at the last separator before any '<'.
    auto angle = full.find('<');
    if (angle != std::string::npos) cut = full.find_last_of(".+", angle);
    std::string simple = cut == std::string::npos ? full : full.substr(cut + 1);
    return cache.emplace(type, Names{std::move(full), std::move(simple)}).first->second;
}

}  // namespace

std::string DottedName(std::string_view demangled) {
    // '::' becomes '.'. A demangled name cannot tell a namespace from an enclosing
    // class, so the save file, which needs .NET's '+' for nested classes, spells its
    // class names itself.
    std::string out;
    out.reserve(demangled.size());
    for (std::size_t i = 0; i < demangled.size(); ++i) {
        if (demangled[i] == ':' && i + 1 < demangled.size() && demangled[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += demangled[i];
        }
    }
    return out;
}

const std::string& FullTypeName(const std::type_info& type) { return NamesOf(type).Full; }
const std::string& SimpleTypeName(const std::type_info& type) { return NamesOf(type).Simple; }

TypeKey KeyOf(const std::type_info& type) {
    static std::unordered_map<std::type_index, TypeKey> keys;
    auto [it, added] = keys.emplace(type, static_cast<TypeKey>(keys.size() + 1));
    return it->second;
}

}  // namespace Engine
