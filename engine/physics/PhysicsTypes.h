// Registers the physics components (Rigidbody, CapsuleCollider, SphereCollider,
// BoxCollider) with the type registry, so that scene and template files can place
// them by name with their designer fields.
#pragma once

namespace Engine {

class TypeRegistry;

/// Registers every physics component type; calling it again is harmless.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace Engine
