/*
 * Hands the registry Animator as a component and AnimatorController as an asset through two calls.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/data/TypeRegistry.h"

namespace Engine {

void RegisterAnimTypes(TypeRegistry& registry) {
    registry.RegisterComponent<Animator>();
    registry.RegisterAsset<AnimatorController>();
}

}  // namespace Engine
