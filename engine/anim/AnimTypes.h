// Registers the animation types with the type registry: the Animator component
// (scene and template files place it with "Controller": "animators/Caveman.json")
// and the AnimatorController asset those paths name.
#pragma once

namespace Engine {

class TypeRegistry;

/// Registers the Animator component and the AnimatorController asset; calling it again is harmless.
void RegisterAnimTypes(TypeRegistry& registry);

}  // namespace Engine
