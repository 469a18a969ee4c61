// The camp's context dialogs: one at a time, filled for its building, kept over the
// building's point on screen.
#include "camp/ContextDialogsController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "camp/ArmoryDialogController.h"
#include "camp/BaseBuildingController.h"
#include "camp/BuildingConditionDialog.h"
#include "camp/BuildingDialogController.h"
#include "camp/DialogPlacement.h"
#include "camp/LoadingPanel.h"
#include "camp/MissionDialogController.h"
#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "framework/ToolBox.h"
#include "services/SoundController.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"

namespace Ombrask::UI {

using Velkor::Common::ToolBox;

void ContextDialogsController::Awake() {
    // Added to the ToolBox here so that BuildingFunction::Start can find it. A dialog that is not
    // set is only logged, since the Show methods cope with a null one; Loading is optional and so
    // not checked.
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
    // Stored even when the dialog stays up, so a dialog used by several buildings moves to the
    // point of the latest caller.
    _activeDialogsPoint = point.GetGameObject();
    Engine::RectTransform* rect = dialog ? dialog->GetGameObject().GetComponent<Engine::RectTransform>() : nullptr;
    // The ActiveSelf test catches a dialog that was switched off elsewhere: it is opened again,
    // with its sound, instead of being taken for shown.
    if (rect && rect == _activeDialog.Get() && rect->GetGameObject().ActiveSelf()) return true;
    // Has to come before _activeDialog is replaced, because HideDialog knows only the dialog held
    // there. With a null dialog this still closes the old one, and the result is false.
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
    // Filled on every call, whether Open has just opened the dialog or found it up, so the needs
    // on display keep up with the requirements.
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
    // An empty mission list is caught before GetMission is asked for an entry; the dialog is open
    // by then, but nothing is loaded into it.
    if (dialog && _configMain && _gameState && !_configMain->MissionsList.empty())
        dialog->LoadMission(_configMain->GetMission(_gameState->CurrentMission));
}

void ContextDialogsController::ShowArmoryDialog(Engine::Transform& point) {
    // The one Show method that uses Open's result. True also means that the dialog is not null, so
    // it can be used without another test.
    Controllers::ArmoryDialogController* dialog = ArmoryDialog.Get();
    // Opening it refreshes it; one that stays up is refreshed the same way.
    if (Open(dialog, point)) dialog->RefreshViews();
}

void ContextDialogsController::HideDialog() {
    if (Engine::RectTransform* active = _activeDialog.Get()) active->GetGameObject().SetActive(false);
    _activeDialog.Reset();
}

// Only notes the building. The strip itself is shown, moved and hidden by PlaceLoading, once per
// LateUpdate.
void ContextDialogsController::ShowLoading(Controllers::BaseBuildingController& building) { _loadingBuilding = building; }

void ContextDialogsController::LateUpdate() {
    Engine::RectTransform* active = _activeDialog.Get();
    Engine::GameObject* point = _activeDialogsPoint.Get();
    Engine::Camera* camera = Engine::Camera::Main();
    if (active && point && camera) {
        const Engine::Vector3 anchor = camera->WorldToScreenPoint(point->GetTransform().Position());
        // The dialog goes to its unshifted place first, because the shift is measured from there.
        // Measured from last frame's shifted place, it would meet no chief, get a shift of 0 and
        // jump back and forth between frames.
        active->SetScreenPosition(anchor);
        Engine::PixelRect chief;
        if (ChiefOnScreen(*camera, chief)) {
            const float shift = DialogShiftClearOf(active->ScreenRect(), chief, Engine::Input::ScreenSize());
            if (shift != 0.0f) active->SetScreenPosition(anchor + Engine::Vector3(0, shift, 0));
        }
    }
    // Comes last because the strip is placed by the dialog's final rectangle. A dialog that is
    // inactive in the hierarchy counts as none.
    PlaceLoading(active && active->GetGameObject().ActiveInHierarchy() ? active : nullptr);
}

void ContextDialogsController::PlaceLoading(Engine::RectTransform* active) {
    LoadingPanel* panel = Loading.Get();
    if (!panel) return;
    Controllers::BaseBuildingController* building = _loadingBuilding.Get();
    const auto step = building ? building->Loading() : std::nullopt;
    // The strip hides in two cases, but the building is forgotten only when it reports no loading.
    // When just the dialog is missing, the building is kept, so the strip returns with the next
    // dialog if loading still goes on.
    if (!step || !active) {
        panel->Hide();
        if (!step) _loadingBuilding.Reset();
        return;
    }
    panel->Show(*step);
    // The strip sits on the dialog's upper edge, centred; where that would run into
    // the counters along the top of the screen, it hangs under the dialog instead.
    if (auto* rect = panel->GetGameObject().GetComponent<Engine::RectTransform>()) {
        const Engine::PixelRect dialog = active->ScreenRect();
        const float height = rect->ScreenRect().Size.y;
        const float gap = height * 0.1f;
        const float safeTop = Engine::Input::ScreenSize().y * kLoadingSafeTop;
        // Screen y runs down. On a screen 1000 pixels high the band ends at 90; a strip 50 high
        // has a gap of 5. A dialog with its top at 150 leaves 95, so the strip goes above; a top
        // at 140 leaves 85, so it goes below.
        const bool above = dialog.Min.y - gap - height >= safeTop;
        // Both heights are meant for the strip's lower edge, which is why its own height is added
        // only underneath. For a dialog from 140 to 340 that gives 395, and the strip fills 345 to
        // 395.
        rect->SetScreenPosition(
            Engine::Vector2(dialog.Center().x, above ? dialog.Min.y - gap : dialog.Max().y + gap + height));
    }
}

bool ContextDialogsController::ChiefOnScreen(const Engine::Camera& camera, Engine::PixelRect& rect) {
    // The scene is searched only while no crowd is held; once found, it is reused in later frames.
    if (!_crowd)
        if (auto* crowd = Engine::FindObjectOfType<Controllers::CrowdController>()) _crowd = *crowd;
    const Controllers::CavemanCharacterController* chief = _crowd ? _crowd->Chief() : nullptr;
    if (!chief) return false;
    const Engine::Vector3 at = chief->GetTransform().Position();
    const Engine::Vector3 feet = camera.WorldToScreenPoint(at);
    const Engine::Vector3 head = camera.WorldToScreenPoint(at + Engine::Vector3(0, kChiefHeight, 0));
    if (feet.z <= 0 || head.z <= 0) return false;  // behind the camera
    // A standing caveman is about half as wide as he is tall.
    const float halfWidth = 0.25f * std::fabs(feet.y - head.y);
    // Feet at y 600 and head at 400 give a top of 400, a height of 200 and, with equal x, a width
    // of 100. Taking the minimum and the absolute difference keeps the size from going negative,
    // whichever point is higher or further left.
    const float top = std::min(feet.y, head.y);
    rect.Min = Engine::Vector2(std::min(feet.x, head.x) - halfWidth, top);
    rect.Size = Engine::Vector2(std::fabs(feet.x - head.x) + 2 * halfWidth, std::fabs(feet.y - head.y));
    return true;
}

}  // namespace Ombrask::UI
