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
    /// A copy of the mission at `index` modulo the list's length. With an empty list
    /// (a configuration error, reported when the asset loads) a blank mission, and
    /// one error line per asset copy.
    Mission GetMission(int index) const;
    /// PeopleStartPrice + (step - 1) * PeoplePriceStep.
    int GetPeoplePrice(int step) const { return PeopleStartPrice + (step - 1) * PeoplePriceStep; }

    template <class B>
    static void Describe(B& type) {
        type.Field("InitGameState", &ConfigMain::InitGameState)
            .Field("DebugGameState", &ConfigMain::DebugGameState)
            .Field("MissionsList", &ConfigMain::MissionsList).NotEmpty()
            .Field("PeopleStartPrice", &ConfigMain::PeopleStartPrice).Range(0, 1000000)
            .Field("PeoplePriceStep", &ConfigMain::PeoplePriceStep).Range(0, 1000000)
            .Field("PeopleInOneHouse", &ConfigMain::PeopleInOneHouse).Range(0, 1000)
            .Field("PeopleStartMaxCount", &ConfigMain::PeopleStartMaxCount).Range(1, 1000)
            .Field("WoodChopIntervalS", &ConfigMain::WoodChopIntervalS).Range(0, 3600)
            .Field("WoodFindRadius", &ConfigMain::WoodFindRadius).Range(0, 1000)
            .Field("SpearShotRadius", &ConfigMain::SpearShotRadius).Range(0, 1000)
            .Field("SpearShotIntervalS", &ConfigMain::SpearShotIntervalS).Range(0, 3600)
            .Field("WheatGrowthTimeS", &ConfigMain::WheatGrowthTimeS).Range(0, 86400)
            .Field("CavemenHP", &ConfigMain::CavemenHP).Range(1, 100000)
            .Field("InterCooldownS", &ConfigMain::InterCooldownS).Range(0, 86400)
            .Field("RevivePercentage", &ConfigMain::RevivePercentage).Range(0, 1)
            .Field("Multiplier", &ConfigMain::Multiplier).Range(0, 1000)
            .Field("LoseCollectTimerS", &ConfigMain::LoseCollectTimerS).Range(0, 3600)
            .Field("NeutralUnitCatchRadius", &ConfigMain::NeutralUnitCatchRadius).Range(0, 1000)
            .Field("CharacterPrefabs", &ConfigMain::CharacterPrefabs);
    }

private:
    mutable bool _reportedNoMissions = false;
};

}  // namespace Template::Configs
