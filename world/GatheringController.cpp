// A gathering mission: its bar, its level, its end.
#include "world/GatheringController.h"

#include <fmt/format.h>

#include "camp/ProgressBarController.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/LevelChooser.h"
#include "state/ResourceStock.h"
#include "state/SaturatedCount.h"

namespace _0_Project::Scripts::Controllers {

using Velkor::Common::ToolBox;

// The mission is fetched first because the bar, the level and the starting stock all depend on it.
// A scene lacking the bar or the level chooser is logged, and the rest is still set up.
void GatheringController::Awake() {
    _configMain = ToolBox::Get<Template::Configs::ConfigMain>();
    _gameState = ToolBox::Get<Template::Data::DataGameState>();
    Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
    const std::string where =
        fmt::format("{0}: GatheringController on '{1}'", scene ? scene->Name() : "no scene", GetGameObject().Name());
    if (!_configMain || !_gameState || _configMain->MissionsList.empty()) {
        Engine::Debug::LogError(where + ": no game state or no missions; the mission does not run");
        // Leaves the bar reference empty, so Update has no bar to write to, and GoalReached stays
        // false.
        return;
    }
    _mission = _configMain->GetMission(_gameState->CurrentMission);
    _progressBar = Engine::FindObjectOfType<UI::ProgressBarController>(true);
    if (UI::ProgressBarController* bar = _progressBar.Get())
        bar->LoadMissionTask(_mission);
    else
        Engine::Debug::LogError(where + ": the scene has no ProgressBarController");
    if (auto* chooser = Engine::FindObjectOfType<LevelChooser>(true))
        chooser->SetLevel(_mission.IndexOnScene);
    else
        Engine::Debug::LogError(where + ": the scene has no LevelChooser");
    const int* stock = Template::Data::StockOf(*_gameState, _mission.MissionTask.Type);
    // Progress counts from this stock, not from zero: starting with 40 and a goal of 25, the goal
    // is reached at 65. A resource type without a stock starts at 0 and shows no progress.
    _startValue = stock ? *stock : 0;
}

void GatheringController::Update() {
    // The harvest so far against the goal; the bar would otherwise stay at 0 however
    // much the tribe gathers.
    UI::ProgressBarController* bar = _progressBar.Get();
    const int* stock = _gameState ? Template::Data::StockOf(*_gameState, _mission.MissionTask.Type) : nullptr;
    if (bar && stock) bar->SetProgress(*stock - _startValue, _mission.MissionTask.Value);
    // Set every frame from the current stock, so the highlight goes out again if the stock falls
    // back below the goal.
    if (Engine::Button* end = EndButton.Get()) end->Primary = GoalReached();
}

bool GatheringController::GoalReached() const {
    // Without missions Awake loaded no task, and comparing the stock with an unloaded one would
    // say nothing about the goal.
    if (!_configMain || _configMain->MissionsList.empty()) return false;
    const int* stock = _gameState ? Template::Data::StockOf(*_gameState, _mission.MissionTask.Type) : nullptr;
    return stock && *stock - _startValue >= _mission.MissionTask.Value;
}

// Does not ask for GoalReached: the mission counts and the skin is paid even when the player
// leaves early.
void GatheringController::EndMission() {
    // A second press before the camp has loaded would count the mission twice.
    if (_ended || !_gameState) return;
    // Set before the state is changed, so a repeated call finds it and returns; the count and the
    // skin are booked before the camp is requested.
    _ended = true;
    _gameState->CurrentMission = Template::Data::SaturatedAdd(_gameState->CurrentMission, 1);
    _gameState->SkinsTransaction(1);
    Engine::SceneManager::LoadScene("CampScene");
}

}  // namespace _0_Project::Scripts::Controllers
