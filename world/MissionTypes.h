// Registers the mission components of the world folder (the hunting and gathering
// missions, the wheat patches and their markers) with the type registry.
#pragma once

namespace Engine {
class TypeRegistry;
}

namespace _0_Project::Scripts::Controllers {

/// Registers every mission component type; calling it again is harmless.
void RegisterMissionTypes(Engine::TypeRegistry& registry);

}  // namespace _0_Project::Scripts::Controllers
