/*
 * Compares the stock and crowd size with the amounts inclusively, so 10 wood meets a requirement
 * of 10; BuildAfter is left for callers to check.
 */
#include "state/BuildingRequirements.h"

#include "state/DataGameState.h"

namespace Ombrask::Controllers {

bool BuildingRequirements::CheckGameState(const Template::Data::DataGameState& state) const {
    return state.ResWood >= ResWood && state.ResFood >= ResFood && state.ResSkins >= ResSkins &&
           static_cast<int>(state.Crowd.size()) >= ResPeople;
}

void BuildingRequirements::Clear() {
    ResWood = ResFood = ResSkins = ResPeople = 0;
}

}  // namespace Ombrask::Controllers
