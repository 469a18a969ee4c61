#include "framework/Entity.h"

#include "engine/core/GameObject.h"
#include "framework/ToolBox.h"

namespace Velkor::Behaviour {

void Entity::OnEnable() {
    if (ReceiveSignals) Common::ToolBox::Signals().Add(*this);
}

void Entity::OnDisable() {
    if (ReceiveSignals) Common::ToolBox::Signals().Remove(*this);
}

}  // namespace Velkor::Behaviour
