// The armory's dialog at a built armory.
#include "camp/ArmoryController.h"

#include "camp/ContextDialogsController.h"

namespace Ombrask::Controllers {

void ArmoryController::Show(UI::ContextDialogsController& dialogs, Engine::Transform& point) {
    dialogs.ShowArmoryDialog(point);
}

}  // namespace Ombrask::Controllers
