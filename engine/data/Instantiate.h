// Copies of objects: a template from assets/ or an object of a scene, with its
// children and components. Designer-set fields are copied through the type
// registry; references that point inside the copied tree are re-pointed to the
// copies, references to anything else are kept.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/data/Reflect.h"
#include "engine/math/Math.h"

namespace Engine {

/// A live copy named "<name>(Clone)": at the root of the active scene with the
/// original's world pose, or under `parent` with the original's local pose. It is
/// awoken and enabled (when active) before this returns.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

/// The same for the object of a component; answers the copy's matching component.
template <class T>
    requires std::is_base_of_v<Component, T>
T& Instantiate(const T& original, Transform* parent = nullptr);

/// Builds the copy without running any lifecycle (for loaders and the above).
/// `table` receives every original object and component with its copy.
GameObject& CloneTree(const GameObject& original, Scene& scene, Transform* parent, RemapTable& table);
GameObject& CloneTree(const GameObject& original, Scene& scene, Transform* parent);

namespace Detail {
Component& CopyOf(const Component& original, const GameObject& copiedRoot, Transform* parent);
}

template <class T>
    requires std::is_base_of_v<Component, T>
T& Instantiate(const T& original, Transform* parent) {
    return static_cast<T&>(Detail::CopyOf(original, original.GetGameObject(), parent));
}

}  // namespace Engine
