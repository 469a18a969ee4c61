// Throwing spears.
#include "world/SpearPool.h"

#include "engine/core/Log.h"
#include "engine/data/Instantiate.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/PhysicsLayers.h"
#include "framework/Tools.h"

namespace Ombrask::Pool {

// Drops old references before filling the pool, so the list starts with just the PreloadCapacity
// spears made here.
void SpearPool::Awake() {
    _pool.clear();
    Preload(PreloadCapacity);
}

void SpearPool::Preload(int count) {
    for (int i = 0; i < count; ++i) Create();
}

Engine::GameObject* SpearPool::Create() {
    Engine::GameObject* prefab = SpearPrefab.Get();
    if (!prefab) {
        Engine::Debug::LogError(GetGameObject().Name() + ": SpearPool has no SpearPrefab");
        return nullptr;
    }
    Engine::GameObject& copy = Engine::Instantiate(*prefab, Engine::Vector3(0), Engine::Math::Identity(), &GetTransform());
    // Inactive copies count as free in Shot, so a preloaded spear stays hidden until its first
    // throw.
    copy.SetActive(false);
    if (auto* collider = copy.GetComponent<Engine::Collider>())
        Velkor::Common::SetPhysicsLayer(*collider, Velkor::Common::PhysicsLayer::Spear);
    _pool.emplace_back(copy);
    PoolSizeInfo = static_cast<int>(_pool.size());
    return &copy;
}

Engine::GameObject* SpearPool::Shot(Engine::Vector3 from, Engine::Vector3 to, bool isEnemy) {
    Engine::GameObject* spear = nullptr;
    // Takes the first free spear in list order. References whose object is gone are skipped, and
    // without a Rigidbody only the inactive and height tests can free a spear.
    for (const auto& ref : _pool) {
        Engine::GameObject* candidate = ref.Get();
        if (!candidate) continue;
        const Engine::Rigidbody* body = candidate->GetComponent<Engine::Rigidbody>();
        if (!candidate->ActiveSelf() || candidate->GetTransform().Position().y <= -10 ||
            (body && body->Velocity() == Engine::Vector3(0))) {
            spear = candidate;
            break;
        }
    }
    // With every spear in flight the pool grows by one: if 10 are flying, the 11th throw creates
    // another.
    if (!spear) spear = Create();
    if (!spear) return nullptr;
    spear->SetTag(std::string(isEnemy ? TAG_BULLET_ENEMY : TAG_BULLET_PLAYER));
    // Set on each throw, because a reused spear may last have flown for the other side.
    if (auto* collider = spear->GetComponent<Engine::Collider>())
        Velkor::Common::SetPhysicsLayer(*collider, isEnemy ? Velkor::Common::PhysicsLayer::Spear
                                                           : Velkor::Common::PhysicsLayer::TribeSpear);
    Engine::Rigidbody* body = spear->GetComponent<Engine::Rigidbody>();
    if (!body) {
        Engine::Debug::LogError(spear->Name() + ": a spear without a Rigidbody cannot be thrown");
        return nullptr;
    }
    // An impulse adds to existing motion, so a spear reused while still falling must be stopped
    // first.
    body->SetVelocity(Engine::Vector3(0));
    body->SetAngularVelocity(Engine::Vector3(0));
    Engine::Transform& transform = spear->GetTransform();
    transform.SetPosition(from + Engine::Vector3(0, 1, 0));
    transform.LookAt(to);
    spear->SetActive(true);
    const Engine::Vector3 aim = Velkor::Common::Tools::GetRandomPointInArea(to, RandomOffset);
    // The impulse grows with distance: with ShotPower 3, AdditionalYForce 5 and an aim point 10
    // units away along x, it is (30, 5, 0).
    body->AddForce((aim - from) * ShotPower + Engine::Vector3(0, AdditionalYForce, 0), Engine::ForceMode::Impulse);
    return spear;
}

}  // namespace Ombrask::Pool
