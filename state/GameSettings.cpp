#include "state/GameSettings.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "state/GameStateFormat.h"

namespace Template::Configs {

void GameSettings::ClearSaves() {
    std::error_code ignored;
    std::filesystem::remove(Velkor::Common::ToolSaver::PathFor<Data::DataGameState>(PathSaves), ignored);
    // A cleared game does not come back from an old backup.
    std::filesystem::remove(Velkor::Common::ToolSaver::BackupPathFor<Data::DataGameState>(PathSaves), ignored);
    Engine::Debug::Log("DONE!");
}

}  // namespace Template::Configs
