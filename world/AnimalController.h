// AnimalController: one animal on the navigation mesh. It wanders around its home
// spot with pauses while no crowd member is near; when living members come within
// its look radius it flees from the first of them or, if aggressive, stands and
// throws spears at them for good. The crowd's spears hurt it; at zero health it dies
// where it stands, throws out its meat and skin pickups and credits its food.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/data/FieldTraits.h"
#include "engine/math/Math.h"

namespace Engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class NavMeshAgent;
}  // namespace Engine
namespace Template::Configs {
class ConfigSounds;
}
namespace Ombrask::Pool {
class CollectablePool;
class SpearPool;
}  // namespace Ombrask::Pool

namespace Ombrask::Controllers {

class CrowdController;

class AnimalController : public Engine::Component {
public:
    enum class AnimalState : int { IDLE = 0, AGRESSION = 1, ESCAPE = 2 };

    bool IsAgressive = false;
    float TotalHealth = 5;
    float RunSpeed = 5;
    float WalkSpeed = 3;
    int ResSkins = 1;
    int ResMeat = 1;
    int ResFood = 0;
    float IdleMinPauseS = 1;
    float IdleMaxPauseS = 3;
    float IdleMoveRadius = 5;
    float LookForEnemiesRadius = 5;
    float LastShotTime = 0;
    float ShotIntervalSeconds = 2;
    Engine::Color GizmosColor{0, 0, 1, 0.3f};  // editor drawing only

    bool Dead() const { return _dead; }
    AnimalState State() const { return _state; }
    /// Enters a state: its speed, and for IDLE a new home spot and wander target.
    void SetState(AnimalState state);
    void SetIdle() { SetState(AnimalState::IDLE); }
    void SetEscape() { SetState(AnimalState::ESCAPE); }
    float Health() const { return _health; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    template <class B>
    static void Describe(B& type) {
        type.Field("IsAgressive", &AnimalController::IsAgressive)
            .Field("TotalHealth", &AnimalController::TotalHealth).Range(1, 100000)
            .Field("RunSpeed", &AnimalController::RunSpeed).Range(0, 1000)
            .Field("WalkSpeed", &AnimalController::WalkSpeed).Range(0, 1000)
            .Field("ResSkins", &AnimalController::ResSkins).Range(0, 10000)
            .Field("ResMeat", &AnimalController::ResMeat).Range(0, 10000)
            .Field("ResFood", &AnimalController::ResFood).Range(0, 10000)
            .Field("IdleMinPauseS", &AnimalController::IdleMinPauseS).Range(0, 3600)
            .Field("IdleMaxPauseS", &AnimalController::IdleMaxPauseS).Range(0, 3600)
            .Field("IdleMoveRadius", &AnimalController::IdleMoveRadius).Range(0, 1000)
            .Field("LookForEnemiesRadius", &AnimalController::LookForEnemiesRadius).Range(0, 1000)
            .Field("ShotIntervalSeconds", &AnimalController::ShotIntervalSeconds).Range(0, 3600)
            .Field("GizmosColor", &AnimalController::GizmosColor);
    }

private:
    void LookForEnemies();
    void IdleBehaviour();
    void EscapeBehaviour();
    void AgressionBehaviour();
    void ThrowAt(Engine::GameObject& target);
    void Die();
    /// Plays `clip` once through the animal's AudioSource (nothing when either is missing).
    void Cry(const std::shared_ptr<Engine::AudioClip>& clip);

    Engine::Vector3 _startPos{0, -1, 0};
    Engine::Ref<CrowdController> _crowd;
    AnimalState _state = AnimalState::IDLE;
    Engine::Ref<Engine::AudioSource> _audio;
    Template::Configs::ConfigSounds* _configSounds = nullptr;
    Engine::Ref<Ombrask::Pool::CollectablePool> _meatPool;
    Engine::Ref<Ombrask::Pool::CollectablePool> _skinsPool;
    float _health = 0;
    bool _dead = false;
    Engine::Ref<Engine::NavMeshAgent> _agent;
    Engine::Ref<Engine::Animator> _animator;
    Engine::Ref<Ombrask::Pool::SpearPool> _spearPool;
    Engine::Vector3 _pos{0};
    std::vector<Engine::Ref<Engine::GameObject>> _enemiesInFieldOfView;
    float _idleRunNextTime = 0;
    Engine::Vector3 _idleMoveTarget{0};
    bool _isRunningAway = false;
};

}  // namespace Ombrask::Controllers

ENGINE_ENUM_NAMES(Ombrask::Controllers::AnimalController::AnimalState, "IDLE", "AGRESSION", "ESCAPE");
