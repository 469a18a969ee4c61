/*
 * Copies an object tree in two passes. CopyNode first walks the tree, creating the objects and
 * their registered components and noting each original it copies in a remap table; CloneTree then
 * runs over the copied components and re-points their references through the finished table.
 * LiveCopy wraps this in a runtime batch, sets the name and pose, and hands the new root over when
 * the batch ends. The component form looks its result up in the same table.
 */
#include "engine/data/Instantiate.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/detail/RuntimeHooks.h"
#include "engine/data/TypeRegistry.h"

namespace Engine {
namespace {

struct Copied {
    Component* Copy;
    const ComponentType* Type;
};

GameObject& CopyNode(const GameObject& original, Scene& scene, Transform* parent, RemapTable& table,
                     std::vector<Copied>& copies) {
    GameObject& copy = parent ? GameObject::Create(original.Name(), *parent) : GameObject::Create(original.Name(), &scene);
    copy.SetTag(original.Tag());
    copy.SetActive(original.ActiveSelf());
    const Transform& from = original.GetTransform();
    Transform& to = copy.GetTransform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    table[&original] = &copy;
    for (int i = 0; i < original.ComponentCount(); ++i) {
        Component& component = original.GetComponentAt(i);
        // typeid on the reference gives the component's most derived type, so a component held as
        // its base is still copied as what it really is.
        const ComponentType* type = TypeRegistry::Instance().FindComponent(typeid(component));
        if (!type) {
            Debug::LogError("cannot copy the " + FullTypeName(typeid(component)) + " of '" + original.Name() +
                            "': the type is not registered");
            continue;
        }
        std::unique_ptr<Component> made = type->Make();
        // References copied here still name objects of the original tree. A target may come later
        // in the walk and have no copy yet, so remapping waits for CloneTree.
        CopyFields(*type->Info, type->Self(made.get()), type->Self(&component));
        made->SetEnabled(component.Enabled());
        Component& added = copy.AddComponent(std::move(made), type->Callbacks, type->ExecutionOrder);
        table[&component] = &added;
        copies.push_back({&added, type});
    }
    for (int i = 0; i < from.ChildCount(); ++i)
        CopyNode(from.GetChild(i).GetGameObject(), scene, &to, table, copies);
    return copy;
}

}  // namespace

GameObject& CloneTree(const GameObject& original, Scene& scene, Transform* parent, RemapTable& table) {
    std::vector<Copied> copies;
    GameObject& copy = CopyNode(original, scene, parent, table, copies);
    for (const Copied& copied : copies) RemapFields(*copied.Type->Info, copied.Type->Self(copied.Copy), table);
    return copy;
}

GameObject& CloneTree(const GameObject& original, Scene& scene, Transform* parent) {
    RemapTable table;
    return CloneTree(original, scene, parent, table);
}

namespace {
GameObject& LiveCopy(const GameObject& original, Transform* parent, RemapTable& table, const Vector3* position,
                     const Quaternion* rotation) {
    Runtime& runtime = Runtime::Current();
    Scene* scene = parent ? parent->GetGameObject().GetScene() : runtime.ActiveScene();
    if (!scene) throw std::logic_error("Instantiate: there is no active scene");
    Detail::RuntimeHooks::BeginBatch(runtime);
    GameObject* copy = nullptr;
    try {
        copy = &CloneTree(original, *scene, parent, table);
        copy->SetName(original.Name() + "(Clone)");
        Transform& transform = copy->GetTransform();
        // CopyNode has already set the local pose, which a copy under a parent keeps when no
        // position is given. A root copy takes world values instead: an original at local x 2
        // under a parent at x 10, unrotated and unscaled, lands at x 12.
        if (position) {
            transform.SetPosition(*position);
            transform.SetRotation(*rotation);
        } else if (!parent) {
            transform.SetPosition(original.GetTransform().Position());
            transform.SetRotation(original.GetTransform().Rotation());
            transform.SetLocalScale(original.GetTransform().LossyScale());
        }
    } catch (...) {
        // The batch opened above must be closed on failure too; the empty list hands over no
        // object.
        Detail::RuntimeHooks::EndBatch(runtime, {});
        throw;
    }
    Detail::RuntimeHooks::EndBatch(runtime, {copy});
    return *copy;
}
}  // namespace

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    RemapTable table;
    return LiveCopy(original, parent, table, nullptr, nullptr);
}

GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    RemapTable table;
    return LiveCopy(original, parent, table, &position, &rotation);
}

Component& Detail::CopyOf(const Component& original, const GameObject& copiedRoot, Transform* parent) {
    RemapTable table;
    LiveCopy(copiedRoot, parent, table, nullptr, nullptr);
    // The table is keyed by the original's address, so a component that CopyNode skipped as
    // unregistered has no entry.
    auto found = table.find(&original);
    if (found == table.end())
        throw std::logic_error("Instantiate: the component's type " + FullTypeName(typeid(original)) +
                               " is not registered, so it could not be copied");
    return static_cast<Component&>(*found->second);
}

}  // namespace Engine
