// Launching and gathering pickups.
#include "world/CollectablePool.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/data/Instantiate.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/PhysicsLayers.h"
#include "framework/ToolBox.h"
#include "services/SoundController.h"
#include "state/DataGameState.h"

namespace Ombrask::Pool {

using Velkor::Common::ToolBox;

// Pickups are reused instead of destroyed: Play picks a free one and starts Animate, which shows
// and throws it, and a gather signal passes through HandleSignal to Gather, which credits it and
// puts it away. The active flag alone cannot tell whether a pickup is free or can be gathered.
// _launching therefore covers one that is chosen but still hidden, and _gathered covers one that
// is still active but already credited. Both maps are keyed by the object's address.
CollectablePool* CollectablePool::FindLast(ResType type) {
    CollectablePool* found = nullptr;
    for (CollectablePool* pool : Engine::FindObjectsOfType<CollectablePool>())
        if (pool->ResourceType == type) found = pool;
    return found;
}

void CollectablePool::Awake() {
    _pool.clear();
    _gathered.clear();
    _gameState = ToolBox::Get<Template::Data::DataGameState>();
    Preload(PreloadCapacity);
}

void CollectablePool::Preload(int count) {
    for (int id = 0; id < count; ++id) Create(id);
}

Engine::GameObject* CollectablePool::Create(int id) {
    Engine::GameObject* prefab = Prefab.Get();
    if (!prefab) {
        Engine::Debug::LogError(GetGameObject().Name() + ": CollectablePool has no Prefab");
        return nullptr;
    }
    Engine::GameObject& copy = Engine::Instantiate(*prefab, Engine::Vector3(0), Engine::Math::Identity(), &GetTransform());
    copy.SetActive(false);
    // Play passes the pool's size as id, so numbering goes on where Preload stopped: after ids 0
    // to 9 the next is 10.
    copy.SetName(copy.Name() + std::to_string(id));
    if (auto* collider = copy.GetComponent<Engine::Collider>())
        Velkor::Common::SetPhysicsLayer(*collider, Velkor::Common::PhysicsLayer::Pickup);
    _pool.emplace_back(copy);
    // This entry also marks the pickup as belonging to this pool; HandleSignal ignores objects
    // that have none.
    _gathered[&copy] = false;
    return &copy;
}

bool CollectablePool::IsFree(const Engine::GameObject& pickup) const {
    if (pickup.ActiveSelf()) return false;
    auto launching = _launching.find(&pickup);
    return launching == _launching.end() || !launching->second;
}

Engine::GameObject* CollectablePool::Play(Engine::Vector3 from, Engine::Vector3 to) {
    Engine::GameObject* chosen = nullptr;
    for (const auto& ref : _pool)
        if (Engine::GameObject* pickup = ref.Get(); pickup && IsFree(*pickup)) {
            chosen = pickup;
            break;
        }
    // The pool grows whenever everything is in use and has no upper limit here.
    if (!chosen) chosen = Create(static_cast<int>(_pool.size()));
    if (!chosen) return nullptr;
    // The pickup stays inactive for the next 0.25 s. Without this mark, an animal dropping three
    // pieces of meat in one frame would get the same pickup three times.
    _launching[chosen] = true;
    StartCoroutine(Animate(Engine::Ref<Engine::GameObject>(*chosen), from, to));
    return chosen;
}

// Holds a Ref across the wait and resolves it afterwards, because the object may be destroyed in
// the meantime.
Engine::Routine CollectablePool::Animate(Engine::Ref<Engine::GameObject> prefab, Engine::Vector3 from, Engine::Vector3 to) {
    co_await Engine::WaitForSeconds{0.25f};
    Engine::GameObject* pickup = prefab.Get();
    if (!pickup) co_return;
    // No wait lies between clearing the mark and activating the pickup, so IsFree cannot see it as
    // free in between.
    _launching[pickup] = false;
    pickup->GetTransform().SetPosition(from + Engine::Vector3(0, 1, 0));
    pickup->SetActive(true);
    const float rx = Engine::Random::Range(-RandomOffset, RandomOffset);
    const float ry = Engine::Random::Range(0.0f, RandomOffset);
    const float rz = Engine::Random::Range(-RandomOffset, RandomOffset);
    Engine::Rigidbody* body = pickup->GetComponent<Engine::Rigidbody>();
    if (!body) {
        Engine::Debug::LogError(pickup->Name() + ": a pickup without a Rigidbody cannot be thrown");
        co_return;
    }
    // A pickup used before keeps the speed it was put away with; every throw starts still.
    body->SetVelocity(Engine::Vector3(0));
    body->SetAngularVelocity(Engine::Vector3(0));
    // For a throw from (-1, 0, 0) to (0, 1, 0) with ShotPower 3 and YForce 5, the impulse is (3,
    // 8, 0) before the random part. The random y is never negative, so it can only add lift.
    body->AddForce({(to.x - from.x) * ShotPower + rx, (to.y - from.y) * ShotPower + YForce + ry,
                    (to.z - from.z) * ShotPower + rz},
                   Engine::ForceMode::Impulse);
}

void CollectablePool::HandleSignal(Template::SignalItemGather signal) {
    Engine::GameObject* pickup = signal.Prefab.Get();
    if (!pickup) return;
    auto gathered = _gathered.find(pickup);
    if (gathered == _gathered.end() || gathered->second) return;  // not ours, or already being gathered
    // Set before the coroutine starts, so a second caveman touching the same pickup does not
    // credit it again.
    gathered->second = true;
    StartCoroutine(Gather(signal.Prefab));
}

Engine::Routine CollectablePool::Gather(Engine::Ref<Engine::GameObject> prefab) {
    Engine::GameObject* pickup = prefab.Get();
    if (!pickup) co_return;
    Engine::Animator* animator = pickup->GetComponentInChildren<Engine::Animator>(true);
    if (animator) animator->SetBool("isGathered", true);
    Template::Controllers::SoundController::PlayEffect(&Template::Configs::ConfigSounds::Pickup);
    if (_gameState) {
        // The pickup's tag decides the resource, not the pool's ResourceType. The credit comes
        // before the first wait, so it counts even if the object is destroyed during the waits.
        if (pickup->CompareTag("wood"))
            _gameState->WoodTransaction(1);
        else if (pickup->CompareTag("skin"))
            _gameState->SkinsTransaction(1);
        else if (pickup->CompareTag("food"))
            _gameState->FoodTransaction(1);
    }
    co_await Engine::WaitForSeconds{0.2f};
    if (!(pickup = prefab.Get())) co_return;
    // Moved far below the scene but still active, so Play cannot choose it until it is deactivated
    // a second later.
    pickup->GetTransform().SetPosition({0, -100, 0});
    if (Engine::Animator* still = pickup->GetComponentInChildren<Engine::Animator>(true)) still->SetBool("isGathered", false);
    co_await Engine::WaitForSeconds{1.0f};
    if (!(pickup = prefab.Get())) co_return;
    pickup->SetActive(false);
    _gathered[pickup] = false;
}

}  // namespace Ombrask::Pool
