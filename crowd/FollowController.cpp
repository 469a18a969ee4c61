// Straight-line following.
#include "crowd/FollowController.h"

#include "engine/core/GameObject.h"

namespace Velkor::Movement {

// Steers an object by writing the offset to its target into its own joystick each frame, and calls
// ManOnPoint when UpdateDirection reports arrival; setting a target runs the one-time lookup
// first.
void FollowController::Init() {
    if (initlized) return;
    initlized = true;
    movementController = GetGameObject().GetComponent<AbsoluteMovementController>();
    customJoystick = GetGameObject().GetComponent<CustomJoystick>();
    if (movementController && customJoystick) movementController->Joystick = customJoystick.Get();
}

void FollowController::SetFollowObject(Engine::GameObject& target) {
    KnowFollowObject = true;
    FollowObject = target;
    Init();
    // Takes the object over from any other joystick.
    if (movementController && customJoystick) movementController->Joystick = customJoystick.Get();
}

void FollowController::ForgetFollowObject() {
    KnowFollowObject = false;
    FollowObject.Reset();
}

// Emptied before the call, because a callback that arms the next arrival would otherwise have it
// wiped afterwards.
void FollowController::FireArrival(std::function<void()>& slot) {
    if (!slot) return;
    std::function<void()> callback = std::move(slot);
    slot = nullptr;
    callback();
}

void FollowController::FollowStep() {
    if (!KnowFollowObject || !FollowObject || !customJoystick) return;
    const Engine::Vector3 own = GetTransform().Position();
    const Engine::Vector3 target = FollowObject->GetTransform().Position();
    // From (1, 0, 2) to (4, 5, 6) the offset is (3, 4); height plays no part.
    if (customJoystick->UpdateDirection(target.x - own.x, target.z - own.z)) FireArrival(ManOnPoint);
}

}  // namespace Velkor::Movement
