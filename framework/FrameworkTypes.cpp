/*
 * Gathers the engine, framework and game types into one type registry, so that data files can
 * refer to them by name. A single function fetches the shared registry and fills it, partly
 * through group functions that receive the same reference and partly by a line for each type.
 * Components attached to objects go through RegisterComponent, and configuration objects such as
 * ConfigBundle through RegisterAsset. It has to run before a file that names one of these types is
 * read.
 */
#include "framework/FrameworkTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/data/Scatter.h"
#include "framework/Behaviour.h"
#include "framework/ConfigBundle.h"
#include "framework/Entity.h"
#include "framework/GizmoSphere.h"
#include "framework/SceneStarter.h"
#include "framework/SignalReceiver.h"
#include "framework/pool/CommonPool.h"
#include "framework/pool/EntityLifeTime.h"
#include "framework/pool/Pool.h"
#include "framework/pool/PoolableObject.h"
#include "framework/sample/ContactLogger.h"
#include "framework/sample/Heartbeat.h"
#include "framework/sample/SceneReload.h"
#include "crowd/AbsoluteMovementController.h"
#include "crowd/CameraFollowScript.h"
#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "crowd/GroupTargetsController.h"
#include "crowd/CustomJoystick.h"
#include "crowd/DataWeaponPositions.h"
#include "crowd/EntitySoldier.h"
#include "crowd/FixedCameraMoveSmooth.h"
#include "crowd/FollowPathController.h"
#include "crowd/HorizontalJoystick.h"
#include "crowd/LookAtScript.h"
#include "crowd/Rotator.h"
#include "crowd/ScriptFollow.h"
#include "crowd/SoldierDrill.h"
#include "crowd/Unwrapper.h"
#include "engine/render/FingerDragCamera.h"
#include "state/ConfigMain.h"
#include "state/ConfigSounds.h"
#include "state/ConfigTaptic.h"
#include "state/GameController.h"
#include "state/GameSettings.h"
#include "state/ItemWeapon.h"
#include "state/SaveNoticeDialog.h"
#include "state/SessionData.h"
#include "world/AnimalController.h"
#include "world/AutoCollectable.h"
#include "world/Bullet.h"
#include "world/CollectablePool.h"
#include "world/SpearPool.h"
#include "world/TreeController.h"
#include "services/ServicesTypes.h"
#include "camp/CampTypes.h"
#include "camp/HudTypes.h"
#include "camp/MissionFlowTypes.h"
#include "world/MissionTypes.h"

namespace Velkor::Common {

// The list is written by hand: a new type needs its header above and a line here, with the call
// that fits its base class. Taking a line out also affects the data files that name the type.
void RegisterGameTypes() {
    auto& registry = Engine::TypeRegistry::Instance();
    Engine::RegisterPhysicsTypes(registry);
    Engine::RegisterAnimTypes(registry);
    Engine::RegisterAudioTypes(registry);
    Engine::RegisterUiTypes(registry);
    Engine::RegisterRenderTypes(registry);
    // The navigation types and Scatter are registered one by one here rather than through a group
    // function like the engine types above. NavMeshObstacle has no header of its own name among
    // the includes; it arrives with another one.
    registry.RegisterComponent<Engine::NavMeshSurface>();
    registry.RegisterComponent<Engine::NavMeshObstacle>();
    registry.RegisterComponent<Engine::NavMeshAgent>();
    registry.RegisterComponent<Engine::Scatter>();
    // A bundle holds pointers to other ScriptableObject assets in Tools, so the asset types placed
    // in it have to be registered as well.
    registry.RegisterAsset<ConfigBundle>();
    registry.RegisterComponent<SceneStarter>();
    registry.RegisterComponent<Controllers::SignalReceiver>();
    // Here `Behaviour` is the namespace Velkor::Behaviour, found from inside Velkor::Common, and
    // not the class of the same name within it.
    registry.RegisterComponent<Behaviour::Entity>();
    // Registered although it has no behaviour, because its Radius and Color are set by designers
    // in the data.
    registry.RegisterComponent<Helpers::GizmoSphere>();
    registry.RegisterAsset<Helpers::Pool>();
    registry.RegisterAsset<Template::Pool::CommonPool>();
    registry.RegisterComponent<Template::Pool::PoolableObject>();
    registry.RegisterComponent<Behaviour::EntityLifeTime>();

    // From here on come the game's own types: first the configuration assets, then the components
    // for soldiers, input, movement, cameras and the world.
    registry.RegisterAsset<Template::Configs::ConfigMain>();
    registry.RegisterAsset<Template::Configs::GameSettings>();
    registry.RegisterAsset<Template::Configs::ConfigSounds>();
    registry.RegisterAsset<Template::Configs::ConfigTaptic>();
    registry.RegisterAsset<Data::Items::ItemWeapon>();
    registry.RegisterComponent<Data::DataWeaponPositions>();
    registry.RegisterComponent<Entities::EntitySoldier>();
    registry.RegisterComponent<Entities::SoldierDrill>();
    registry.RegisterComponent<Engine::FingerDragCamera>();
    // Joystick and FloatingJoystick have no include of their own name and come in through another
    // header. The same holds for FollowController, NavMeshFollowController and DragCameraSmooth
    // below, so an include that seems unused may still be needed.
    registry.RegisterComponent<Joystick>();
    registry.RegisterComponent<FloatingJoystick>();
    registry.RegisterComponent<HorizontalJoystick>();
    registry.RegisterComponent<Movement::CustomJoystick>();
    registry.RegisterComponent<Movement::AbsoluteMovementController>();
    registry.RegisterComponent<Movement::FollowController>();
    registry.RegisterComponent<Movement::NavMeshFollowController>();
    registry.RegisterComponent<Movement::FollowPathController>();
    registry.RegisterComponent<Helpers::CameraFollowScript>();
    registry.RegisterComponent<Helpers::DragCameraSmooth>();
    registry.RegisterComponent<Helpers::FixedCameraMoveSmooth>();
    registry.RegisterComponent<Helpers::ScriptFollow>();
    registry.RegisterComponent<Helpers::LookAtScript>();
    registry.RegisterComponent<Helpers::Unwrapper>();
    registry.RegisterComponent<VelkorCore::Scripts::Components::Rotator>();
    registry.RegisterComponent<GroupTargetsController>();
    registry.RegisterComponent<Ombrask::Controllers::CrowdController>();
    registry.RegisterComponent<Ombrask::Controllers::CavemanCharacterController>();
    registry.RegisterComponent<Ombrask::Controllers::AnimalController>();
    registry.RegisterComponent<Ombrask::Controllers::Bullet>();
    registry.RegisterComponent<Ombrask::Pool::CollectablePool>();
    registry.RegisterComponent<Ombrask::Pool::SpearPool>();
    registry.RegisterComponent<_0_Project::Scripts::Controllers::TreeController>();
    registry.RegisterComponent<_0_Project::Scripts::Controllers::AutoCollectable>();
    registry.RegisterComponent<Template::Controllers::GameController>();
    registry.RegisterComponent<Template::Data::SessionData>();
    registry.RegisterComponent<Template::Controllers::SaveNoticeDialog>();
    // The services, camp, HUD and mission types are listed in their own group functions; a new
    // type of those areas belongs there, not in this list.
    Template::Controllers::RegisterServicesTypes(registry);
    Ombrask::Controllers::RegisterCampTypes(registry);
    Ombrask::UI::RegisterHudTypes(registry);
    _0_Project::Scripts::Controllers::RegisterMissionFlowTypes(registry);
    _0_Project::Scripts::Controllers::RegisterMissionTypes(registry);

    // The sample types are registered without a condition, so data files can name them just like
    // the game's types. Heartbeat.h supplies the config asset along with its sender and counter
    // components.
    registry.RegisterAsset<Sample::HeartbeatConfig>();
    registry.RegisterComponent<Sample::HeartbeatSender>();
    registry.RegisterComponent<Sample::HeartbeatCounter>();
    registry.RegisterComponent<Sample::ContactLogger>();
    registry.RegisterComponent<Sample::SceneReload>();
}

}  // namespace Velkor::Common
