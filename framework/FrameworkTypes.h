// Registers the framework's component and configuration-asset types (the bootstrap,
// signal receivers, entities and pools) with the type registry, so that scene,
// template and asset files can name them.
#pragma once

namespace Engine {
class TypeRegistry;
}

namespace Velkor::Common {

/// Registers every framework type; calling it again is harmless.
void RegisterFrameworkTypes(Engine::TypeRegistry& registry);

}  // namespace Velkor::Common
