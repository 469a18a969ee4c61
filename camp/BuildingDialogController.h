// BuildingDialogController: the dialog of a building that can still rise: its
// name, description and level, and one row for each resource the next level needs
// (food, wood, skins) with what is loaded against what is needed.
#pragma once

#include "engine/core/GameObject.h"
#include "framework/IReceive.h"
#include "framework/SignalReceiver.h"
#include "state/Signals.h"

namespace Engine {
class Text;
}
namespace Template::Configs {
class GameSettings;
}
namespace Template::Data {
class DataGameState;
}

namespace Ombrask::Controllers {

class BaseBuildingController;
class BuildingRequirements;

class BuildingDialogController : public Velkor::Controllers::SignalReceiver,
                                 public Velkor::Common::IReceive<Template::SignalUIOnGameStateChanged> {
public:
    Engine::Ref<Engine::GameObject> Cond1;  // food
    Engine::Ref<Engine::GameObject> Cond2;  // wood
    Engine::Ref<Engine::GameObject> Cond3;  // skins
    Engine::Ref<Engine::Text> BuildingLevel;
    Engine::Ref<Engine::Text> Description;
    Engine::Ref<Engine::Text> Name;

    /// Fills the dialog for `requirements` (the current level's) of `building`.
    void LoadRequirements(const BuildingRequirements& requirements, BaseBuildingController& building);
    void SetQuantity(Engine::GameObject& condGO, int q, int qMax);
    /// Rewrites the level line only; the rows follow the next loading step.
    void HandleSignal(Template::SignalUIOnGameStateChanged signal) override;

    void Awake() override;

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("Cond1", &BuildingDialogController::Cond1)
            .Field("Cond2", &BuildingDialogController::Cond2)
            .Field("Cond3", &BuildingDialogController::Cond3)
            .Field("BuildingLevel", &BuildingDialogController::BuildingLevel)
            .Field("Description", &BuildingDialogController::Description)
            .Field("Name", &BuildingDialogController::Name);
    }

private:
    void ShowLevel();

    Template::Configs::GameSettings* _gameSettings = nullptr;
    Template::Data::DataGameState* _gameState = nullptr;
    Engine::Ref<BaseBuildingController> _currentBuilding;
};

}  // namespace Ombrask::Controllers
