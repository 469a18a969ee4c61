/*
 * Loads the tribe's progress when the scene wakes and saves it when the app pauses or the
 * component is disabled. InitGameState takes the first state it finds: one carried in SaveKeeper,
 * the save file (or its backup when the file is unreadable), the configured start, then a blank
 * one, and shares it through the ToolBox. Read and write failures become notices in SaveKeeper,
 * which ShowNotices displays at Start or on a pause. A state that could not be written is handed
 * to SaveKeeper as well.
 */
#include "state/GameController.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "state/GameStateFormat.h"
#include "state/NumericalFormatter.h"
#include "state/SaveKeeper.h"
#include "state/SaveNoticeDialog.h"

namespace Template::Controllers {

using Velkor::Common::SaveRead;
using Velkor::Common::ToolBox;
using Velkor::Common::ToolSaver;

void GameController::Awake() {
    // Both lookups must precede InitGameState, which takes the save path and the fallback states
    // from them.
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

void GameController::Start() { ShowNotices(); }

void GameController::InitGameState() {
    // Without settings, the default path of a fresh GameSettings is used, so an existing save can
    // still be found.
    const std::string stem = settings ? settings->PathSaves : Configs::GameSettings{}.PathSaves;
    SaveKeeper& keeper = SaveKeeper::Instance();
    keeper.Bind(ToolSaver::PathFor<Data::DataGameState>(stem));
    // SaveGameState carries a state when saving is stopped or has failed, so a carried one holds
    // progress the file lacks and goes before it.
    GameState = keeper.TakeCarried();
    if (!GameState) GameState = LoadSaved(stem);
    // Reached when nothing was carried or loaded. Without settings the choice falls to
    // InitGameState, not the debug state.
    if (!GameState && configs)
        GameState = settings && settings->IsDebugGameState ? configs->DebugGameState : configs->InitGameState;
    if (!GameState) {
        Engine::Debug::LogError("GameController: no save and no initial state in ConfigMain; starting from nothing");
        GameState = std::make_shared<Data::DataGameState>();
    }
    ToolBox::Add(GameState);
}

std::shared_ptr<Data::DataGameState> GameController::LoadSaved(const std::string& stem) {
    Velkor::Common::SaveReadResult<Data::DataGameState> read = ToolSaver::Instance().Read<Data::DataGameState>(stem);
    // A missing file is the normal first run and is only logged; the two failures also leave the
    // player a notice. A null result sends InitGameState on to the configured start.
    switch (read.Outcome) {
        case SaveRead::Read: return read.Record;
        case SaveRead::Missing: Engine::Debug::Log(read.Error); return nullptr;
        case SaveRead::Unreadable: return LoadUnreadable(stem, read.Error);
        case SaveRead::CannotOpen: break;
    }
    // Saving now would write over a save that may be fine for its owner.
    const std::string message = "Your saved game can't be opened (" + read.Error +
                                "). It is left as it is, and this game will not be saved.";
    Engine::Debug::LogWarning("GameController: " + message);
    SaveKeeper::Instance().StopSaving(read.Error);
    SaveKeeper::Instance().Tell({"Save can't be opened", message});
    return nullptr;
}

std::shared_ptr<Data::DataGameState> GameController::LoadUnreadable(const std::string& stem, const std::string& error) {
    SaveKeeper& keeper = SaveKeeper::Instance();
    std::string message = "Your saved game could not be read.";
    std::string asideError;
    // Moved before anything else is saved, because the next save goes to the same path and would
    // overwrite the unreadable file. An empty path means the move failed, with the reason in
    // asideError.
    const std::filesystem::path aside = ToolSaver::SetAside<Data::DataGameState>(stem, asideError);
    if (!aside.empty()) {
        message += " It was kept as " + aside.string() + ".";
    } else {
        // It stays where the next save would write over it: this run does not save.
        message += " It could not be moved aside (" + asideError +
                   "), so it is left as it is and this game will not be saved.";
        keeper.StopSaving(asideError);
    }
    // The backup is tried whether or not the move worked. When the move failed, play goes on from
    // the backup but this run writes nothing.
    Velkor::Common::SaveReadResult<Data::DataGameState> backup =
        ToolSaver::Instance().ReadBackup<Data::DataGameState>(stem);
    message += backup.Record ? " The last good save was loaded instead." : " A new game starts.";
    Engine::Debug::LogWarning(error + ". " + message);
    keeper.Tell({"Save could not be read", message});
    return backup.Record;
}

void GameController::SaveGameState() {
    if (!GameState) return;
    // Stamped before the checks below, so a state that is only carried in memory also has its
    // closing time.
    GameState->AppClosedDateTime = Engine::LocalClock::Now();
    if (!settings || !settings->IsSaveGame) return;
    SaveKeeper& keeper = SaveKeeper::Instance();
    // A non-empty reason means the file on disk must stay untouched, so the progress is carried
    // instead.
    if (!keeper.SavingStopped().empty()) {
        keeper.Carry(GameState);
        return;
    }
    try {
        ToolSaver::Instance().Save(settings->PathSaves, GameState);
        keeper.Saved();
    } catch (const std::exception& failure) {
        // A full disk or a read-only folder is the player's situation, not a fault of
        // the game: a warning, and the progress goes on in memory.
        keeper.Carry(GameState);
        // A save is tried at each pause and disable, so repeated failures would otherwise repeat
        // the same notice; the carrying above still happens every time.
        if (!keeper.FirstFailure()) return;
        const std::string message = std::string("Progress can't be saved: ") + failure.what();
        Engine::Debug::LogWarning("GameController: " + message);
        keeper.Tell({"Progress can't be saved", message});
    }
}

void GameController::ShowNotices() {
    // Taking the notices empties the queue before a dialog is found, so if none can be made they
    // are not shown later; the warnings logged when they arose remain.
    std::vector<SaveKeeper::Notice> notices = SaveKeeper::Instance().TakeNotices();
    if (notices.empty()) return;
    auto* dialog = Engine::FindObjectOfType<SaveNoticeDialog>(true);
    if (!dialog) {
        // No dialog in the scene: one is created from the template, and later calls can find it
        // there.
        Engine::GameObject* original = Engine::AssetDatabase::Instance().LoadTemplate(SaveNoticeDialog::TemplatePath);
        if (original) dialog = Engine::Instantiate(*original).GetComponent<SaveNoticeDialog>();
        if (!dialog) {
            Engine::Debug::LogWarning(std::string("GameController: the notice about the save cannot be shown: no ") +
                                      "SaveNoticeDialog in " + SaveNoticeDialog::TemplatePath);
            return;
        }
    }
    for (SaveKeeper::Notice& notice : notices) dialog->Show(std::move(notice.Title), std::move(notice.Message));
}

void GameController::OnApplicationPause(bool paused) {
    Engine::Debug::Log(std::string("OnApplicationPause ") + (paused ? "True" : "False"));
    if (!paused) return;
    SaveGameState();
    ShowNotices();  // the scene goes on: a failure is told now
}

void GameController::OnDisable() {
    SignalReceiver::OnDisable();
    SaveGameState();  // a notice it leaves waits for the next scene
}

int GameController::TimeFromLastSessionInSeconds() const {
    // Never saved (0), or a tick count no clock gives, whose difference would overflow.
    if (!GameState || GameState->AppClosedDateTime.Ticks <= 0) return 0;
    // Ticks are subtracted as integers and only then divided, which keeps the fraction of a second
    // for the test below.
    const double seconds = static_cast<double>(Engine::LocalClock::Now().Ticks - GameState->AppClosedDateTime.Ticks) /
                           Engine::DateTime::TicksPerSecond;
    // Absences under a minute count as none: 59.9 s gives 0, while 90.7 s gives 90. A clock set
    // back gives a negative difference and also ends here.
    if (seconds < 60.0) return 0;
    // Capped while still a double, since converting a value beyond the range of int is undefined
    // behaviour.
    return static_cast<int>(std::min(std::trunc(seconds), static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace Template::Controllers
