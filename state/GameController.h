// Brings the game state to life in every game scene. At its creation (right after
// the bootstrap) it applies the frame rate, registers itself, a number formatter
// and the scene's session data, and loads the saved state or, failing that, the
// designer's initial (or debug) state. It saves the state, stamped with the local
// time, whenever the app pauses and when it is disabled at the end of its scene.
//
// No save is ever lost to a fault of the file or the disk:
// - a save that does not read is moved aside ("<save>.unreadable-<UTC time>") and the
//   backup of the last good save is loaded when it reads, else a new game starts;
// - a save that cannot be opened (no permission) is left alone, and this run of the
//   game is not saved;
// - a save point that fails keeps the state in memory (SaveKeeper), and the next
//   scene starts from it instead of the older file; the next save point tries again.
// Each of these is a warning line and a notice on screen (SaveNoticeDialog), a
// failing save once until a save succeeds again.
#pragma once

#include <memory>
#include <string>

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
    /// Shows the notices about the save that wait for this scene.
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnDisable() override;

    /// Takes the progress kept from the last scene, else loads the saved state (or
    /// its backup), else takes the initial (debug) one, and registers it.
    void InitGameState();
    /// Stamps the state with the local time and, when saving is on, writes it. A
    /// failure to write (or to encode) keeps the state for the next scene and is
    /// told once; nothing passes out of this call.
    void SaveGameState();
    /// Whole seconds from the last save to now: 0 under a minute, and 0 for a state
    /// that was never saved; at most the largest 32-bit integer.
    int TimeFromLastSessionInSeconds() const;

private:
    std::shared_ptr<Data::DataGameState> LoadSaved(const std::string& stem);
    std::shared_ptr<Data::DataGameState> LoadUnreadable(const std::string& stem, const std::string& error);
    // Puts the waiting notices on this scene's SaveNoticeDialog, made from its template when missing.
    void ShowNotices();

    Data::SessionData* sessionData = nullptr;
    Configs::GameSettings* settings = nullptr;
    Configs::ConfigMain* configs = nullptr;
    Velkor::Common::VelkorLogger logger{"GameController", true};
};

}  // namespace Template::Controllers
