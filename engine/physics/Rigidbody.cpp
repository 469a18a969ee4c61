/*
 * Holds what scripts ask of a body until the physics world's next step. Velocity setters overwrite
 * the stored value and raise one shared flag, forces add up in newtons, and move targets wait in
 * optionals. Enabling joins the current world; disabling or destruction leaves it if the body
 * still has an entry.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

// A NaN or infinite value would spread through the simulation (and Bullet's
// broadphase); it is refused where it enters.
bool Finite(const Vector3& v, const Rigidbody& body, const char* operation) {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
    Debug::LogError(std::string("Rigidbody.") + operation + " on '" + body.GetGameObject().Name() +
                    "': the value is not finite; ignored");
    return false;
}

}  // namespace

Rigidbody::~Rigidbody() {
    // CurrentOrNull, since leaving must not make a new world.
    if (_entry)
        if (PhysicsWorld* world = PhysicsWorld::CurrentOrNull()) world->RemoveBody(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Current().AddBody(*this); }

void Rigidbody::OnDisable() {
    if (!_entry) return;
    if (PhysicsWorld* world = PhysicsWorld::CurrentOrNull()) world->RemoveBody(*this);
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (!Finite(velocity, *this, "SetVelocity")) return;
    _velocity = velocity;
    _velocityChanged = true;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    if (!Finite(velocity, *this, "SetAngularVelocity")) return;
    _angularVelocity = velocity;
    _velocityChanged = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (IsKinematic || !Finite(force, *this, "AddForce")) return;
    // A NaN mass fails the comparison too and becomes 1e-4, so the division below never meets
    // zero.
    const float mass = Mass > 1e-4f ? Mass : 1e-4f;
    switch (mode) {
        case ForceMode::Force: _force += force; break;
        case ForceMode::Acceleration: _force += force * mass; break;
        // SetVelocity raises the flag and refuses an overflowing sum. Impulses build on the stored
        // velocity: mass 2, impulse 4 twice from rest gives 2, then 4.
        case ForceMode::Impulse: SetVelocity(_velocity + force / mass); break;
        case ForceMode::VelocityChange: SetVelocity(_velocity + force); break;
    }
}

void Rigidbody::MovePosition(const Vector3& position) {
    // The last finite target before the step wins.
    if (Finite(position, *this, "MovePosition")) _movePosition = position;
}
void Rigidbody::MoveRotation(const Quaternion& rotation) { _moveRotation = rotation; }

}  // namespace Engine
