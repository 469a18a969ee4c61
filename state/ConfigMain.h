// The main balance asset: the initial and debug states, the campaign's missions,
// member prices, the tribe's limits and the timers and radii of play.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/data/ScriptableObject.h"
#include "framework/INeedInitialization.h"
#include "state/DataGameState.h"
#include "state/Mission.h"

namespace Template::Configs {

class ConfigMain : public Engine::ScriptableObject, public Velkor::Common::INeedInitialization {
public:
    std::shared_ptr<Data::DataGameState> InitGameState;
    std::shared_ptr<Data::DataGameState> DebugGameState;
    std::vector<Mission> MissionsList;  // played in order; must not be empty
    int PeopleStartPrice = 50;
    int PeoplePriceStep = 50;
    int PeopleInOneHouse = 5;
    int PeopleStartMaxCount = 3;
    float WoodChopIntervalS = 1;
    float WoodFindRadius = 10;
    float SpearShotRadius = 10;
    float SpearShotIntervalS = 1;
    float WheatGrowthTimeS = 30;
    float CavemenHP = 5;
    float InterCooldownS = 30;
    float RevivePercentage = 0.8f;
    float Multiplier = 1;
    float LoseCollectTimerS = 3;
    float NeutralUnitCatchRadius = 3;
    std::vector<Engine::Ref<Engine::GameObject>> CharacterPrefabs;  // 0 is the chief's

    /// Nothing to do; the asset asks for it anyway.
    void Initialize() override {}
    /// A copy of the mission at `index` modulo the list's length. Throws
    /// std::logic_error when the list is empty (a configuration error).
    Mission GetMission(int index) const;
    /// PeopleStartPrice + (step - 1) * PeoplePriceStep.
    int GetPeoplePrice(int step) const { return PeopleStartPrice + (step - 1) * PeoplePriceStep; }

    template <class B>
    static void Describe(B& type) {
        type.Field("InitGameState", &ConfigMain::InitGameState)
            .Field("DebugGameState", &ConfigMain::DebugGameState)
            .Field("MissionsList", &ConfigMain::MissionsList)
            .Field("PeopleStartPrice", &ConfigMain::PeopleStartPrice)
            .Field("PeoplePriceStep", &ConfigMain::PeoplePriceStep)
            .Field("PeopleInOneHouse", &ConfigMain::PeopleInOneHouse)
            .Field("PeopleStartMaxCount", &ConfigMain::PeopleStartMaxCount)
            .Field("WoodChopIntervalS", &ConfigMain::WoodChopIntervalS)
            .Field("WoodFindRadius", &ConfigMain::WoodFindRadius)
            .Field("SpearShotRadius", &ConfigMain::SpearShotRadius)
            .Field("SpearShotIntervalS", &ConfigMain::SpearShotIntervalS)
            .Field("WheatGrowthTimeS", &ConfigMain::WheatGrowthTimeS)
            .Field("CavemenHP", &ConfigMain::CavemenHP)
            .Field("InterCooldownS", &ConfigMain::InterCooldownS)
            .Field("RevivePercentage", &ConfigMain::RevivePercentage)
            .Field("Multiplier", &ConfigMain::Multiplier)
            .Field("LoseCollectTimerS", &ConfigMain::LoseCollectTimerS)
            .Field("NeutralUnitCatchRadius", &ConfigMain::NeutralUnitCatchRadius)
            .Field("CharacterPrefabs", &ConfigMain::CharacterPrefabs);
    }
};

}  // namespace Template::Configs
