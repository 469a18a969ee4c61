// Registers the camp's components (the buildings, their zones and functions, the
// context dialogs) with the type registry, so that scene and template files can
// place them by name with their designer fields.
#pragma once

namespace Engine {
class TypeRegistry;
}

namespace Ombrask::Controllers {

/// Registers every camp component type; calling it again is harmless.
void RegisterCampTypes(Engine::TypeRegistry& registry);

}  // namespace Ombrask::Controllers
