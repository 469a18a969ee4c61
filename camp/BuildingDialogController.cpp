// The building dialog: rows of loaded against needed, and the level.
#include "camp/BuildingDialogController.h"

#include "camp/BaseBuildingController.h"
#include "camp/QuantityRow.h"
#include "engine/ui/Text.h"
#include "framework/ToolBox.h"
#include "state/DataGameState.h"
#include "state/GameSettings.h"

namespace Ombrask::Controllers {

using Velkor::Common::ToolBox;

// Shows how far a building is loaded towards its next level. LoadRequirements remembers the
// building and refills the whole dialog, while a game state signal rewrites the level line alone
// from the remembered building. The rows therefore change with the next LoadRequirements call,
// which has to be repeated after each loading step.
void BuildingDialogController::Awake() {
    _gameSettings = ToolBox::Get<Template::Configs::GameSettings>();
    _gameState = ToolBox::Get<Template::Data::DataGameState>();
    for (const auto* row : {&Cond1, &Cond2, &Cond3})
        if (Engine::GameObject* object = row->Get()) object->SetActive(false);
}

void BuildingDialogController::LoadRequirements(const BuildingRequirements& requirements,
                                                BaseBuildingController& building) {
    // Hides all rows first, since the loop below only turns rows on; a row left from another
    // building would otherwise stay.
    for (const auto* row : {&Cond1, &Cond2, &Cond3})
        if (Engine::GameObject* object = row->Get()) object->SetActive(false);
    _currentBuilding = building;
    if (Engine::Text* text = Description.Get()) text->SetText(building.BuildingDescription);
    if (Engine::Text* text = Name.Get()) text->SetText(building.BuildingName);

    const BuildingRequirements& loaded = building.LoadedResources();
    const struct {
        const Engine::Ref<Engine::GameObject>& Row;
        int Loaded;
        int Needed;
    } rows[] = {{Cond1, loaded.ResFood, requirements.ResFood},
                {Cond2, loaded.ResWood, requirements.ResWood},
                {Cond3, loaded.ResSkins, requirements.ResSkins}};
    for (const auto& row : rows) {
        Engine::GameObject* object = row.Row.Get();
        // A resource the level does not need gets no row: with 5 food and 0 wood needed and 2 food
        // loaded, Cond1 shows 2 against 5 and Cond2 stays hidden.
        if (!object || row.Needed <= 0) continue;
        object->SetActive(true);
        SetQuantity(*object, row.Loaded, row.Needed);
    }
    ShowLevel();
}

void BuildingDialogController::SetQuantity(Engine::GameObject& condGO, int q, int qMax) {
    UI::ShowQuantity(condGO, q, qMax);
}

void BuildingDialogController::ShowLevel() {
    BaseBuildingController* building = _currentBuilding.Get();
    // A signal may arrive before any building has been loaded; the level line is then left as it
    // is.
    if (!building) return;
    if (Engine::Text* text = BuildingLevel.Get()) text->SetText("Level " + std::to_string(building->CurrentLevel()));
}

void BuildingDialogController::HandleSignal(Template::SignalUIOnGameStateChanged) { ShowLevel(); }

}  // namespace Ombrask::Controllers
