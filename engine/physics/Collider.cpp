// The collider components: joining and leaving the world, and changes with effect at once.
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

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

void Collider::SetLayer(int layer) {
    if (layer == Layer) return;
    Layer = layer;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    Radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    Height = height;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    Radius = radius;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    Size = size;
    ShapeChanged();
}

}  // namespace Engine
