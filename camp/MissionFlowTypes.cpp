/*
 * Makes five component types known to the type registry it is given, one templated call for each;
 * the component headers are included here, so a caller needs only the small header that
 * forward-declares the registry.
 */
#include "camp/MissionFlowTypes.h"

#include "camp/ADStarter.h"
#include "camp/MissionCompleteDialog.h"
#include "camp/ReviveDialog.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "state/LevelChooser.h"
#include "state/LoadingScreenController.h"

namespace _0_Project::Scripts::Controllers {

void RegisterMissionFlowTypes(Engine::TypeRegistry& registry) {
    registry.RegisterComponent<UI::LoadingScreenController>();
    registry.RegisterComponent<LevelChooser>();
    registry.RegisterComponent<UI::MissionCompleteDialog>();
    registry.RegisterComponent<UI::ReviveDialog>();
    registry.RegisterComponent<ADStarter>();
}

}  // namespace _0_Project::Scripts::Controllers
