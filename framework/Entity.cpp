/*
 * Joins the process-wide bus on enable when ReceiveSignals is set, and leaves it on disable only
 * if it had joined.
 */
#include "framework/Entity.h"

#include "engine/core/GameObject.h"
#include "framework/ToolBox.h"

namespace Velkor::Behaviour {

void Entity::OnEnable() {
    if (!ReceiveSignals) return;
    Common::ToolBox::Signals().Add(*this);
    _registered = true;
}

// Goes by _registered, so changing ReceiveSignals while enabled cannot leave the entity on the
// bus.
void Entity::OnDisable() {
    if (!_registered) return;
    _registered = false;
    Common::ToolBox::Signals().Remove(*this);
}

}  // namespace Velkor::Behaviour
