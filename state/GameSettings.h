// Settings of the game as a whole: which state to start from, whether and where to
// save, the frame rate, the resource icons and the crowd's death effect.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/data/ScriptableObject.h"
#include "state/ConfigEnums.h"

namespace Template::Configs {

class GameSettings : public Engine::ScriptableObject {
public:
    bool IsDebugGameState = false;  // start from ConfigMain.DebugGameState when no save loads
    bool IsSaveGame = true;         // write the state at the save points
    std::string PathSaves = "/saves";
    int MaxSecondsOffline = 0;  // reserved
    int TargetFrameRate = 60;
    // Resource icons, by asset path (drawn by the interface).
    std::string iconFood;
    std::string iconPeople;
    std::string iconSkins;
    std::string iconWood;
    Engine::Ref<Engine::GameObject> DeathParticleSystemPrefab;

    /// The icon of a resource kind (iconWood, iconFood, iconSkins); null for another kind.
    const std::string* IconFor(ResType type) const {
        switch (type) {
            case ResType::Wood: return &iconWood;
            case ResType::Food: return &iconFood;
            case ResType::Skins: return &iconSkins;
        }
        return nullptr;
    }

    /// Deletes the binary save of the game state and its backup (the JSON file stays)
    /// and logs "DONE!".
    void ClearSaves();

    /// Whether `stem` may name the save files: it must stay inside the data directory.
    static bool IsSaveName(const std::string& stem);

    template <class B>
    static void Describe(B& type) {
        type.Field("IsDebugGameState", &GameSettings::IsDebugGameState)
            .Field("IsSaveGame", &GameSettings::IsSaveGame)
            .Field("PathSaves", &GameSettings::PathSaves)
            .Require(&IsSaveName, "a file name inside the data directory, such as \"/saves\"")
            .Field("MaxSecondsOffline", &GameSettings::MaxSecondsOffline)
            .Field("TargetFrameRate", &GameSettings::TargetFrameRate).Range(-1, 1000)  // -1 and 0: the platform's default
            .Field("iconFood", &GameSettings::iconFood)
            .Field("iconPeople", &GameSettings::iconPeople)
            .Field("iconSkins", &GameSettings::iconSkins)
            .Field("iconWood", &GameSettings::iconWood)
            .Field("DeathParticleSystemPrefab", &GameSettings::DeathParticleSystemPrefab)
            .Method("ClearSaves", &GameSettings::ClearSaves);
    }
};

}  // namespace Template::Configs
