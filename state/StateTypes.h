// Registers the game state folder's types (the configuration assets, the game
// controller, the session data and the save notice) with the type registry, so that
// scene, template and asset files can name them.
#pragma once

namespace Engine {
class TypeRegistry;
}

namespace Template {

/// Registers every state type; calling it again is harmless.
void RegisterStateTypes(Engine::TypeRegistry& registry);

}  // namespace Template
