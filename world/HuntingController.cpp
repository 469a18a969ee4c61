// A resource-goal mission: progress, the win, the revive mark, the dialog.
#include "world/HuntingController.h"

#include <fmt/format.h>

#include "camp/Celebration.h"
#include "camp/MissionCompleteDialog.h"
#include "camp/ProgressBarController.h"
#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "framework/ToolBox.h"
#include "services/Analytics.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/LevelChooser.h"
#include "state/ResourceStock.h"
#include "state/SaturatedCount.h"

namespace _0_Project::Scripts::Controllers {

using Velkor::Common::ToolBox;

namespace {

std::string SceneName() {
    Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
    return scene ? scene->Name() : std::string("no scene");
}

}  // namespace

// Also works without a game state, giving 0, so a signal that reaches a mission that never got set
// up does no harm here.
int HuntingController::TaskResource() const {
    const int* stock = _gameState ? Template::Data::StockOf(*_gameState, _mission.MissionTask.Type) : nullptr;
    return stock ? *stock : 0;
}

void HuntingController::Awake() {
    _configMain = ToolBox::Get<Template::Configs::ConfigMain>();
    _gameState = ToolBox::Get<Template::Data::DataGameState>();
    const std::string where = fmt::format("{0}: HuntingController on '{1}'", SceneName(), GetGameObject().Name());
    if (!_configMain || !_gameState || _configMain->MissionsList.empty()) {
        Engine::Debug::LogError(where + ": no game state or no missions; the mission does not run");
        // Start and Update use the game state without a null test, so they depend on the component
        // being switched off here.
        SetEnabled(false);
        return;
    }
    // Kept as the mission's own copy: Update moves CurrentMission on at the win, yet the dialog a
    // second later must still show the mission just won.
    _mission = _configMain->GetMission(_gameState->CurrentMission);
    _progressBar = Engine::FindObjectOfType<UI::ProgressBarController>(true);
    if (!_progressBar) Engine::Debug::LogError(where + ": the scene has no ProgressBarController");
    if (auto* chooser = Engine::FindObjectOfType<LevelChooser>(true))
        chooser->SetLevel(_mission.IndexOnScene);
    else
        Engine::Debug::LogError(where + ": the scene has no LevelChooser");
    // Caught when the scene loads rather than after the player has won the mission.
    if (!MissionCompleteDialog)
        Engine::Debug::LogError(where + ": field 'MissionCompleteDialog' is not set; a won mission returns straight to the camp");

    // The goal counts what is earned here, not what was brought along. With 30 in stock and a task
    // of 20 the goal is 50, and the bar runs from 0 to 20.
    _startValue = _currentValue = TaskResource();
    _goalValue = _startValue + _mission.MissionTask.Value;
}

void HuntingController::Start() {
    if (UI::ProgressBarController* bar = _progressBar.Get()) bar->LoadMissionTask(_mission);
    RecordStartUnits();
    _gameState->FirstRaidShown = true;
    Template::Controllers::Analytics::SendLevelStart(*_gameState);
}

// Only stores the new amount; the win itself is decided in Update, on the next frame it runs.
void HuntingController::HandleSignal(Template::SignalUIOnGameStateChanged) { _currentValue = TaskResource(); }

void HuntingController::RecordStartUnits() {
    // The crowd counts its members when it starts, which may come after this start
    // in the same frame; then the first frame records it.
    auto* crowd = Engine::FindObjectOfType<Ombrask::Controllers::CrowdController>();
    // A count of 0 is read as "not counted yet", which makes Update try again each frame until the
    // crowd reports its members.
    _startUnitsRecorded = crowd && crowd->NStartUnits() > 0;
    // Holds the full starting count for now; Update replaces it with the real losses when they are
    // heavy enough for a revive.
    if (_startUnitsRecorded) _gameState->LostUnits = crowd->NStartUnits();
}

void HuntingController::Update() {
    if (!_startUnitsRecorded) RecordStartUnits();
    // Runs before the win test, so the bar also gets the amount that completes the goal.
    if (UI::ProgressBarController* bar = _progressBar.Get())
        bar->SetProgress(_currentValue - _startValue, _goalValue - _startValue);
    // The flag makes the win happen once, even though the amount stays at or above the goal on
    // later frames.
    if (_currentValue < _goalValue || finished) return;

    finished = true;
    Engine::Debug::Log("mission complete");
    // Sent before CurrentMission moves on, so the report is made while the state still names the
    // mission just won.
    Template::Controllers::Analytics::SendLevelFinish(*_gameState);
    _gameState->CurrentMission = Template::Data::SaturatedAdd(_gameState->CurrentMission, 1);

    auto* crowd = Engine::FindObjectOfType<Ombrask::Controllers::CrowdController>();
    if (crowd) {
        const int alive = static_cast<int>(crowd->Members.size());
        const int started = crowd->NStartUnits();
        // The casts matter: whole-number division would give 0 after any loss. With 10 at the
        // start, 4 alive and a threshold of 0.5, the share is 0.4, so the revive is marked with 6
        // lost. The first test avoids dividing by zero.
        if (started > 0 && static_cast<float>(alive) / static_cast<float>(started) < _configMain->RevivePercentage) {
            _gameState->NeedToShowRevive = true;
            _gameState->LostUnits = started - alive;
        }
    }
    if (auto* celebration = Ombrask::Controllers::Celebration::Find()) {
        // Without a crowd or a chief the celebration plays at this object's own position.
        const auto* chief = crowd ? crowd->Chief() : nullptr;
        celebration->Play(Ombrask::Controllers::Celebration::Moment::MissionWon,
                          chief ? chief->GetTransform().Position() : GetTransform().Position(), nullptr);
    }
    // The dialog waits in a coroutine, so the rest of this frame, including letting go of the
    // stick, runs without waiting for it.
    StartCoroutine(ShowMissionCompleteDialogDelayed(1));
    if (crowd) crowd->Joystick.Reset();
}

Engine::Routine HuntingController::ShowMissionCompleteDialogDelayed(float delay) {
    co_await Engine::WaitForSeconds{delay};
    // Looked up after the wait, not before. With no dialog to show, the camp is loaded directly so
    // that the player is not left in a finished mission.
    if (UI::MissionCompleteDialog* dialog = MissionCompleteDialog.Get()) {
        dialog->Show(_mission);
        // The won mission's dialog comes in with a pop of its panel.
        if (auto* celebration = Ombrask::Controllers::Celebration::Find()) {
            // A dialog without a child of this name pops as a whole.
            Engine::Transform* panel = dialog->GetTransform().Find("Panel");
            celebration->Pop(panel ? *panel : dialog->GetTransform());
        }
    } else
        Engine::SceneManager::LoadScene("CampScene");
}

}  // namespace _0_Project::Scripts::Controllers
