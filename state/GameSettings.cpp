/*
 * Deletes the game-state save together with its backup, and checks first that the save name stays
 * inside the data directory.
 */
#include "state/GameSettings.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "state/GameStateFormat.h"

namespace Template::Configs {

bool GameSettings::IsSaveName(const std::string& stem) { return Velkor::Common::ToolSaver::IsStem(stem); }

void GameSettings::ClearSaves() {
    if (!IsSaveName(PathSaves)) {
        Engine::Debug::LogError("GameSettings.ClearSaves: the save name '" + PathSaves +
                                "' does not stay inside the data directory; nothing is deleted");
        return;
    }
    // Passing an error code keeps a failed removal from throwing, and a file that is already
    // missing counts as no error, so the backup is still tried.
    std::error_code ignored;
    std::filesystem::remove(Velkor::Common::ToolSaver::PathFor<Data::DataGameState>(PathSaves), ignored);
    // A cleared game does not come back from an old backup.
    std::filesystem::remove(Velkor::Common::ToolSaver::BackupPathFor<Data::DataGameState>(PathSaves), ignored);
    Engine::Debug::Log("DONE!");
}

}  // namespace Template::Configs
