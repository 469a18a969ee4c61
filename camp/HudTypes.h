// Registers the game screen's interface components (the resource counters with the
// mission-failed dialog, the pause button and panel, and the mission progress bar) with the type registry, so
// that templates under assets/ui can place them by name with their fields.
#pragma once

namespace Engine {
class TypeRegistry;
}

namespace Ombrask::UI {

/// Registers UIController, PausePanel and ProgressBarController; calling it again is harmless.
void RegisterHudTypes(Engine::TypeRegistry& registry);

}  // namespace Ombrask::UI
