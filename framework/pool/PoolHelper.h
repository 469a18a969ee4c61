// PoolHelper<T>: a plain object that pools the components T of the children of one
// scene object, keyed by the children's names. Each direct child is the original
// of its type; copies are made under the same object and handed out last in,
// first out. The scene's own child stays first in its list and is never handed
// out; it is only copied. The lists only grow.
//
// Budget: Instantiate and Return allocate nothing while a type has spare copies;
// a list that holds only its original makes one copy per Instantiate.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"
#include "engine/data/Instantiate.h"

namespace Velkor::Helpers {

template <class T>
    requires std::is_base_of_v<Engine::Component, T>
class PoolHelper {
public:
    /// Takes the T of each direct child of `poolParent`, in child order, deactivates the
    /// child and makes it the original of the type named after it; then copies each
    /// original under `poolParent` until its list holds `entitiesCount` entries (copies
    /// start inactive, named "<original>(Clone)"). A child without a T is left out with
    /// an error line. Throws std::invalid_argument, before changing anything, when two
    /// children with a T share a name.
    PoolHelper(Engine::Transform& poolParent, int entitiesCount);

    PoolHelper(const PoolHelper&) = delete;  // two owners would hand out the same copies
    PoolHelper& operator=(const PoolHelper&) = delete;
    PoolHelper(PoolHelper&&) noexcept = default;
    PoolHelper& operator=(PoolHelper&&) noexcept = default;

    /// The type names in the order they were added (a new list on each call).
    std::vector<std::string> EntityTypes() const { return _typeNames; }

    /// The newest idle T of `type`, its object activated or not as asked. A list that
    /// holds only its original first gets a new copy. Throws std::out_of_range for a
    /// type name that was never added, std::logic_error when the type's original was
    /// destroyed and no copy is left, or when the pool's parent is gone.
    T& Instantiate(const std::string& type, bool enable);
    /// The same for a type drawn uniformly from EntityTypes. Throws std::out_of_range
    /// when there are no types.
    T& InstantiateRandom(bool enable);
    /// Deactivates the entity's object and files it under the first type (in the order
    /// added) its object's name begins with. With no such type the error
    /// "Not found type for <name> (<T>)" is logged and the entity is not kept. An entity
    /// already idle is not listed twice (a warning is logged).
    void Return(T& entity);

    /// The entries of `type`, its original first (for tools and tests). Throws
    /// std::out_of_range for a type name that was never added.
    std::size_t Count(const std::string& type) const { return ListOf(type).size(); }

private:
    using List = std::vector<Engine::Ref<T>>;

    List& ListOf(const std::string& type);
    const List& ListOf(const std::string& type) const;
    T& CopyOf(const List& list, const std::string& type);
    Engine::Transform& Parent(const std::string& type) const;

    Engine::Ref<Engine::GameObject> poolParent;
    std::vector<std::string> _typeNames;
    std::unordered_map<std::string, List> entitiesPool;
};

template <class T>
    requires std::is_base_of_v<Engine::Component, T>
PoolHelper<T>::PoolHelper(Engine::Transform& parent, int entitiesCount) : poolParent(&parent.GetGameObject()) {
    const std::string& parentName = parent.GetGameObject().Name();
    std::vector<T*> originals;
    originals.reserve(static_cast<std::size_t>(parent.ChildCount()));
    for (int i = 0; i < parent.ChildCount(); ++i) {
        Engine::GameObject& child = parent.GetChild(i).GetGameObject();
        T* component = child.GetComponent<T>();
        if (!component) {
            Engine::Debug::LogError("PoolHelper: child '" + child.Name() + "' of '" + parentName + "' has no " +
                                    Engine::SimpleTypeName<T>() + "; it is left out of the pool");
            continue;
        }
        if (entitiesPool.contains(child.Name()))
            throw std::invalid_argument("PoolHelper: two children of '" + parentName + "' are named '" +
                                        child.Name() + "'; each type needs a name of its own");
        entitiesPool[child.Name()];
        _typeNames.push_back(child.Name());
        originals.push_back(component);
    }
    const std::size_t wanted = entitiesCount > 0 ? static_cast<std::size_t>(entitiesCount) : 0;
    for (std::size_t i = 0; i < originals.size(); ++i) {
        originals[i]->GetGameObject().SetActive(false);
        List& list = entitiesPool[_typeNames[i]];
        list.reserve(wanted > 1 ? wanted : 2);
        list.emplace_back(originals[i]);
    }
    for (const std::string& type : _typeNames) {
        List& list = entitiesPool[type];
        while (list.size() < wanted) list.emplace_back(CopyOf(list, type));
    }
}

template <class T>
    requires std::is_base_of_v<Engine::Component, T>
typename PoolHelper<T>::List& PoolHelper<T>::ListOf(const std::string& type) {
    return const_cast<List&>(static_cast<const PoolHelper&>(*this).ListOf(type));
}

template <class T>
    requires std::is_base_of_v<Engine::Component, T>
const typename PoolHelper<T>::List& PoolHelper<T>::ListOf(const std::string& type) const {
    auto found = entitiesPool.find(type);
    if (found == entitiesPool.end())
        throw std::out_of_range("PoolHelper: no type named '" + type + "' in the pool of '" +
                                (poolParent ? poolParent->Name() : std::string("(destroyed)")) + "'");
    return found->second;
}

template <class T>
    requires std::is_base_of_v<Engine::Component, T>
Engine::Transform& PoolHelper<T>::Parent(const std::string& type) const {
    Engine::GameObject* parent = poolParent.Get();
    if (!parent)
        throw std::logic_error("PoolHelper: the pool's parent object was destroyed; cannot copy '" + type + "'");
    return parent->GetTransform();
}

template <class T>
    requires std::is_base_of_v<Engine::Component, T>
T& PoolHelper<T>::CopyOf(const List& list, const std::string& type) {
    T* original = list.front().Get();
    if (!original)
        throw std::logic_error("PoolHelper: the original of '" + type + "' was destroyed and no copy is left");
    return Engine::Instantiate(*original, &Parent(type));
}

template <class T>
    requires std::is_base_of_v<Engine::Component, T>
T& PoolHelper<T>::Instantiate(const std::string& type, bool enable) {
    List& list = ListOf(type);
    // Copies destroyed while idle are dropped; the original at the front is kept.
    while (list.size() > 1 && !list.back()) list.pop_back();
    if (list.size() == 1) list.emplace_back(CopyOf(list, type));
    T& entity = *list.back();
    list.pop_back();
    entity.GetGameObject().SetActive(enable);
    return entity;
}

template <class T>
    requires std::is_base_of_v<Engine::Component, T>
T& PoolHelper<T>::InstantiateRandom(bool enable) {
    if (_typeNames.empty())
        throw std::out_of_range("PoolHelper.InstantiateRandom: the pool of '" +
                                (poolParent ? poolParent->Name() : std::string("(destroyed)")) + "' has no types");
    const int index = Engine::Random::Range(0, static_cast<int>(_typeNames.size()));
    return Instantiate(_typeNames.at(static_cast<std::size_t>(index)), enable);
}

template <class T>
    requires std::is_base_of_v<Engine::Component, T>
void PoolHelper<T>::Return(T& entity) {
    Engine::GameObject& object = entity.GetGameObject();
    object.SetActive(false);
    for (const std::string& type : _typeNames) {
        if (!object.Name().starts_with(type)) continue;
        List& list = entitiesPool.find(type)->second;
        const Engine::ObjectId id = entity.Id();
        for (const Engine::Ref<T>& listed : list) {
            if (listed.Id() == id) {
                Engine::Debug::LogWarning("PoolHelper.Return: '" + object.Name() + "' is already idle under '" +
                                          type + "'; it is kept once");
                return;
            }
        }
        list.emplace_back(entity);
        return;
    }
    Engine::Debug::LogError("Not found type for " + object.Name() + " (" + Engine::SimpleTypeName<T>() + ")");
}

}  // namespace Velkor::Helpers
