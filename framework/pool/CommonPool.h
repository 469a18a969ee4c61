// CommonPool: a configuration asset that fills the scene's Pool from the designer's
// PoolPrefabs list at scene start and hands out copies by EntityType instead of by
// template. Every copy it makes or takes back sits under the scene object "[POOL]".
//
// The bootstrap calls Initialize on the scene's copy and then registers it; it needs
// the scene's Pool, so the scene's list of configuration assets holds the Pool first.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/data/ScriptableObject.h"
#include "framework/INeedInitialization.h"
#include "framework/pool/EntityType.h"
#include "framework/pool/Pool.h"
#include "framework/pool/PoolPrefab.h"

namespace Template::Pool {

class CommonPool : public Engine::ScriptableObject, public Velkor::Common::INeedInitialization {
public:
    /// The name of the scene object that holds every pooled copy.
    static constexpr const char* ParentName = "[POOL]";

    /// Designer-set: one entry for each kind of pooled object.
    std::vector<PoolPrefab> PoolPrefabs;

    /// Takes the registry's Pool and the active "[POOL]" object, then makes each entry's
    /// copies under it, in list order. Throws (and the bootstrap then leaves this asset
    /// unregistered): std::logic_error when no Pool is registered, std::runtime_error
    /// when no active "[POOL]" object exists, std::invalid_argument for an entry with
    /// no template, a negative count or a type listed twice. Entries are checked before
    /// any copy is made.
    void Initialize() override;

    /// A copy of the type's template, under "[POOL]", active or not as asked. Throws
    /// std::out_of_range for a type with no entry.
    Engine::GameObject& Create(EntityType type, bool isActive);
    /// Puts `go` back under "[POOL]" and makes it an idle copy of the type's template.
    /// Throws std::out_of_range for a type with no entry.
    void Return(EntityType type, Engine::GameObject& go);

    /// The "[POOL]" object's transform; null before Initialize or once it is gone.
    Engine::Transform* Parent() const;
    /// The template kept for `type`; null when there is none.
    Engine::GameObject* PrefabOf(EntityType type) const;

    template <class B>
    static void Describe(B& type) {
        type.Field("PoolPrefabs", &CommonPool::PoolPrefabs);
    }

private:
    const Engine::Ref<Engine::GameObject>& TemplateOf(EntityType type, const char* operation) const;
    Velkor::Helpers::Pool& ThePool(const char* operation) const;

    std::shared_ptr<Velkor::Helpers::Pool> pool;
    Engine::Ref<Engine::GameObject> parent;
    std::unordered_map<EntityType, Engine::Ref<Engine::GameObject>> prefabsMap;
};

}  // namespace Template::Pool
