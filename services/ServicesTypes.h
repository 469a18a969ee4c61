// Registers the components of the services folder (the ads adaptor, the sound and
// haptics controller, the SDK start-up components) with the type registry, so that
// scene and template files can place them by name with their designer fields.
#pragma once

namespace Engine {
class TypeRegistry;
}

namespace Template::Controllers {

/// Registers every services component type; calling it again is harmless.
void RegisterServicesTypes(Engine::TypeRegistry& registry);

}  // namespace Template::Controllers
