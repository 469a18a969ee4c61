// Registration of the game screen's interface components (see HudTypes.h).
#include "camp/HudTypes.h"

#include "camp/PausePanel.h"
#include "camp/ProgressBarController.h"
#include "camp/UIController.h"
#include "engine/data/TypeRegistry.h"

namespace Ombrask::UI {

void RegisterHudTypes(Engine::TypeRegistry& registry) {
    registry.RegisterComponent<UIController>();
    registry.RegisterComponent<PausePanel>();
    registry.RegisterComponent<_0_Project::Scripts::Controllers::UI::ProgressBarController>();
}

}  // namespace Ombrask::UI
