// CollectablePool: the pickups of one kind (wood, meat or skins). It makes them in
// advance, throws one out of a source when asked (0.25 s later, one unit above the
// source, by a physics impulse toward a target), and gathers a pickup when a caveman
// reports touching it: the pickup's resource is added to the game state, the pickup
// is shown gathered, put away and, 1.2 s after the touch, free again.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/FieldTraits.h"
#include "framework/IReceive.h"
#include "framework/SignalReceiver.h"
#include "state/Signals.h"

namespace Template::Data {
class DataGameState;
}

namespace Ombrask::Pool {

class CollectablePool : public Velkor::Controllers::SignalReceiver,
                        public Velkor::Common::IReceive<Template::SignalItemGather> {
public:
    enum class ResType : int { WOOD = 0, MEAT = 1, SKINS = 2 };

    Engine::Ref<Engine::GameObject> Prefab;
    ResType ResourceType = ResType::WOOD;
    int PreloadCapacity = 10;
    float ShotPower = 3;
    float RandomOffset = 1;
    float YForce = 5;

    /// Launches a free pickup (making one when none is free) and returns it.
    Engine::GameObject* Play(Engine::Vector3 from, Engine::Vector3 to);
    void Preload(int count);
    Engine::GameObject* Create(int id);
    Engine::Routine Animate(Engine::Ref<Engine::GameObject> prefab, Engine::Vector3 from, Engine::Vector3 to);
    Engine::Routine Gather(Engine::Ref<Engine::GameObject> prefab);

    void HandleSignal(Template::SignalItemGather signal) override;
    void Awake() override;

    /// The pickups made so far, in the order made.
    const std::vector<Engine::Ref<Engine::GameObject>>& Pickups() const { return _pool; }

    /// Among the scene's pools, the last one of `type` found; null when there is none.
    static CollectablePool* FindLast(ResType type);

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("Prefab", &CollectablePool::Prefab)
            .Field("ResourceType", &CollectablePool::ResourceType)
            .Field("PreloadCapacity", &CollectablePool::PreloadCapacity).Range(0, 10000)
            .Field("ShotPower", &CollectablePool::ShotPower)
            .Field("RandomOffset", &CollectablePool::RandomOffset)
            .Field("YForce", &CollectablePool::YForce);
    }

private:
    bool IsFree(const Engine::GameObject& pickup) const;

    std::vector<Engine::Ref<Engine::GameObject>> _pool;
    std::unordered_map<const Engine::GameObject*, bool> _gathered;
    std::unordered_map<const Engine::GameObject*, bool> _launching;  // chosen by Play, not yet shown
    Template::Data::DataGameState* _gameState = nullptr;
};

}  // namespace Ombrask::Pool

ENGINE_ENUM_NAMES(Ombrask::Pool::CollectablePool::ResType, "WOOD", "MEAT", "SKINS");
