/*
 * Hands the registry the four concrete physics component classes; Collider itself is abstract, so
 * no instance of it could be made.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.RegisterComponent<Rigidbody>();
    registry.RegisterComponent<CapsuleCollider>();
    registry.RegisterComponent<SphereCollider>();
    registry.RegisterComponent<BoxCollider>();
}

}  // namespace Engine
