// The mission dialog: the mission, its people row, the start button.
#include "camp/MissionDialogController.h"

#include "camp/QuantityRow.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ToolBox.h"
#include "state/DataGameState.h"
#include "state/GameSettings.h"

namespace Ombrask::Controllers {

using Velkor::Common::ToolBox;

void MissionDialogController::Awake() {
    _gameSettings = ToolBox::Get<Template::Configs::GameSettings>();
    _gameState = ToolBox::Get<Template::Data::DataGameState>();
    // The people row stays hidden until LoadMission gets a mission that needs people.
    if (Engine::GameObject* row = Cond1.Get()) row->SetActive(false);
}

void MissionDialogController::LoadMission(const Template::Configs::Mission& mission) {
    _mission = mission;
    if (Engine::Text* text = MissionName.Get()) text->SetText(mission.MissionName);
    if (Engine::Text* text = MissionDescription.Get()) text->SetText(mission.MissionDescription);
    Engine::GameObject* row = Cond1.Get();
    // _gameState is filled by Awake, so Awake has to run before this for the row to be counted.
    // The row and the start button are updated only for a mission that needs at least one person.
    if (row && _gameState && mission.Requirements.ResPeople > 0) {
        row->SetActive(true);
        SetQuantity(*row, static_cast<int>(_gameState->Crowd.size()), mission.Requirements.ResPeople);
    }
}

void MissionDialogController::SetQuantity(Engine::GameObject& condGO, int q, int qMax) {
    // One result drives the row, the tint and the button, so they cannot disagree. The button is
    // looked up on the background image's object, so without that image neither tint nor button
    // state changes.
    const bool met = UI::ShowQuantity(condGO, q, qMax);
    Engine::Image* background = ButtonBackground.Get();
    if (!background) return;
    background->Color = met ? BtnActiveColor : BtnInactiveColor;
    if (auto* button = background->GetGameObject().GetComponent<Engine::Button>()) button->SetEnabled(met);
}

const char* MissionDialogController::SceneOf(Template::Configs::MissionType type) {
    switch (type) {
        case Template::Configs::MissionType::HUNTING: return "HuntingScene";
        case Template::Configs::MissionType::GATHERING: return "GatheringScene";
        case Template::Configs::MissionType::WAR: return "WarScene";
    }
    // An empty string rather than null, because OnStartButton reads the first character without a
    // null test.
    return "";
}

void MissionDialogController::OnStartButton() {
    const char* scene = SceneOf(_mission.MissionType);
    // For an unlisted mission type that character is the terminating zero, so no scene is loaded.
    if (*scene) Engine::SceneManager::LoadScene(scene);
}

}  // namespace Ombrask::Controllers
