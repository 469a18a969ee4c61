// One caveman: creation, chops and throws, hits and death, contacts and joining.
#include "crowd/CavemanCharacterController.h"

#include <fmt/format.h>

#include "crowd/CrowdController.h"
#include "crowd/HurtDisplay.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/PhysicsLayers.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/ConfigSounds.h"
#include "state/DataGameState.h"

namespace Ombrask::Controllers {

using Velkor::Common::PhysicsLayer;
using Velkor::Common::SetPhysicsLayer;
using Velkor::Common::ToolBox;

namespace {

constexpr float kChopSoundDelay = 0.3f;

// Turns `transform` to face `target` on the ground plane (a caveman never tilts).
void Face(Engine::Transform& transform, const Engine::Transform& target) {
    Engine::Vector3 direction = target.Position() - transform.Position();
    direction.y = 0;
    // Almost on top of the target there is no usable direction to build a rotation from, so the
    // caveman keeps the way it faces.
    if (glm::length(direction) > 1e-5f) transform.SetRotation(Engine::Math::LookRotation(direction));
}

bool IsPickupTag(const Engine::GameObject& object) {
    return object.CompareTag("wood") || object.CompareTag("meat") || object.CompareTag("skin");
}

}  // namespace

Engine::NavMeshAgent* CavemanCharacterController::Agent() const { return _agent.Get(); }
Engine::Animator* CavemanCharacterController::Animator() const { return _animator.Get(); }

void CavemanCharacterController::Awake() {
    Engine::GameObject& object = GetGameObject();
    object.SetTag("character");
    _agent = object.GetComponent<Engine::NavMeshAgent>();
    _animator = object.GetComponentInChildren<Engine::Animator>();
    _audioSource = object.GetComponent<Engine::AudioSource>();
    _configSounds = ToolBox::Get<Template::Configs::ConfigSounds>();
    _configMain = ToolBox::Get<Template::Configs::ConfigMain>();
    _gameState = ToolBox::Get<Template::Data::DataGameState>();

    if (_animator) _animator->SetFloat("Offset", Engine::Random::Range(0.0f, 1.0f));

    Engine::Transform* parent = GetTransform().Parent();
    // Membership is read from the direct parent alone, so a new member must already sit under the
    // crowd's object when it wakes; one parented later starts out as a neutral.
    _isNeutral = !parent || !parent->GetGameObject().GetComponent<CrowdController>();
    Engine::Debug::Log(fmt::format("isNeutral: {0}; name: {1}", _isNeutral ? "True" : "False", object.Name()));

    _collider = object.GetComponent<Engine::CapsuleCollider>();
    // The radius is noted before a neutral's collider is widened further down, because Join puts
    // this value back when the neutral becomes a member.
    if (_collider) _colliderRadius = _collider->Radius;
    if (_collider) SetPhysicsLayer(*_collider, _isNeutral ? PhysicsLayer::Neutral : PhysicsLayer::Member);
    // Without a ConfigMain a caveman has 1 health, so the first hit kills it.
    _totalHealth = _configMain ? _configMain->CavemenHP : 1.0f;
    _maxHealth = _totalHealth;
    _crowd = Engine::FindObjectOfType<CrowdController>();

    // A member is fully set up here; the rest concerns neutrals, which get a wider collider so
    // that members touch them from farther off, and which may have joined already.
    if (!_isNeutral) return;
    if (_collider && _configMain) _collider->SetRadius(_configMain->NeutralUnitCatchRadius);
    // The range check comes before the lookup, so a NeutralId that is negative or past the saved
    // list counts as not joined and the caveman stays in the scene.
    if (_gameState && NeutralId >= 0 && NeutralId < static_cast<int>(_gameState->NeutralUnitsState.size()) &&
        _gameState->NeutralUnitsState[static_cast<std::size_t>(NeutralId)]) {
        // Joined the tribe in an earlier visit: it lives in the saved crowd now.
        if (TutorSign) Engine::Destroy(*TutorSign);
        Engine::Destroy(object);
    }
}

void CavemanCharacterController::Chop(Engine::Transform& target) {
    LastChopTime = Engine::Time::GameTime();
    Face(GetTransform(), target);
    if (_animator && !CHOPING_ANIMATIONS.empty()) {
        // The upper bound is exclusive, so three animation names give a pick of 0, 1 or 2, each a
        // valid index.
        const int pick = Engine::Random::Range(0, static_cast<int>(CHOPING_ANIMATIONS.size()));
        _animator->SetTrigger(CHOPING_ANIMATIONS[static_cast<std::size_t>(pick)]);
    }
    if (_audioSource && _configSounds) {
        _audioSource->SetClip(_configSounds->Chop);
        _audioSource->PlayDelayed(kChopSoundDelay);
    }
}

void CavemanCharacterController::Shot(Engine::Transform& target) {
    LastShotTime = Engine::Time::GameTime();
    Face(GetTransform(), target);
    if (_animator) _animator->SetTrigger("throw");
    if (_audioSource && _configSounds) _audioSource->PlayOneShot(_configSounds->Shot);
}

void CavemanCharacterController::Hit(Engine::Collider& other) {
    // The tag is taken off before the check for death, so a spear that strikes a dead caveman is
    // spent as well.
    other.GetGameObject().SetTag("Untagged");  // one spear hits once
    if (_isDead) return;
    _totalHealth -= 1;
    // The display gets the health after the loss, so the fatal hit shows 0. With 3 health the
    // first two hits leave 2 and 1 and play Uh, and the third goes on to Die.
    if (HurtDisplay* display = HurtDisplay::Find()) display->Hit(GetGameObject(), _totalHealth, _maxHealth);
    if (_totalHealth > 0) {
        if (_configSounds) Say(_configSounds->Uh);
        return;
    }
    Die();
}

void CavemanCharacterController::Say(const std::shared_ptr<Engine::AudioClip>& clip) {
    Engine::AudioSource* source = _audioSource.Get();
    // The source may sit on an object that has been switched off, so it is asked whether it can
    // play before the clip is handed over.
    if (source && clip && source->IsActiveAndEnabled()) source->PlayOneShot(clip);
}

void CavemanCharacterController::Die() {
    // The flag is set first, so later hits stop in Hit and the death is announced once. Agent and
    // collider are switched off before the signal goes out, so its listeners find a body that no
    // longer walks or takes contacts. The object itself is not destroyed here; the signal carries
    // a reference to it.
    _isDead = true;
    if (_configSounds) Say(_configSounds->Death);
    if (_animator) _animator->SetBool("dead", true);
    if (_agent) _agent->SetEnabled(false);
    if (_collider) _collider->SetEnabled(false);
    Template::SignalCavemanDeath death;
    death.PrefabId = prefabId;
    death.Pos = GetTransform().Position();
    death.Caveman = GetGameObject();
    ToolBox::Signals().Send(death);
}

bool CavemanCharacterController::IsChief() const {
    const CrowdController* crowd = GetGameObject().GetComponentInParent<CrowdController>();
    // A neutral has no crowd above it and so is never the chief.
    return crowd && crowd->Chief() == this;
}

void CavemanCharacterController::HandleSignal(Template::SignalCavemanDeath /*signal*/) {
    // A death anywhere makes each caveman that receives the signal drop its current path, whoever
    // died. The check matters for the dead, whose agent Die has already disabled.
    if (_agent && _agent->IsActiveAndEnabled()) _agent->ResetPath();
}

void CavemanCharacterController::OnTriggerEnter(Engine::Collider& other) {
    Engine::GameObject& touching = other.GetGameObject();
    // The other object's tag decides what a contact means, and each case ends the method: a pickup
    // is only announced by a signal, a moving spear hurts someone, and whatever is left may be a
    // member recruiting this neutral.
    if (IsPickupTag(touching)) {
        ToolBox::Signals().Send(Template::SignalItemGather{Engine::Ref<Engine::GameObject>(touching)});
        return;
    }
    if (touching.CompareTag("BulletEnemy")) {
        const Engine::Rigidbody* body = other.AttachedRigidbody();
        if (!body || body->Velocity() == Engine::Vector3(0)) return;  // a spear lying still
        CavemanCharacterController* victim = this;
        CrowdController* crowd = GetGameObject().GetComponentInParent<CrowdController>();
        // The chief falls last: the newest member takes the chief's hits.
        if (crowd && crowd->Chief() == this && crowd->Members.size() > 1)
            if (CavemanCharacterController* last = crowd->Members.back().Get()) victim = last;
        // The victim's own Hit runs, so its health falls and not the chief's. In a crowd of four a
        // spear that touches the chief costs Members[3] one health; once the chief is alone, he
        // takes the hit himself.
        victim->Hit(other);
        return;
    }
    // A neutral that joined in an earlier visit is removed at the end of its first
    // frame; a member touching it before that must not take it in a second time.
    if (!_isNeutral || GetGameObject().IsDestroyRequested()) return;
    CavemanCharacterController* toucher = touching.GetComponent<CavemanCharacterController>();
    // The neutral's side of the contact does the joining, and only with somebody who already
    // belongs to a crowd, so two neutrals that touch leave each other as they are.
    if (!toucher || toucher->IsNeutral()) return;
    Join(*toucher);
}

void CavemanCharacterController::Join(CavemanCharacterController& toucher) {
    // Each refusal comes before the first change, so a caveman turned away here is still a
    // complete neutral and can join on a later contact, once there is room.
    if (!_gameState) return;
    // With a capacity of 8, a saved crowd of 7 still takes one in and a crowd of 8 refuses.
    if (static_cast<int>(_gameState->Crowd.size()) >= _gameState->GetMaxPeopleCount()) return;  // the tribe is full
    Engine::Transform* parent = toucher.GetTransform().Parent();
    CrowdController* crowd = parent ? parent->GetGameObject().GetComponent<CrowdController>() : nullptr;
    if (!crowd) return;
    if (!crowd->HasRoomForMember()) {
        Engine::Debug::LogWarning(fmt::format("{0}: the formation has no free slot; it stays neutral", GetGameObject().Name()));
        return;
    }
    // Cleared before anything else changes, so a second member touching this caveman finds it no
    // longer neutral and cannot add it twice.
    _isNeutral = false;
    if (TutorSign) Engine::Destroy(*TutorSign);
    // The saved mark is what Awake reads on the next visit to remove this neutral from the scene;
    // without it the same caveman would stand there to be recruited again.
    if (NeutralId >= 0 && NeutralId < static_cast<int>(_gameState->NeutralUnitsState.size()))
        _gameState->NeutralUnitsState[static_cast<std::size_t>(NeutralId)] = true;
    else
        Engine::Debug::LogWarning(fmt::format("{0}: NeutralId {1} has no entry in the saved neutral units",
                                              GetGameObject().Name(), NeutralId));
    // The wide catch radius and the neutral layer are undone before the crowd receives the
    // caveman, so it enters the formation with a member's collider.
    if (_collider) {
        _collider->SetRadius(_colliderRadius);
        SetPhysicsLayer(*_collider, PhysicsLayer::Member);
    }
    crowd->AddMember(*this, true);
}

}  // namespace Ombrask::Controllers
