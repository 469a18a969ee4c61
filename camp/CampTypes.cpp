/*
 * Hands the camp's component classes to the engine's type registry in a single pass, one call for
 * each class, and keeps no state of its own. The fields of a class are not listed here: a class
 * such as Celebration names them, with their ranges, in its static Describe template. A new camp
 * component therefore needs both its own Describe and a call in this list.
 */
#include "camp/CampTypes.h"

#include "camp/ArmoryController.h"
#include "camp/ArmoryDialogController.h"
#include "camp/BaseBuildingController.h"
#include "camp/BuildingConditionDialog.h"
#include "camp/BuildingDialogController.h"
#include "camp/BuildingInteractionZoneController.h"
#include "camp/CampfireMissionController.h"
#include "camp/Celebration.h"
#include "camp/ContextDialogsController.h"
#include "camp/LoadingFlights.h"
#include "camp/LoadingPanel.h"
#include "camp/MissionDialogController.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Ombrask::Controllers {

void RegisterCampTypes(Engine::TypeRegistry& registry) {
    registry.RegisterComponent<BaseBuildingController>();
    registry.RegisterComponent<BuildingInteractionZoneController>();
    // The armory's and the campfire's controllers are listed, but not their base BuildingFunction:
    // its Show is pure virtual, so no object of it can be made.
    registry.RegisterComponent<ArmoryController>();
    registry.RegisterComponent<CampfireMissionController>();
    registry.RegisterComponent<UI::ContextDialogsController>();
    registry.RegisterComponent<BuildingDialogController>();
    registry.RegisterComponent<_0_Project::Scripts::Controllers::UI::BuildingConditionDialog>();
    registry.RegisterComponent<MissionDialogController>();
    registry.RegisterComponent<ArmoryDialogController>();
    registry.RegisterComponent<LoadingFlights>();
    registry.RegisterComponent<UI::LoadingPanel>();
    registry.RegisterComponent<Celebration>();
}

}  // namespace Ombrask::Controllers
