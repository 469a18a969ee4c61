#include "state/GameController.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "state/GameStateFormat.h"
#include "state/NumericalFormatter.h"

namespace Template::Controllers {

using Velkor::Common::ToolBox;

void GameController::Awake() {
    configs = ToolBox::Get<Configs::ConfigMain>();
    settings = ToolBox::Get<Configs::GameSettings>();
    if (settings) Engine::Application::SetTargetFrameRate(settings->TargetFrameRate);
    ToolBox::Add(*this);
    ToolBox::Add(std::make_shared<Velkor::Numbers::NumericalFormatter>());
    sessionData = GetGameObject().GetComponent<Data::SessionData>();
    if (sessionData)
        ToolBox::Add(*sessionData);
    else
        Engine::Debug::LogError("GameController on '" + GetGameObject().Name() + "' needs a SessionData on its object");
    InitGameState();
}

void GameController::InitGameState() {
    const std::string stem = settings ? settings->PathSaves : Configs::GameSettings{}.PathSaves;
    GameState = Velkor::Common::ToolSaver::Instance().Load<Data::DataGameState>(stem);
    if (!GameState && configs)
        GameState = settings && settings->IsDebugGameState ? configs->DebugGameState : configs->InitGameState;
    if (!GameState) {
        Engine::Debug::LogError("GameController: no save and no initial state in ConfigMain; starting from nothing");
        GameState = std::make_shared<Data::DataGameState>();
    }
    ToolBox::Add(GameState);
}

void GameController::SaveGameState() {
    if (!GameState) return;
    GameState->AppClosedDateTime = Engine::LocalClock::Now();
    if (settings && settings->IsSaveGame) Velkor::Common::ToolSaver::Instance().Save(settings->PathSaves, GameState);
}

void GameController::OnApplicationPause(bool paused) {
    Engine::Debug::Log(std::string("OnApplicationPause ") + (paused ? "True" : "False"));
    if (paused) SaveGameState();
}

void GameController::OnDisable() {
    SignalReceiver::OnDisable();
    SaveGameState();
}

int GameController::TimeFromLastSessionInSeconds() const {
    // Never saved (0), or a tick count no clock gives, whose difference would overflow.
    if (!GameState || GameState->AppClosedDateTime.Ticks <= 0) return 0;
    const double seconds = static_cast<double>(Engine::LocalClock::Now().Ticks - GameState->AppClosedDateTime.Ticks) /
                           Engine::DateTime::TicksPerSecond;
    if (seconds < 60.0) return 0;
    return static_cast<int>(std::min(std::trunc(seconds), static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace Template::Controllers
