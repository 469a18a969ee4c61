// The world-space joystick walker.
#include "crowd/AbsoluteMovementController.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "framework/Tools.h"

namespace Velkor::Movement {

using Engine::Math::Clamp01;

void AbsoluteMovementController::Start() {
    Engine::Rigidbody* body = GetGameObject().GetComponent<Engine::Rigidbody>();
    rigidbody = body;
    rigidbodyFound = body != nullptr;
}

void AbsoluteMovementController::OnDisable() { SetState(MoveState::STOP); }

void AbsoluteMovementController::Step() {
    // The walk below sets the position directly, so any velocity the body picked up from
    // collisions is cleared each frame, even without a joystick; otherwise physics would push or
    // spin the object on top of the walk.
    if (rigidbodyFound && rigidbody) {
        rigidbody->SetVelocity(Engine::Vector3(0));
        rigidbody->SetAngularVelocity(Engine::Vector3(0));
    }
    BaseJoystick* joystick = Joystick.Get();
    if (!joystick) return;  // nothing steers this object yet
    const float horizontal = joystick->Horizontal();
    const float vertical = joystick->Vertical();
    if (ShowJoystickValues) Engine::Debug::Log(fmt::format("joystick {0} x {1}", horizontal, vertical));

    const Engine::Vector3 input(horizontal, 0, vertical);
    const float magnitude = glm::length(input);
    const float deltaTime = Engine::Time::DeltaTime();
    const bool steering = magnitude >= MovementTolerance;

    if (!steering) {
        if (!Acceleration) {
            speed = 0;
            SetState(MoveState::STOP);
            return;
        }
        // Braking is twice as strong as speeding up: with Drag 1 and MaxSpeed 1, full speed takes
        // about one second to reach and half a second to lose.
        if (speed > 0) speed -= 2 * Drag * deltaTime;
        if (speed <= 0) {
            speed = 0;
            SetState(MoveState::STOP);
            // Speed is 0 by now, so this call brings the forward tilt back to level.
            UpdateRotation();
            return;
        }
        // Coasting on the last heading.
    } else if (Acceleration) {
        if (speed < MaxSpeed) speed += Drag * deltaTime;
    } else {
        // With FollowingSoldier the stick's deflection sets the pace: MaxSpeed 4 at a deflection
        // of 0.5 gives 2. Otherwise any deflection past the tolerance walks at full speed.
        speed = FollowingSoldier ? MaxSpeed * magnitude : MaxSpeed;
        if (speed == 0) {
            SetState(MoveState::STOP);
            return;
        }
    }

    UpdateRotation();
    SetState(MoveState::MOVE);
    if (steering) lookRotation = Engine::Math::LookRotation(input, Engine::Math::Up);

    Engine::Transform& transform = GetTransform();
    // The blend covers a share of the remaining turn: RotationSpeed 5 and a frame of 0.02 s close
    // a tenth of it. The clamp makes a long frame end on the heading instead of turning past it.
    const Engine::Quaternion rotation = Engine::Math::Lerp(transform.Rotation(), lookRotation, Clamp01(RotationSpeed * deltaTime));
    transform.SetRotation(rotation);
    const float angle = Engine::Math::Angle(rotation, lookRotation) * Engine::Math::Deg2Rad;
    // The step shrinks with the angle still to turn: facing the heading gives the full step, 90
    // degrees off gives half and 180 degrees off gives none. An object sent backwards therefore
    // turns almost on the spot before it walks away.
    const float step = (1 + std::cos(angle)) / 2 * speed * deltaTime;
    Engine::Vector3 position = transform.Position() + transform.Forward() * step;
    // The step follows the object's own forward, which can point down when it is tilted; pinning
    // the height keeps the walk on one level.
    position.y = DefaultY;
    transform.SetPosition(position);
}

void AbsoluteMovementController::UpdateRotation() {
    if (!RotateByX) return;
    Engine::Transform& transform = GetTransform();
    const Engine::Vector3 euler = transform.EulerAngles();
    // A MaxSpeed of 0 would divide by zero, so it counts as no tilt. At half of MaxSpeed a
    // MaxRotationX of 30 gives 15 degrees.
    const float fraction = MaxSpeed != 0 ? Clamp01(speed / MaxSpeed) : 0.0f;
    transform.SetRotation(Engine::Math::Euler(Engine::Math::Lerp(0.0f, MaxRotationX, fraction), euler.y, euler.z));
}

void AbsoluteMovementController::SetState(MoveState state) {
    if (state == moveState) return;
    const MoveState previous = moveState;
    moveState = state;
    // Only an active object waits out the smoothing time; a stop set while the object itself is
    // inactive falls through and is reported at once.
    if (state == MoveState::STOP && GetGameObject().ActiveSelf()) {
        // A stop shorter than the smoothing time is never reported.
        Common::Tools::StartTimer(*this, MoveToStopSmoothingTime, [this, previous] {
            if (moveState == previous) return;
            Report(previous, moveState);
        });
        return;
    }
    Report(previous, state);
}

void AbsoluteMovementController::Report(MoveState previous, MoveState current) {
    Engine::Debug::Log(fmt::format("{0} -> {1}", Engine::EnumName(previous), Engine::EnumName(current)));
    if (OnMoveStateChanged) OnMoveStateChanged(previous, current);
}

}  // namespace Velkor::Movement
