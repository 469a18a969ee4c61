// The kinds of pooled objects the common pool hands out by name instead of by template.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/FieldTraits.h"

namespace Template::Pool {

enum class EntityType : std::int32_t {
    MONEY_FX = 0,  // the money effect object
};

}  // namespace Template::Pool

ENGINE_ENUM_NAMES(Template::Pool::EntityType, "MONEY_FX");

namespace Template::Pool {

/// "MONEY_FX", or the number for a value without a name (for messages).
inline std::string EntityTypeName(EntityType type) {
    const auto& names = Engine::EnumNames<EntityType>::Names;
    const auto index = static_cast<std::int32_t>(type);
    if (index >= 0 && static_cast<std::size_t>(index) < names.size()) return names[static_cast<std::size_t>(index)];
    return std::to_string(index);
}

}  // namespace Template::Pool
