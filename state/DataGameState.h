// The tribe's progress: the stock, the buildings, the crowd's members, the flow
// flags between camp and missions, the current mission and the time the app was
// last closed. One object per scene, changed in place, saved whole.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DateTime.h"
#include "state/BuildingState.h"

namespace Template::Data {

class DataGameState {
public:
    std::vector<std::shared_ptr<BuildingState>> BuildingStates;
    int ResWood = 0;
    int ResFood = 0;
    int ResSkins = 0;
    std::vector<int> Crowd;  // template index per member; the first is the chief (0)
    bool FirstRaidShown = false;
    bool NeedToShowRevive = false;
    int LostUnits = 0;
    std::vector<bool> NeutralUnitsState;  // per neutral caveman: joined yet
    Engine::DateTime AppClosedDateTime;
    int CurrentMission = 0;  // a won mission raises it, up to the largest int

    /// Adds `amount` (may be negative) to the stock, then announces the change. The
    /// stock stops at the ends of int instead of wrapping (state/SaturatedCount.h).
    void WoodTransaction(int amount);
    void FoodTransaction(int amount);
    void SkinsTransaction(int amount);
    /// Takes the requirement's wood, food and skins from the stock (stopping at the
    /// ends of int); no announcement.
    void BuyBuilding(const Ombrask::Controllers::BuildingRequirements& requirements);
    /// Appends a member; announces the change when `updateUI` is set.
    void AddMember(int templateIndex, bool updateUI);
    /// The level of the first building with exactly this id; 0 when there is none.
    int GetBuildingLevel(std::string_view buildingId) const;
    /// The first building with this id; when none, a new empty entry not in the list.
    std::shared_ptr<BuildingState> GetBuildingState(std::string_view buildingId) const;
    /// Replaces every entry with this id by a new one a level higher that shares the
    /// old entry's loaded resources. An unknown id changes nothing.
    void UpgradeBuildingLevel(std::string_view buildingId);
    /// The food price of one more member (ConfigMain from the registry).
    int GetPeoplePrice() const;
    /// The tribe's limit: the start count plus one house's worth per built house.
    int GetMaxPeopleCount() const;
    /// True when every neutral caveman has joined (also when there are none).
    bool AllNeutralUnitsCollected() const;

    template <class B>
    static void Describe(B& type) {
        type.Field("BuildingStates", &DataGameState::BuildingStates)
            .Field("ResWood", &DataGameState::ResWood)
            .Field("ResFood", &DataGameState::ResFood)
            .Field("ResSkins", &DataGameState::ResSkins)
            .Field("Crowd", &DataGameState::Crowd)
            .Field("FirstRaidShown", &DataGameState::FirstRaidShown)
            .Field("NeedToShowRevive", &DataGameState::NeedToShowRevive)
            .Field("LostUnits", &DataGameState::LostUnits)
            .Field("NeutralUnitsState", &DataGameState::NeutralUnitsState)
            .Field("AppClosedDateTime", &DataGameState::AppClosedDateTime)
            .Field("CurrentMission", &DataGameState::CurrentMission);
    }
};

}  // namespace Template::Data
