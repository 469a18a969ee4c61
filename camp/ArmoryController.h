// ArmoryController: sits beside a building's BaseBuildingController; once the
// building stands, the chief at it sees the armory dialog, where the tribe buys new
// members for food.
#pragma once

#include "camp/BuildingFunction.h"

namespace Ombrask::Controllers {

class ArmoryController : public BuildingFunction {
protected:
    void Show(UI::ContextDialogsController& dialogs, Engine::Transform& point) override;
};

}  // namespace Ombrask::Controllers
