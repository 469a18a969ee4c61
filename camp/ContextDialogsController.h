// ContextDialogsController: the camp's four small dialogs that hang next to the
// building the chief stands at (the building's needs, the condition that blocks it,
// the next mission, the armory). At most one is shown; the last show or hide call
// of a frame decides which. The shown one follows its building's point on screen,
// moved up or down where it would hide the chief (see DialogPlacement.h). While the
// stock is being loaded into the building, the loading strip (Loading) hangs over
// the shown dialog, whichever it is.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Template::Configs {
class ConfigMain;
}
namespace Template::Data {
class DataGameState;
}
namespace Ombrask::Controllers {
class ArmoryDialogController;
class BaseBuildingController;
class CrowdController;
class BuildingDialogController;
class BuildingRequirements;
class MissionDialogController;
}  // namespace Ombrask::Controllers
namespace _0_Project::Scripts::Controllers::UI {
class BuildingConditionDialog;
}

namespace Engine {
class Camera;
}

namespace Ombrask::UI {

class LoadingPanel;

class ContextDialogsController : public Engine::Component {
public:
    Engine::Ref<Controllers::BuildingDialogController> BuildingDialog;
    Engine::Ref<_0_Project::Scripts::Controllers::UI::BuildingConditionDialog> BuildingConditionDialog;
    Engine::Ref<Controllers::MissionDialogController> MissionDialog;
    Engine::Ref<Controllers::ArmoryDialogController> ArmoryDialog;
    /// The loading strip; optional (no strip without it).
    Engine::Ref<LoadingPanel> Loading;

    void ShowBuildingDialog(Engine::Transform& point, const Controllers::BuildingRequirements& requirements,
                            Controllers::BaseBuildingController& buildingController);
    void ShowBuildingConditionDialog(Engine::Transform& point, const Controllers::BuildingRequirements& requirements,
                                     Controllers::BaseBuildingController& buildingController);
    /// The mission dialog for the game state's current mission.
    void ShowMissionDialog(Engine::Transform& point);
    void ShowArmoryDialog(Engine::Transform& point);
    void HideDialog();
    /// `building` has just taken a unit: the strip shows its loading over the shown
    /// dialog for as long as the building reports one (BaseBuildingController::Loading).
    void ShowLoading(Controllers::BaseBuildingController& building);

    /// The top share of the screen the loading strip keeps out of (the counters' band).
    static constexpr float kLoadingSafeTop = 0.09f;

    /// The rectangle of the dialog now shown, or null.
    Engine::RectTransform* ActiveDialog() const { return _activeDialog.Get(); }

    void Awake() override;
    void LateUpdate() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("BuildingDialog", &ContextDialogsController::BuildingDialog)
            .Field("BuildingConditionDialog", &ContextDialogsController::BuildingConditionDialog)
            .Field("MissionDialog", &ContextDialogsController::MissionDialog)
            .Field("ArmoryDialog", &ContextDialogsController::ArmoryDialog)
            .Field("Loading", &ContextDialogsController::Loading);
    }

private:
    /// Makes `dialog` the shown one, anchored at `point`; true when it was shown
    /// already (it then stays up rather than closing and opening again).
    bool Open(Engine::Component* dialog, Engine::Transform& point);
    /// The chief's figure on screen, from his feet to the top of his head; false when
    /// the scene has no chief or he is behind the camera.
    bool ChiefOnScreen(const Engine::Camera& camera, Engine::PixelRect& rect);

    /// A caveman's height, in world units, with his hair.
    static constexpr float kChiefHeight = 2.0f;

    Engine::Ref<Engine::RectTransform> _activeDialog;
    Engine::Ref<Engine::GameObject> _activeDialogsPoint;
    Engine::Ref<Controllers::BaseBuildingController> _loadingBuilding;
    /// Shows or hides the strip for the building loading now, over `active`.
    void PlaceLoading(Engine::RectTransform* active);
    Engine::Ref<Controllers::CrowdController> _crowd;
    Template::Data::DataGameState* _gameState = nullptr;
    Template::Configs::ConfigMain* _configMain = nullptr;
};

}  // namespace Ombrask::UI
