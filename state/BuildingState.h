// The saved state of one camp building: its id, its level (0: not built yet) and
// what has been loaded into it towards the next level.
#pragma once

#include <memory>
#include <string>

#include "state/BuildingRequirements.h"

namespace Template::Data {

struct BuildingState {
    std::string BuildingId;  // ids beginning with "House" mark houses
    int BuildingLevel = 0;
    std::shared_ptr<Ombrask::Controllers::BuildingRequirements> LoadedResources;

    template <class B>
    static void Describe(B& type) {
        type.Field("BuildingId", &BuildingState::BuildingId)
            .Field("BuildingLevel", &BuildingState::BuildingLevel)
            .Field("LoadedResources", &BuildingState::LoadedResources);
    }
};

}  // namespace Template::Data
