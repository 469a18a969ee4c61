/*
 * Passes component types to the type registry one by one, each as a template argument, so no
 * component object is created here. A new component of this group needs its header included and
 * its own line in the function.
 */
#include "world/WorldTypes.h"

#include "engine/data/TypeRegistry.h"
#include "world/AnimalController.h"
#include "world/AutoCollectable.h"
#include "world/Bullet.h"
#include "world/CollectablePool.h"
#include "world/CrownFade.h"
#include "world/GoalPointer.h"
#include "world/SpearPool.h"
#include "world/TreeController.h"

namespace Ombrask::Controllers {

void RegisterWorldTypes(Engine::TypeRegistry& registry) {
    registry.RegisterComponent<AnimalController>();
    registry.RegisterComponent<Bullet>();
    registry.RegisterComponent<Pool::CollectablePool>();
    registry.RegisterComponent<GoalPointer>();
    registry.RegisterComponent<CrownFade>();
    registry.RegisterComponent<Pool::SpearPool>();
    // Spelled out in full because this class and the next live outside the Ombrask namespace.
    registry.RegisterComponent<_0_Project::Scripts::Controllers::TreeController>();
    registry.RegisterComponent<_0_Project::Scripts::Controllers::AutoCollectable>();
}

}  // namespace Ombrask::Controllers
