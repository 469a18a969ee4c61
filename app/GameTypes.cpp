/*
 * Fills the one type registry in a single pass: engine types first, then the game folders from the
 * framework up to the missions, then the samples. The group functions and the single calls all
 * work on the same registry object. Two steps between the game folders and the samples are not
 * registrations: one sets up the physics layers, the other hands the crowd controller two factory
 * functions from the world code. That makes this the place where crowd and world are joined.
 */
#include "app/GameTypes.h"

#include "app/sample/ContactLogger.h"
#include "app/sample/Heartbeat.h"
#include "app/sample/SceneReload.h"
#include "camp/CampTypes.h"
#include "camp/HudTypes.h"
#include "camp/MissionFlowTypes.h"
#include "crowd/CrowdController.h"
#include "crowd/CrowdTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/data/PropTable.h"
#include "engine/data/Scatter.h"
#include "engine/data/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/FingerDragCamera.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "framework/FrameworkTypes.h"
#include "framework/PhysicsLayers.h"
#include "services/ServicesTypes.h"
#include "state/StateTypes.h"
#include "world/CrowdChopping.h"
#include "world/CrowdHunting.h"
#include "world/MissionTypes.h"
#include "world/WorldTypes.h"

namespace Velkor::Common {

void RegisterGameTypes() {
    // Taken by reference, so every call below adds to the shared instance and not to a copy.
    auto& registry = Engine::TypeRegistry::Instance();
    Engine::RegisterPhysicsTypes(registry);
    Engine::RegisterAnimTypes(registry);
    Engine::RegisterAudioTypes(registry);
    Engine::RegisterUiTypes(registry);
    Engine::RegisterRenderTypes(registry);
    // These engine types are named one by one, not through a group function, so another component
    // of this kind needs its own line here before scene files can name it.
    registry.RegisterComponent<Engine::NavMeshSurface>();
    registry.RegisterComponent<Engine::NavMeshObstacle>();
    registry.RegisterComponent<Engine::NavMeshAgent>();
    registry.RegisterComponent<Engine::Scatter>();
    registry.RegisterComponent<Engine::PropTable>();
    registry.RegisterComponent<Engine::FingerDragCamera>();

    // Bottom to top, as the folders build on each other.
    RegisterFrameworkTypes(registry);
    Template::RegisterStateTypes(registry);
    Template::Controllers::RegisterServicesTypes(registry);
    Ombrask::Controllers::RegisterCrowdTypes(registry);
    Ombrask::Controllers::RegisterCampTypes(registry);
    Ombrask::UI::RegisterHudTypes(registry);
    _0_Project::Scripts::Controllers::RegisterMissionFlowTypes(registry);
    Ombrask::Controllers::RegisterWorldTypes(registry);
    _0_Project::Scripts::Controllers::RegisterMissionTypes(registry);

    // Which colliders test which (members never test members, animals only spears).
    UsePhysicsLayers();

    // The crowd runs the world's chopping and hunting scans for its members.
    Ombrask::Controllers::CrowdController::UseScans(&Ombrask::Controllers::CrowdChopping::Make,
                                                    &Ombrask::Controllers::CrowdHunting::Make);

    // The configuration goes in as an asset and the four types after it as components, which is
    // why the calls differ.
    registry.RegisterAsset<Sample::HeartbeatConfig>();
    registry.RegisterComponent<Sample::HeartbeatSender>();
    registry.RegisterComponent<Sample::HeartbeatCounter>();
    registry.RegisterComponent<Sample::ContactLogger>();
    registry.RegisterComponent<Sample::SceneReload>();
}

}  // namespace Velkor::Common
