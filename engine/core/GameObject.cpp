/*
 * Builds the object tree and reports each change to the Runtime. Creation, activation and
 * attachment keep one order: the new state, with its links and ownership, is stored first and the
 * RuntimeHooks call comes last, so the hook meets a complete object. Without a Runtime the change
 * is still made and the hook is skipped.
 */
#include "engine/core/GameObject.h"

#include <cassert>
#include <stdexcept>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/RuntimeHooks.h"

namespace Engine {

GameObject::GameObject(std::string name, Scene* scene) : _name(std::move(name)), _scene(scene) {}

GameObject::~GameObject() {
    // Children go first, then components, so that nothing outlives what owns it.
    _transform._children.clear();
    _components.clear();
}

GameObject& GameObject::Create(std::string name, Scene* scene) {
    if (!scene) {
        Runtime* runtime = Runtime::CurrentOrNull();
        scene = runtime ? runtime->ActiveScene() : nullptr;
    }
    // A root object is owned by its scene, so with neither a given nor an active scene nothing is
    // created.
    if (!scene) throw std::logic_error("GameObject::Create: there is no active scene to put '" + name + "' in");
    // The constructor is private, which rules out std::make_unique here.
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    // Taken before the move below, which leaves the pointer empty.
    GameObject& object = *owned;
    scene->_roots.push_back(std::move(owned));
    if (Runtime* runtime = Runtime::CurrentOrNull()) Detail::RuntimeHooks::HierarchyChanged(*runtime, object);
    return object;
}

GameObject& GameObject::Create(std::string name, Transform& parent) {
    GameObject& parentObject = parent.GetGameObject();
    // A child takes its parent's scene but is owned by the parent, not listed among the scene's
    // roots.
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), parentObject._scene));
    GameObject& object = *owned;
    object._transform._parent = &parent;
    parent._children.push_back(std::move(owned));
    if (Runtime* runtime = Runtime::CurrentOrNull()) Detail::RuntimeHooks::HierarchyChanged(*runtime, object);
    return object;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    if (Runtime* runtime = Runtime::CurrentOrNull()) Detail::RuntimeHooks::HierarchyChanged(*runtime, *this);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component, std::uint8_t callbacks,
                                    int executionOrder) {
    assert(component && !component->_gameObject);
    // SetEnabled takes a null _gameObject to mean not attached, so this link is set before the
    // hook can run.
    component->_gameObject = this;
    component->_transform = &_transform;
    component->_callbacks = callbacks;
    component->_executionOrder = executionOrder;
    Component& added = *component;
    _components.push_back(std::move(component));
    if (Runtime* runtime = Runtime::CurrentOrNull()) Detail::RuntimeHooks::ComponentAdded(*runtime, added);
    return added;
}

}  // namespace Engine
