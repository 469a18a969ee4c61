/*
 * Makes one RegisterComponent call for each component type of the crowd folder, in a single
 * function that keeps no state of its own. The call is a template on the component's class, so
 * each class's header is included here rather than forward declared. A new component therefore
 * needs two additions, its include and its line in the function. The function has to run before a
 * scene or template file that names one of these components is loaded.
 */
#include "crowd/CrowdTypes.h"

#include "crowd/DragHint.h"
#include "crowd/AbsoluteMovementController.h"
#include "crowd/CameraFollowScript.h"
#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "crowd/CustomJoystick.h"
#include "crowd/DragCameraSmooth.h"
#include "crowd/EntitySoldier.h"
#include "crowd/FixedCameraMoveSmooth.h"
#include "crowd/FloatingJoystick.h"
#include "crowd/FollowController.h"
#include "crowd/FollowPathController.h"
#include "crowd/GroupTargetsController.h"
#include "crowd/HorizontalJoystick.h"
#include "crowd/HurtDisplay.h"
#include "crowd/Joystick.h"
#include "crowd/LookAtScript.h"
#include "crowd/NavMeshFollowController.h"
#include "crowd/Rotator.h"
#include "crowd/ScriptFollow.h"
#include "crowd/SoldierDrill.h"
#include "crowd/Unwrapper.h"
#include "engine/data/TypeRegistry.h"

namespace Ombrask::Controllers {

// The types come from several namespaces: unqualified names such as HurtDisplay are found in
// Ombrask::Controllers, while a leading :: picks the joysticks and the formation controller that
// are declared globally.
void RegisterCrowdTypes(Engine::TypeRegistry& registry) {
    registry.RegisterComponent<Velkor::Entities::EntitySoldier>();
    registry.RegisterComponent<Velkor::Entities::SoldierDrill>();
    registry.RegisterComponent<HurtDisplay>();
    registry.RegisterComponent<::Joystick>();
    registry.RegisterComponent<DragHint>();
    registry.RegisterComponent<::FloatingJoystick>();
    registry.RegisterComponent<::HorizontalJoystick>();
    registry.RegisterComponent<Velkor::Movement::CustomJoystick>();
    registry.RegisterComponent<Velkor::Movement::AbsoluteMovementController>();
    registry.RegisterComponent<Velkor::Movement::FollowController>();
    registry.RegisterComponent<Velkor::Movement::NavMeshFollowController>();
    registry.RegisterComponent<Velkor::Movement::FollowPathController>();
    registry.RegisterComponent<Velkor::Helpers::CameraFollowScript>();
    registry.RegisterComponent<Velkor::Helpers::DragCameraSmooth>();
    registry.RegisterComponent<Velkor::Helpers::FixedCameraMoveSmooth>();
    registry.RegisterComponent<Velkor::Helpers::ScriptFollow>();
    registry.RegisterComponent<Velkor::Helpers::LookAtScript>();
    registry.RegisterComponent<Velkor::Helpers::Unwrapper>();
    registry.RegisterComponent<VelkorCore::Scripts::Components::Rotator>();
    registry.RegisterComponent<::GroupTargetsController>();
    registry.RegisterComponent<CrowdController>();
    registry.RegisterComponent<CavemanCharacterController>();
}

}  // namespace Ombrask::Controllers
