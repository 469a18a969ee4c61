// AbsoluteMovementController: walks and turns its object in world space after a
// joystick (the stick's x is world x, its y world z, whatever the camera) and reports
// when the object starts and stops moving. A stop is reported only after it has
// lasted MoveToStopSmoothingTime seconds of real time; starts are reported at once.
#pragma once

#include <functional>

#include "crowd/BaseJoystick.h"
#include "crowd/MoveState.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Engine {
class Rigidbody;
}

namespace Velkor::Movement {

class AbsoluteMovementController : public Engine::Component {
public:
    Engine::Ref<BaseJoystick> Joystick;
    float MaxSpeed = 1;
    bool Acceleration = false;
    float Drag = 1;
    bool RotateByX = false;
    float MaxRotationX = 0;
    float RotationSpeed = 1;
    float MovementTolerance = 0.01f;
    float MoveToStopSmoothingTime = 0.25f;
    float DefaultY = 0;
    bool FollowingSoldier = false;
    bool ShowJoystickValues = false;

    std::function<void(MoveState previous, MoveState current)> OnMoveStateChanged;
    float speed = 0;

    MoveState GetMoveState() const { return moveState; }
    /// Changes the state and reports it (a stop after the smoothing delay).
    void SetState(MoveState state);
    /// Tilts the object forward about its x axis in proportion to speed (RotateByX).
    void UpdateRotation();

    void Start() override;
    void OnDisable() override;
    void Update() override { Step(); }

    template <class B>
    static void Describe(B& type) {
        type.Field("Joystick", &AbsoluteMovementController::Joystick)
            .Field("MaxSpeed", &AbsoluteMovementController::MaxSpeed)
            .Field("Acceleration", &AbsoluteMovementController::Acceleration)
            .Field("Drag", &AbsoluteMovementController::Drag)
            .Field("RotateByX", &AbsoluteMovementController::RotateByX)
            .Field("MaxRotationX", &AbsoluteMovementController::MaxRotationX)
            .Field("RotationSpeed", &AbsoluteMovementController::RotationSpeed)
            .Field("MovementTolerance", &AbsoluteMovementController::MovementTolerance)
            .Field("MoveToStopSmoothingTime", &AbsoluteMovementController::MoveToStopSmoothingTime)
            .Field("DefaultY", &AbsoluteMovementController::DefaultY)
            .Field("FollowingSoldier", &AbsoluteMovementController::FollowingSoldier)
            .Field("ShowJoystickValues", &AbsoluteMovementController::ShowJoystickValues);
    }

protected:
    /// One frame's walking; a derived controller may replace it.
    virtual void Step();

    Engine::Quaternion lookRotation = Engine::Math::Identity();
    Engine::Ref<Engine::Rigidbody> rigidbody;
    bool rigidbodyFound = false;

private:
    void Report(MoveState previous, MoveState current);

    MoveState moveState = MoveState::STOP;
};

}  // namespace Velkor::Movement
