// Registers the crowd folder's components (joysticks, movement and follow controllers,
// camera helpers, the soldier, the crowd and its cavemen) with the type registry, so
// that scene and template files can place them by name.
#pragma once

namespace Engine {
class TypeRegistry;
}

namespace Ombrask::Controllers {

/// Registers every crowd component type; calling it again is harmless.
void RegisterCrowdTypes(Engine::TypeRegistry& registry);

}  // namespace Ombrask::Controllers
