/*
 * Keeps a behaviour on the signal bus of the Entity beside it for as long as it is enabled;
 * enabling without an Entity throws, with the object's name in the message.
 */
#include "framework/Behaviour.h"

#include <stdexcept>

#include "engine/core/GameObject.h"

namespace Velkor::Behaviour {

Entity& Behaviour::OwnEntity() const {
    Entity* entity = GetGameObject().GetComponent<Entity>();
    if (!entity)
        throw std::logic_error("the Behaviour on '" + GetGameObject().Name() +
                               "' needs an Entity component on the same object");
    return *entity;
}

void Behaviour::OnEnable() { OwnEntity().Signals().Add(*this); }

// Looks the Entity up itself instead of calling OwnEntity, so that disabling does not throw when
// the Entity is gone.
void Behaviour::OnDisable() {
    if (Entity* entity = GetGameObject().GetComponent<Entity>()) entity->Signals().Remove(*this);
}

}  // namespace Velkor::Behaviour
