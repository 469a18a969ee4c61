// Brings the game state to life in every game scene. At its creation (right after
// the bootstrap) it applies the frame rate, registers itself, a number formatter
// and the scene's session data, and loads the saved state or, failing that, the
// designer's initial (or debug) state. It saves the state, stamped with the local
// time, whenever the app pauses and when it is disabled at the end of its scene.
#pragma once

#include <memory>

#include "framework/SignalReceiver.h"
#include "framework/VelkorLogger.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/GameSettings.h"
#include "state/SessionData.h"

namespace Template::Controllers {

class GameController : public Velkor::Controllers::SignalReceiver {
public:
    /// After the bootstrap (-1000), before everything else (0).
    static constexpr int ExecutionOrder = -500;

    /// The state in use in this scene.
    std::shared_ptr<Data::DataGameState> GameState;

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnDisable() override;

    /// Loads the saved state, or takes the initial (debug) one, and registers it.
    void InitGameState();
    /// Stamps the state with the local time and, when saving is on, writes it.
    /// A failure to write passes out of this call.
    void SaveGameState();
    /// Whole seconds from the last save to now: 0 under a minute, and 0 for a state
    /// that was never saved; at most the largest 32-bit integer.
    int TimeFromLastSessionInSeconds() const;

private:
    Data::SessionData* sessionData = nullptr;
    Configs::GameSettings* settings = nullptr;
    Configs::ConfigMain* configs = nullptr;
    Velkor::Common::VelkorLogger logger{"GameController", true};
};

}  // namespace Template::Controllers
