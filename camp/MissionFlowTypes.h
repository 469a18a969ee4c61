// Registers the components of the flow between missions and the camp (the loading
// overlay, the level chooser, the mission-complete and revive dialogs and the camp's
// ad starter) with the type registry, so that scenes and templates can place them.
#pragma once

namespace Engine {
class TypeRegistry;
}

namespace _0_Project::Scripts::Controllers {

/// Registers the five flow component types; calling it again is harmless.
void RegisterMissionFlowTypes(Engine::TypeRegistry& registry);

}  // namespace _0_Project::Scripts::Controllers
