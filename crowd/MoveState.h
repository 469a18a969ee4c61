// MoveState: whether a moved object is walking or standing.
#pragma once

#include "engine/data/FieldTraits.h"

namespace Velkor::Movement {

enum class MoveState : int { MOVE = 0, STOP = 1 };

}  // namespace Velkor::Movement

ENGINE_ENUM_NAMES(Velkor::Movement::MoveState, "MOVE", "STOP");
