// FireType: the pose a soldier shoots from. Each pose has its own weapon anchor
// and animation trigger (see EntitySoldier); NONE shoots as SITTING.
#pragma once

#include <cstdint>

#include "engine/data/FieldTraits.h"

namespace Velkor::Entities {

enum class FireType : std::int32_t { NONE = 0, SITTING = 1, PRONE = 2, STANDING = 3 };

}  // namespace Velkor::Entities

ENGINE_ENUM_NAMES(Velkor::Entities::FireType, "NONE", "SITTING", "PRONE", "STANDING");
