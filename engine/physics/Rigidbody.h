// Rigidbody: puts a scene object under the physics simulation. A dynamic body
// (the default) falls, collides and is pushed; after each physics step its
// Transform is set from the simulation. A script that sets the Transform itself
// teleports the body there at the next step (keeping its velocity). A kinematic
// body (IsKinematic) is moved only by its Transform or MovePosition and pushes
// dynamic bodies out of its way.
//
// The body's shape is the first enabled solid collider on the same object (or,
// failing that, the first trigger); a body with no collider still falls.
// Velocities and forces may be set before the body's first step. A value that is
// not finite (NaN, infinity) is refused with an error line naming the object.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

/// How AddForce applies its vector.
enum class ForceMode : std::uint8_t {
    Force,           // newtons, over the next physics step (mass matters)
    Impulse,         // newton seconds, at once: velocity changes by force / mass
    Acceleration,    // metres per second squared over the next step (mass ignored)
    VelocityChange,  // metres per second, at once (mass ignored)
};

class Rigidbody : public Component {
public:
    /// Mass in kilograms (values below 1e-4 are taken as 1e-4).
    float Mass = 1.0f;
    /// Linear drag per second: each step the velocity is divided by (1 + drag * step).
    float Drag = 0.0f;
    /// Angular drag per second, as Drag.
    float AngularDrag = 0.05f;
    bool UseGravity = true;
    bool IsKinematic = false;
    /// Keeps the body upright: the simulation never turns it (a walking caveman).
    bool FreezeRotation = false;

    template <class B>
    static void Describe(B& type) {
        type.Field("Mass", &Rigidbody::Mass).Range(0.0001, 1000000)
            .Field("Drag", &Rigidbody::Drag).Range(0, 100000)
            .Field("AngularDrag", &Rigidbody::AngularDrag).Range(0, 100000)
            .Field("UseGravity", &Rigidbody::UseGravity)
            .Field("IsKinematic", &Rigidbody::IsKinematic)
            .Field("FreezeRotation", &Rigidbody::FreezeRotation);
    }

    ~Rigidbody() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Velocity in metres per second (world space), as of the last step or set since.
    Vector3 Velocity() const { return _velocity; }
    void SetVelocity(const Vector3& velocity);
    /// Angular velocity in radians per second about world axes.
    Vector3 AngularVelocity() const { return _angularVelocity; }
    void SetAngularVelocity(const Vector3& velocity);

    /// Pushes the body's centre; see ForceMode for units. Ignored on kinematic bodies.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// Moves the body (and its Transform) to a world position at the next physics step.
    void MovePosition(const Vector3& position);
    /// Turns the body (and its Transform) to a world rotation at the next physics step.
    void MoveRotation(const Quaternion& rotation);

private:
    friend class PhysicsWorld;

    Vector3 _velocity{0};
    Vector3 _angularVelocity{0};
    Vector3 _force{0};  // summed for the next step, in newtons
    std::optional<Vector3> _movePosition;
    std::optional<Quaternion> _moveRotation;
    bool _velocityChanged = false;
    PhysicsWorld::BodyEntry* _entry = nullptr;  // set while the body is in the world
};

}  // namespace Engine
