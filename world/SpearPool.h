// SpearPool: every spear of the scene. A spear is reused once it lies still, has
// fallen below y = -10, or was never thrown; each throw tags it for its side
// ("Bullet" for the crowd's, "BulletEnemy" for an animal's) and puts it on that
// side's collision layer (the crowd's pass through members), and launches it by an
// impulse toward a random point near the target.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "framework/SignalReceiver.h"

namespace Ombrask::Pool {

class SpearPool : public Velkor::Controllers::SignalReceiver {
public:
    static constexpr std::string_view TAG_BULLET_PLAYER = "Bullet";
    static constexpr std::string_view TAG_BULLET_ENEMY = "BulletEnemy";

    int PoolSizeInfo = 0;
    Engine::Ref<Engine::GameObject> SpearPrefab;
    int PreloadCapacity = 10;
    float ShotPower = 3;
    float RandomOffset = 1;
    float AdditionalYForce = 5;

    /// Throws a spear from `from` at `to`; an animal's when `isEnemy`. Returns it.
    Engine::GameObject* Shot(Engine::Vector3 from, Engine::Vector3 to, bool isEnemy);
    void Preload(int count);
    Engine::GameObject* Create();

    const std::vector<Engine::Ref<Engine::GameObject>>& Spears() const { return _pool; }

    void Awake() override;

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("SpearPrefab", &SpearPool::SpearPrefab)
            .Field("PreloadCapacity", &SpearPool::PreloadCapacity).Range(0, 10000)
            .Field("ShotPower", &SpearPool::ShotPower)
            .Field("RandomOffset", &SpearPool::RandomOffset)
            .Field("AdditionalYForce", &SpearPool::AdditionalYForce);
    }

private:
    std::vector<Engine::Ref<Engine::GameObject>> _pool;
};

}  // namespace Ombrask::Pool
