/*
 * Translates entity types into templates and leaves the keeping of idle copies to the shared Pool.
 * Initialize has to run first: it fetches the Pool, finds the holder object, checks the designer's
 * list and only then fills the Pool and prefabsMap. Create and Return look up the template by
 * type, call the Pool with it and keep the copy under the holder while that object exists.
 */
#include "framework/pool/CommonPool.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "framework/ToolBox.h"

namespace Template::Pool {
namespace {

// The first active object named `name`, depth first through the loaded scenes
// (each object before its children), or null.
Engine::GameObject* FindActive(Engine::GameObject& object, std::string_view name) {
    // An inactive object ends the search of its whole branch, because nothing below it can be
    // active in the hierarchy.
    if (!object.ActiveInHierarchy()) return nullptr;
    if (object.Name() == name) return &object;
    Engine::Transform& transform = object.GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i)
        if (Engine::GameObject* found = FindActive(transform.GetChild(i).GetGameObject(), name)) return found;
    return nullptr;
}

Engine::GameObject* FindActive(std::string_view name) {
    for (Engine::Scene* scene : Engine::Runtime::Current().LoadedScenes())
        for (int i = 0; i < scene->RootCount(); ++i)
            if (Engine::GameObject* found = FindActive(scene->GetRoot(i), name)) return found;
    return nullptr;
}

std::string Entry(std::size_t index, EntityType type) {
    return "CommonPool: PoolPrefabs[" + std::to_string(index) + "] (" + EntityTypeName(type) + ")";
}

}  // namespace

void CommonPool::Initialize() {
    // Emptied before the checks, so that when one of them throws, no type from an earlier run can
    // still be resolved.
    prefabsMap.clear();
    pool = Velkor::Common::ToolBox::GetShared<Velkor::Helpers::Pool>();
    if (!pool)
        throw std::logic_error(
            "CommonPool: no Pool is registered; list a Pool before the CommonPool in the scene's configuration assets");
    parent = FindActive(ParentName);
    if (!parent)
        throw std::runtime_error(std::string("CommonPool: no active scene object named \"") + ParentName +
                                 "\" to hold the pooled copies; add one to the scene");

    std::unordered_set<EntityType> seen;
    for (std::size_t i = 0; i < PoolPrefabs.size(); ++i) {
        const PoolPrefab& entry = PoolPrefabs[i];
        if (!entry.Prefab) throw std::invalid_argument(Entry(i, entry.Type) + " has no template");
        if (entry.Count < 0)
            throw std::invalid_argument(Entry(i, entry.Type) + " asks for " + std::to_string(entry.Count) +
                                        " copies; the count must be 0 or more");
        // A second entry of the same type could never be asked for: the map holds one template per
        // type, and emplace below would keep the first.
        if (!seen.insert(entry.Type).second)
            throw std::invalid_argument(Entry(i, entry.Type) + ": the type is already listed; each type takes one entry");
    }
    for (const PoolPrefab& entry : PoolPrefabs) {
        pool->Instantiate(entry.Prefab, entry.Count, &parent->GetTransform());
        // Added after the copies are made, so a type resolves only once the Pool has a list for
        // its template.
        prefabsMap.emplace(entry.Type, entry.Prefab);
    }
}

// The reference points into prefabsMap and holds until Initialize clears it; `operation` serves
// only the error text.
const Engine::Ref<Engine::GameObject>& CommonPool::TemplateOf(EntityType type, const char* operation) const {
    auto found = prefabsMap.find(type);
    if (found == prefabsMap.end())
        throw std::out_of_range(std::string("CommonPool.") + operation + ": no template for entity type " +
                                EntityTypeName(type) + "; add a PoolPrefabs entry for it");
    return found->second;
}

Velkor::Helpers::Pool& CommonPool::ThePool(const char* operation) const {
    if (!pool) throw std::logic_error(std::string("CommonPool.") + operation + " before Initialize");
    return *pool;
}

Engine::GameObject& CommonPool::Create(EntityType type, bool isActive) {
    const Engine::Ref<Engine::GameObject>& prefab = TemplateOf(type, "Create");
    Engine::GameObject& obj = ThePool("Create").Create(prefab);
    // A copy the Pool has just made sits at the scene's root, so it is moved here. Without a
    // holder it stays where it is.
    if (Engine::Transform* holder = Parent()) obj.GetTransform().SetParent(holder);
    // The Pool hands out a reused copy active and a fresh one with its template's own state, so
    // this call settles both cases.
    obj.SetActive(isActive);
    return obj;
}

void CommonPool::Return(EntityType type, Engine::GameObject& go) {
    const Engine::Ref<Engine::GameObject>& prefab = TemplateOf(type, "Return");
    Velkor::Helpers::Pool& target = ThePool("Return");
    // The user may have moved the copy elsewhere while it was in use. `type` must be the one it
    // was created with, since the Pool files the object under whichever template it is given.
    if (Engine::Transform* holder = Parent()) go.GetTransform().SetParent(holder);
    target.Return(prefab, go);
}

Engine::Transform* CommonPool::Parent() const {
    Engine::GameObject* holder = parent.Get();
    return holder ? &holder->GetTransform() : nullptr;
}

Engine::GameObject* CommonPool::PrefabOf(EntityType type) const {
    auto found = prefabsMap.find(type);
    // Also null when the type has an entry but its template has since been destroyed.
    return found == prefabsMap.end() ? nullptr : found->second.Get();
}

}  // namespace Template::Pool
