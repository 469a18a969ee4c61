// Registers the world folder's trees, animals, spears and pickups with the type
// registry, so that scene and template files can place them by name (the mission
// controllers and the wheat have their own list, MissionTypes.h).
#pragma once

namespace Engine {
class TypeRegistry;
}

namespace Ombrask::Controllers {

/// Registers every tree, animal, spear and pickup type; calling it again is harmless.
void RegisterWorldTypes(Engine::TypeRegistry& registry);

}  // namespace Ombrask::Controllers
