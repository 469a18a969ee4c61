// Colliders: the shapes a scene object occupies for physics. A collider on an
// object without a Rigidbody is static: it follows its Transform each physics
// step (so scripts and navigation may move it) and never moves by itself. With a
// Rigidbody on the same object, the first enabled solid collider is the body's
// shape; the object's other colliders follow the object. A collider on a child of
// a body's object follows the child and never touches that body (nor its other
// parts), but it adds nothing to the body's shape or mass.
//
// A trigger collider (IsTrigger) does not push anything; when it starts or stops
// overlapping another collider, every enabled component of both objects gets
// OnTriggerEnter(other) / OnTriggerExit(other) once, from the physics step.
// Disabling the collider, or deactivating or destroying its object, ends its
// contacts at once: the components that remain enabled get the exits.
//
// Sizes are in world units before the object's scale; the lossy scale of the
// Transform multiplies them (a capsule takes the larger of x and z for its radius).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

class Rigidbody;

/// What a collider occupies around its Center, before the object's scale; the
/// physics world builds the simulated shape from it.
struct ColliderShape {
    enum class Form : std::uint8_t { Capsule, Sphere, Box };
    Form Kind = Form::Sphere;
    /// Capsule: radius and full height in x and y; sphere: radius in x; box: full extents.
    Vector3 Size{0};

    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    /// A trigger reports overlaps and does not collide physically.
    bool IsTrigger = false;
    /// Offset of the shape's centre from the object's origin, in local units.
    Vector3 Center{0};
    /// How much of the speed a contact gives back, in [0, 1]; two touching colliders
    /// bounce by the product of theirs (so a bouncing ball needs a bouncy floor too).
    float Bounciness = 0;
    /// The collision layer, 0 to 31 (see CollisionLayers.h): the collider is tested only
    /// against colliders on layers that meet this one. A change made through the field
    /// is picked up by the next physics step; SetLayer applies it at once.
    int Layer = 0;

    /// The enabled Rigidbody on the same object, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;
    /// Moves the collider to another layer with effect at once: its pairs with layers
    /// the new one does not meet end at the next step (with exits), and new ones begin then.
    void SetLayer(int layer);

    template <class B>
    static void Describe(B& type) {
        type.Field("IsTrigger", &Collider::IsTrigger)
            .Field("Center", &Collider::Center)
            .Field("Bounciness", &Collider::Bounciness)
            .Field("Layer", &Collider::Layer).Range(0, 31);
    }

    void OnEnable() override;
    void OnDisable() override;

protected:
    friend class PhysicsWorld;
    Collider() = default;

    /// The shape as the fields describe it now; a change is picked up by the next physics step.
    virtual ColliderShape Shape() const = 0;
    /// Rebuilds the shape now (after a size change) instead of at the next step.
    void ShapeChanged();

private:
    PhysicsWorld::ColliderEntry* _entry = nullptr;  // set while the collider is in the world
};

/// A capsule along the object's y axis.
class CapsuleCollider : public Collider {
public:
    /// Radius of the end spheres, in world units (> 0).
    float Radius = 0.5f;
    /// Full height from end to end, in world units; below 2 * Radius it is a sphere.
    float Height = 2.0f;

    /// Changes the radius with effect at once (the next overlap test uses it).
    void SetRadius(float radius);
    void SetHeight(float height);

    template <class B>
    static void Describe(B& type) {
        Collider::Describe(type);
        type.Field("Radius", &CapsuleCollider::Radius).Field("Height", &CapsuleCollider::Height);
    }

protected:
    ColliderShape Shape() const override { return {ColliderShape::Form::Capsule, {Radius, Height, 0}}; }
};

class SphereCollider : public Collider {
public:
    /// Radius in world units (> 0).
    float Radius = 0.5f;

    void SetRadius(float radius);

    template <class B>
    static void Describe(B& type) {
        Collider::Describe(type);
        type.Field("Radius", &SphereCollider::Radius);
    }

protected:
    ColliderShape Shape() const override { return {ColliderShape::Form::Sphere, {Radius, 0, 0}}; }
};

class BoxCollider : public Collider {
public:
    /// Full extents along the object's x, y and z axes, in world units (each > 0).
    Vector3 Size{1};

    void SetSize(const Vector3& size);

    template <class B>
    static void Describe(B& type) {
        Collider::Describe(type);
        type.Field("Size", &BoxCollider::Size);
    }

protected:
    ColliderShape Shape() const override { return {ColliderShape::Form::Box, Size}; }
};

}  // namespace Engine
