// The built building's dialog, kept on screen while the chief stands at it.
#include "camp/BuildingFunction.h"

#include "camp/BaseBuildingController.h"
#include "camp/BuildingInteractionZoneController.h"
#include "camp/ContextDialogsController.h"
#include "engine/core/GameObject.h"
#include "framework/ToolBox.h"

namespace Ombrask::Controllers {

void BuildingFunction::Awake() {
    _buildingController = GetGameObject().GetComponent<BaseBuildingController>();
    _interactionZoneController = GetGameObject().GetComponentInChildren<BuildingInteractionZoneController>(true);
}

// The lookup waits for Start because ContextDialogsController adds itself to the ToolBox in its
// own Awake.
void BuildingFunction::Start() { _dialogsController = Velkor::Common::ToolBox::Get<UI::ContextDialogsController>(); }

void BuildingFunction::Update() {
    BaseBuildingController* building = _buildingController.Get();
    BuildingInteractionZoneController* zone = _interactionZoneController.Get();
    UI::ContextDialogsController* dialogs = _dialogsController.Get();
    if (!building || !zone || !dialogs) return;
    // Level 0 is a building not yet built. Calling Show again each frame does not restart a dialog
    // that is already up: ContextDialogsController::Open finds it active and leaves it open, with
    // no second sound.
    if (building->CurrentLevel() > 0 && zone->InZone) Show(*dialogs, building->DialogPoint());
}

}  // namespace Ombrask::Controllers
