// Facing a point.
#include "crowd/LookAtScript.h"

#include "engine/core/GameObject.h"

namespace Velkor::Helpers {

void LookAtScript::FixedUpdate() {
    if (knowPoint && followPoint) GetTransform().LookAt(followPoint->GetTransform());
}

}  // namespace Velkor::Helpers
