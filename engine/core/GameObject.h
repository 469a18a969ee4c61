// Scene objects: a name, a tag, an own active flag, a Transform and an ordered
// list of components. Objects are owned by their parent (or, at the root, by their
// scene); Destroy frees them at the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Engine {

class Scene;

class GameObject : public Object {
public:
    /// Creates an active object at the root of `scene` (default: the active scene).
    static GameObject& Create(std::string name, Scene* scene = nullptr);
    /// Creates an active object as the last child of `parent`.
    static GameObject& Create(std::string name, Transform& parent);
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    /// The object's own flag.
    bool ActiveSelf() const { return _activeSelf; }
    /// Active itself and every parent active.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    /// Changes the own flag; enables or disables the components of this object and its
    /// children whose state changes with it.
    void SetActive(bool active);

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene* GetScene() const { return _scene; }
    /// True once Destroy was called for it (or a parent); it is freed at the end of the frame.
    bool IsDestroyRequested() const { return _destroyRequested; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        AddComponent(std::move(component), Detail::CallbackMask<T>(), Detail::ExecutionOrderOf<T>());
        return added;
    }
    /// Attaches a component made elsewhere (by the type registry, say) and, when the
    /// object is active in a loaded scene, awakes and enables it at once.
    Component& AddComponent(std::unique_ptr<Component> component, std::uint8_t callbacks, int executionOrder);

    /// The first component of type T (or derived) on this object, or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& component : _components)
            if (auto* found = dynamic_cast<T*>(component.get())) return found;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& result) const {
        for (const auto& component : _components)
            if (auto* found = dynamic_cast<T*>(component.get())) result.push_back(found);
    }
    /// Depth first from this object; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& result, bool includeInactive = false) const;
    /// This object first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent() const;

    int ComponentCount() const { return static_cast<int>(_components.size()); }
    Component& GetComponentAt(int index) const { return *_components[index]; }

private:
    friend class Transform;
    friend class Scene;
    friend class Runtime;

    GameObject(std::string name, Scene* scene);

    std::string _name;
    std::string _tag = "Untagged";
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroyRequested = false;
    Scene* _scene = nullptr;
    Transform _transform{*this};
    std::vector<std::unique_ptr<Component>> _components;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (int i = 0; i < _transform.ChildCount(); ++i)
        if (T* found = _transform.GetChild(i).GetGameObject().GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& result, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return;
    GetComponents<T>(result);
    for (int i = 0; i < _transform.ChildCount(); ++i)
        _transform.GetChild(i).GetGameObject().GetComponentsInChildren<T>(result, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &_transform; t; t = t->Parent())
        if (T* found = t->GetGameObject().GetComponent<T>()) return found;
    return nullptr;
}

}  // namespace Engine
