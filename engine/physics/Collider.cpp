#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletIncludes.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {
namespace {

constexpr float kMinimumSize = 1e-4f;

// Sizes from designer data may be zero, negative or NaN; Bullet needs positive ones.
float Positive(float value) { return value > kMinimumSize ? value : kMinimumSize; }

}  // namespace

Collider::~Collider() {
    // OnDisable always comes first; this only guards a collider freed some other way.
    if (_entry)
        if (PhysicsWorld* world = PhysicsWorld::CurrentOrNull()) world->RemoveCollider(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    Rigidbody* body = GetGameObject().GetComponent<Rigidbody>();
    return body && body->IsActiveAndEnabled() ? body : nullptr;
}

void Collider::OnEnable() { PhysicsWorld::Current().AddCollider(*this); }

void Collider::OnDisable() {
    if (!_entry) return;
    if (PhysicsWorld* world = PhysicsWorld::CurrentOrNull()) world->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
    if (!_entry) return;
    if (PhysicsWorld* world = PhysicsWorld::CurrentOrNull()) world->Rebind(GetGameObject());
}

void CapsuleCollider::SetRadius(float radius) {
    Radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    Height = height;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vector3& scale) const {
    const float radius = Positive(Radius * std::max(std::abs(scale.x), std::abs(scale.z)));
    const float height = Positive(Height * std::abs(scale.y));
    // Bullet's capsule height is the straight part between the two end spheres.
    return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
}

void SphereCollider::SetRadius(float radius) {
    Radius = radius;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vector3& scale) const {
    const float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    return std::make_unique<btSphereShape>(Positive(Radius * largest));
}

void BoxCollider::SetSize(const Vector3& size) {
    Size = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vector3& scale) const {
    const Vector3 half(Positive(Size.x * std::abs(scale.x)) / 2, Positive(Size.y * std::abs(scale.y)) / 2,
                       Positive(Size.z * std::abs(scale.z)) / 2);
    auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    // The default margin (4 cm) is taken from inside the box; small boxes need a smaller one.
    box->setMargin(std::min(box->getMargin(), std::min({half.x, half.y, half.z}) * 0.5f));
    return box;
}

}  // namespace Engine
