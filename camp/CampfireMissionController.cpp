// The mission dialog at a lit campfire.
#include "camp/CampfireMissionController.h"

#include "camp/ContextDialogsController.h"

namespace Ombrask::Controllers {

void CampfireMissionController::Show(UI::ContextDialogsController& dialogs, Engine::Transform& point) {
    dialogs.ShowMissionDialog(point);
}

}  // namespace Ombrask::Controllers
