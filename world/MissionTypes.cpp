/*
 * Hands the component classes used by missions to the engine's type registry in one call, each
 * named by its C++ type.
 */
#include "world/MissionTypes.h"

#include "camp/MissionCompleteDialog.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "world/CrowdGatherers.h"
#include "world/GatheringController.h"
#include "world/HuntingController.h"
#include "world/WarehouseWheatController.h"
#include "world/WheatController.h"
#include "world/WheatGather.h"

namespace _0_Project::Scripts::Controllers {

// A new mission component needs its own line here, with its full definition included above,
// because registration is per type and nothing is discovered automatically.
void RegisterMissionTypes(Engine::TypeRegistry& registry) {
    registry.RegisterComponent<HuntingController>();
    registry.RegisterComponent<GatheringController>();
    registry.RegisterComponent<WheatGather>();
    registry.RegisterComponent<Ombrask::Controllers::WheatController>();
    registry.RegisterComponent<Ombrask::Controllers::WarehouseWheatController>();
    registry.RegisterComponent<Ombrask::Controllers::CrowdGatherers>();
}

}  // namespace _0_Project::Scripts::Controllers
