// The pose of a scene object and its place in the hierarchy. World values are
// composed from the parent chain (position, rotation, and a lossy scale as the
// product of local scales) and cached until something above changes.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

class GameObject;

enum class Space { World, Self };

class Transform {
public:
    explicit Transform(GameObject& owner) : _gameObject(&owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *_gameObject; }

    /// World position, in world units.
    Vector3 Position() const {
        if (_dirty) UpdateWorld();
        return _worldPosition;
    }
    void SetPosition(const Vector3& position);
    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& position);
    /// World rotation.
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& rotation);
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& rotation);
    /// World rotation as Euler angles in degrees, each in [0, 360).
    Vector3 EulerAngles() const { return Math::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Math::Euler(degrees)); }
    Vector3 LocalEulerAngles() const { return Math::EulerAngles(_localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Math::Euler(degrees)); }
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(const Vector3& scale);
    /// The product of the local scales up the chain.
    Vector3 LossyScale() const;
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    /// The object's +z, +x and +y axes in world space.
    Vector3 Forward() const { return Rotation() * Math::Forward; }
    Vector3 Right() const { return Rotation() * Math::Right; }
    Vector3 Up() const { return Rotation() * Math::Up; }
    /// Turns the object so that its +z points along `forward` (y stays up).
    void SetForward(const Vector3& forward) { SetRotation(Math::LookRotation(forward)); }

    void Translate(const Vector3& offset, Space relativeTo = Space::Self);
    /// Rotates by Euler angles in degrees, about the object's own axes or the world's.
    void Rotate(const Vector3& degrees, Space relativeTo = Space::Self);
    void LookAt(const Vector3& worldPoint, const Vector3& up = Math::Up);
    void LookAt(const Transform& target, const Vector3& up = Math::Up) { LookAt(target.Position(), up); }

    Vector3 TransformPoint(const Vector3& localPoint) const;
    Vector3 InverseTransformPoint(const Vector3& worldPoint) const;
    Vector3 TransformDirection(const Vector3& localDirection) const { return Rotation() * localDirection; }
    Vector3 InverseTransformDirection(const Vector3& worldDirection) const;

    /// The parent, or null for a root object.
    Transform* Parent() const { return _parent; }
    /// Moves the object under `parent` (null: to the root of its scene) as the last
    /// child. With `worldPositionStays` the world pose is kept, otherwise the local one.
    /// Making an object a child of itself or of its own descendant is refused.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    int ChildCount() const { return static_cast<int>(_children.size()); }
    /// The child at `index` in child order; `index` must be in [0, ChildCount()).
    Transform& GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    /// The descendant at a path of child names such as "Quantity/Icon Done", or null.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

private:
    friend class GameObject;
    friend class Scene;
    friend class Runtime;

    void MarkDirty();
    void UpdateWorld() const;
    std::vector<std::unique_ptr<GameObject>>& SiblingList() const;

    GameObject* _gameObject;
    Transform* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;

    Vector3 _localPosition{0};
    Quaternion _localRotation = Math::Identity();
    Vector3 _localScale{1};

    mutable Vector3 _worldPosition{0};
    mutable Quaternion _worldRotation = Math::Identity();
    mutable Vector3 _worldScale{1};
    mutable bool _dirty = true;
};

}  // namespace Engine
