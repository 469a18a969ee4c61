// FollowController: walks its object straight toward a target by writing the ground
// offset into the object's CustomJoystick, which its AbsoluteMovementController reads.
// Arrival (the offset within the joystick's Sensitivity) fires ManOnPoint once.
#pragma once

#include <functional>

#include "crowd/AbsoluteMovementController.h"
#include "crowd/CustomJoystick.h"
#include "engine/core/GameObject.h"

namespace Velkor::Movement {

class FollowController : public Engine::Component {
public:
    // Before the movement controllers, so they walk this frame's direction.
    static constexpr int ExecutionOrder = -50;

    Engine::Ref<Engine::GameObject> FollowObject;
    bool KnowFollowObject = false;
    /// One-shot: emptied, then called, on arrival.
    std::function<void()> ManOnPoint;

    /// Once per object: makes the own CustomJoystick the movement controller's joystick.
    virtual void Init();
    void SetFollowObject(Engine::GameObject& target);
    void ForgetFollowObject();

    void Awake() override { Init(); }
    void Update() override { FollowStep(); }

    template <class B>
    static void Describe(B& type) {
        type.Field("FollowObject", &FollowController::FollowObject)
            .Field("KnowFollowObject", &FollowController::KnowFollowObject);
    }

protected:
    virtual void FollowStep();
    /// Takes the callback out of `slot`, then calls it (it may arm the slot again).
    static void FireArrival(std::function<void()>& slot);

    Engine::Ref<CustomJoystick> customJoystick;

private:
    bool initlized = false;
    Engine::Ref<AbsoluteMovementController> movementController;
};

}  // namespace Velkor::Movement
