// The condition dialog's texts.
#include "camp/BuildingConditionDialog.h"

#include <fmt/format.h>

#include "engine/ui/Text.h"
#include "state/BuildingRequirements.h"

namespace _0_Project::Scripts::Controllers::UI {

// Fills the condition dialog with the waiting building's name and the id and level of the building
// it waits on; a text that is not set is skipped.
void BuildingConditionDialog::LoadInfo(const std::string& buildingName,
                                       const Ombrask::Controllers::BuildingRequirements& requirements) {
    if (Engine::Text* title = Title.Get()) title->SetText(buildingName);
    if (Engine::Text* description = Description.Get()) {
        const auto& after = requirements.BuildAfter;
        // An entry without a dependency clears the line, so no text from an earlier building
        // remains.
        description->SetText(after ? fmt::format("Build {0} lvl{1} first", after->BuildingId, after->Level) : std::string());
    }
}

}  // namespace _0_Project::Scripts::Controllers::UI
