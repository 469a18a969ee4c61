// The camp's context dialogs: one at a time, filled for its building, kept over the
// building's point on screen.
#include "camp/ContextDialogsController.h"

#include <fmt/format.h>

#include "camp/ArmoryDialogController.h"
#include "camp/BaseBuildingController.h"
#include "camp/BuildingConditionDialog.h"
#include "camp/BuildingDialogController.h"
#include "camp/MissionDialogController.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "framework/ToolBox.h"
#include "services/SoundController.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"

namespace Ombrask::UI {

using Velkor::Common::ToolBox;

void ContextDialogsController::Awake() {
    ToolBox::Add(*this);
    _gameState = ToolBox::Get<Template::Data::DataGameState>();
    _configMain = ToolBox::Get<Template::Configs::ConfigMain>();
    const auto check = [this](bool set, const char* field) {
        if (!set) Engine::Debug::LogError(fmt::format("{0}: the dialog '{1}' is not set", GetGameObject().Name(), field));
    };
    check(static_cast<bool>(BuildingDialog), "BuildingDialog");
    check(static_cast<bool>(BuildingConditionDialog), "BuildingConditionDialog");
    check(static_cast<bool>(MissionDialog), "MissionDialog");
    check(static_cast<bool>(ArmoryDialog), "ArmoryDialog");
}

bool ContextDialogsController::Open(Engine::Component* dialog, Engine::Transform& point) {
    _activeDialogsPoint = point.GetGameObject();
    Engine::RectTransform* rect = dialog ? dialog->GetGameObject().GetComponent<Engine::RectTransform>() : nullptr;
    if (rect && rect == _activeDialog.Get() && rect->GetGameObject().ActiveSelf()) return true;
    HideDialog();
    if (!dialog) return false;
    _activeDialog = rect;
    dialog->GetGameObject().SetActive(true);
    Template::Controllers::SoundController::PlayEffect(&Template::Configs::ConfigSounds::Dialog);
    return false;
}

void ContextDialogsController::ShowBuildingDialog(Engine::Transform& point,
                                                  const Controllers::BuildingRequirements& requirements,
                                                  Controllers::BaseBuildingController& buildingController) {
    Controllers::BuildingDialogController* dialog = BuildingDialog.Get();
    Open(dialog, point);
    if (dialog) dialog->LoadRequirements(requirements, buildingController);
}

void ContextDialogsController::ShowBuildingConditionDialog(Engine::Transform& point,
                                                           const Controllers::BuildingRequirements& requirements,
                                                           Controllers::BaseBuildingController& buildingController) {
    auto* dialog = BuildingConditionDialog.Get();
    Open(dialog, point);
    if (dialog) dialog->LoadInfo(buildingController.BuildingName, requirements);
}

void ContextDialogsController::ShowMissionDialog(Engine::Transform& point) {
    Controllers::MissionDialogController* dialog = MissionDialog.Get();
    Open(dialog, point);
    if (dialog && _configMain && _gameState && !_configMain->MissionsList.empty())
        dialog->LoadMission(_configMain->GetMission(_gameState->CurrentMission));
}

void ContextDialogsController::ShowArmoryDialog(Engine::Transform& point) {
    Controllers::ArmoryDialogController* dialog = ArmoryDialog.Get();
    // Opening it refreshes it; one that stays up is refreshed the same way.
    if (Open(dialog, point)) dialog->RefreshViews();
}

void ContextDialogsController::HideDialog() {
    if (Engine::RectTransform* active = _activeDialog.Get()) active->GetGameObject().SetActive(false);
    _activeDialog.Reset();
}

void ContextDialogsController::LateUpdate() {
    Engine::RectTransform* active = _activeDialog.Get();
    Engine::GameObject* point = _activeDialogsPoint.Get();
    Engine::Camera* camera = Engine::Camera::Main();
    if (!active || !point || !camera) return;
    active->SetScreenPosition(camera->WorldToScreenPoint(point->GetTransform().Position()));
}

}  // namespace Ombrask::UI
