// One designer-set entry of the common pool: which template to copy, how many
// copies to make at scene start, and the entity type it is asked for by.
#pragma once

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "framework/pool/EntityType.h"

namespace Template::Pool {

struct PoolPrefab {
    /// The key under which copies are asked for.
    EntityType Type = EntityType::MONEY_FX;
    /// What is copied (a template such as "templates/MoneyFx.json", or a scene object).
    Engine::Ref<Engine::GameObject> Prefab;
    /// How many copies are made at scene start; 0 or more.
    std::int32_t Count = 0;

    template <class B>
    static void Describe(B& type) {
        type.Field("Type", &PoolPrefab::Type).Field("Prefab", &PoolPrefab::Prefab).Field("Count", &PoolPrefab::Count).Range(0, 10000);
    }
};

}  // namespace Template::Pool
