/*
 * Changes and queries the tribe's progress in place. The stock transactions, and AddMember on
 * request, send SignalUIOnGameStateChanged after the change, so listeners read the new values;
 * BuyBuilding and UpgradeBuildingLevel send nothing, leaving that to the caller. Price and limit
 * come from the ConfigMain in the ToolBox and are 0 without one. Building lookups skip null
 * entries.
 */
#include "state/DataGameState.h"

#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/SaturatedCount.h"
#include "state/Signals.h"

namespace Template::Data {
namespace {
void Announce() { Velkor::Common::ToolBox::Signals().Send(SignalUIOnGameStateChanged{}); }
}  // namespace

void DataGameState::WoodTransaction(int amount) {
    ResWood = SaturatedAdd(ResWood, amount);
    Announce();
}

void DataGameState::FoodTransaction(int amount) {
    ResFood = SaturatedAdd(ResFood, amount);
    Announce();
}

void DataGameState::SkinsTransaction(int amount) {
    ResSkins = SaturatedAdd(ResSkins, amount);
    Announce();
}

// Does not check the balance: a requirement above the stock leaves a negative amount, so
// affordability must be tested beforehand.
void DataGameState::BuyBuilding(const Ombrask::Controllers::BuildingRequirements& requirements) {
    ResWood = SaturatedSubtract(ResWood, requirements.ResWood);
    ResFood = SaturatedSubtract(ResFood, requirements.ResFood);
    ResSkins = SaturatedSubtract(ResSkins, requirements.ResSkins);
}

void DataGameState::AddMember(int templateIndex, bool updateUI) {
    Crowd.push_back(templateIndex);
    if (updateUI) Announce();
}

int DataGameState::GetBuildingLevel(std::string_view buildingId) const {
    for (const auto& building : BuildingStates)
        if (building && building->BuildingId == buildingId) return building->BuildingLevel;
    return 0;
}

std::shared_ptr<BuildingState> DataGameState::GetBuildingState(std::string_view buildingId) const {
    for (const auto& building : BuildingStates)
        if (building && building->BuildingId == buildingId) return building;
    // Changes made to this detached entry do not reach BuildingStates.
    return std::make_shared<BuildingState>();
}

void DataGameState::UpgradeBuildingLevel(std::string_view buildingId) {
    for (auto& building : BuildingStates) {
        if (!building || building->BuildingId != buildingId) continue;
        // A new object takes the slot, so a pointer obtained earlier from GetBuildingState still
        // shows the old level.
        auto raised = std::make_shared<BuildingState>();
        raised->BuildingId = building->BuildingId;
        raised->BuildingLevel = building->BuildingLevel + 1;
        raised->LoadedResources = building->LoadedResources;  // shared, not copied
        building = std::move(raised);
    }
}

int DataGameState::GetPeoplePrice() const {
    const auto* config = Velkor::Common::ToolBox::Get<Configs::ConfigMain>();
    // The crowd size is the step: 3 members at the default prices give 50 + 2 * 50 = 150.
    return config ? config->GetPeoplePrice(static_cast<int>(Crowd.size())) : 0;
}

int DataGameState::GetMaxPeopleCount() const {
    const auto* config = Velkor::Common::ToolBox::Get<Configs::ConfigMain>();
    if (!config) return 0;
    // With the defaults, two built houses give 3 + 2 * 5 = 13; levels above 1 add nothing.
    int limit = config->PeopleStartMaxCount;
    for (const auto& building : BuildingStates)
        if (building && building->BuildingId.starts_with("House") && building->BuildingLevel > 0)
            limit += config->PeopleInOneHouse;
    return limit;
}

bool DataGameState::AllNeutralUnitsCollected() const {
    for (bool collected : NeutralUnitsState)
        if (!collected) return false;
    return true;
}

}  // namespace Template::Data
