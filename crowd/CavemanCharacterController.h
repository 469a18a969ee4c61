// CavemanCharacterController: one caveman, a member of the crowd or a neutral one
// waiting in the world. It plays the chops and throws the crowd orders, takes hits
// from animals' spears and dies, reports touched pickups, and joins the crowd when a
// member touches it while the tribe has room.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/IReceive.h"
#include "framework/SignalReceiver.h"
#include "state/Signals.h"

namespace Engine {
class Animator;
class AudioClip;
class AudioSource;
class CapsuleCollider;
class Collider;
class NavMeshAgent;
}  // namespace Engine
namespace Template::Configs {
class ConfigMain;
class ConfigSounds;
}  // namespace Template::Configs
namespace Template::Data {
class DataGameState;
}

namespace Ombrask::Controllers {

class CrowdController;

class CavemanCharacterController : public Velkor::Controllers::SignalReceiver,
                                   public Velkor::Common::IReceive<Template::SignalCavemanDeath> {
public:
    float LastChopTime = 0;
    float LastShotTime = 0;
    Engine::Ref<Engine::GameObject> TutorSign;
    /// Chop trigger names; one is picked at random per chop.
    std::vector<std::string> CHOPING_ANIMATIONS{"chop"};

    bool IsDead() const { return _isDead; }
    bool IsNeutral() const { return _isNeutral; }
    int PrefabId() const { return prefabId; }
    Engine::NavMeshAgent* Agent() const;
    Engine::Animator* Animator() const;

    /// Turns to a tree and swings (the sound follows 0.3 s later).
    void Chop(Engine::Transform& target);
    /// Turns to an animal and throws.
    void Shot(Engine::Transform& target);
    /// One hit from an animal's spear: a grunt while the caveman lives, the death cry when it kills.
    void Hit(Engine::Collider& other);
    /// Whether this caveman leads the crowd it belongs to.
    bool IsChief() const;

    void HandleSignal(Template::SignalCavemanDeath signal) override;
    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("TutorSign", &CavemanCharacterController::TutorSign)
            .Field("NeutralId", &CavemanCharacterController::NeutralId)
            .Field("prefabId", &CavemanCharacterController::prefabId)
            .Field("CHOPING_ANIMATIONS", &CavemanCharacterController::CHOPING_ANIMATIONS);
    }

private:
    void Die();
    void Join(CavemanCharacterController& toucher);
    /// Plays `clip` once through the caveman's AudioSource (nothing when either is missing).
    void Say(const std::shared_ptr<Engine::AudioClip>& clip);

    Engine::Ref<Engine::NavMeshAgent> _agent;
    Engine::Ref<Engine::Animator> _animator;
    Engine::Ref<Engine::AudioSource> _audioSource;
    Template::Configs::ConfigSounds* _configSounds = nullptr;
    Template::Configs::ConfigMain* _configMain = nullptr;
    bool _isDead = false;
    Engine::Ref<CrowdController> _crowd;
    bool _isNeutral = false;
    float _colliderRadius = 0;
    Engine::Ref<Engine::CapsuleCollider> _collider;
    Template::Data::DataGameState* _gameState = nullptr;
    float _totalHealth = 0;  // health left
    float _maxHealth = 0;    // health at the start
    int NeutralId = 0;
    int prefabId = 0;
};

}  // namespace Ombrask::Controllers
