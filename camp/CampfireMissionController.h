// CampfireMissionController: sits beside the campfire's BaseBuildingController;
// once the campfire burns, the chief at it sees the mission dialog, which starts the
// tribe's current mission.
#pragma once

#include "camp/BuildingFunction.h"

namespace Ombrask::Controllers {

class CampfireMissionController : public BuildingFunction {
protected:
    void Show(UI::ContextDialogsController& dialogs, Engine::Transform& point) override;
};

}  // namespace Ombrask::Controllers
