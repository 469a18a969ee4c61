// Animal behaviour: wandering, fleeing, fighting back and dying.
#include "world/AnimalController.h"

#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "crowd/HurtDisplay.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/PhysicsLayers.h"
#include "framework/ToolBox.h"
#include "framework/Tools.h"
#include "state/ConfigSounds.h"
#include "state/DataGameState.h"
#include "world/Bullet.h"
#include "world/CollectablePool.h"
#include "world/SpearPool.h"

namespace Ombrask::Controllers {

using Ombrask::Pool::CollectablePool;
using Velkor::Common::ToolBox;
using Velkor::Common::Tools;

namespace {
// Update runs one behaviour per frame, chosen by _state. Each behaviour first refills
// _enemiesInFieldOfView through LookForEnemies and then decides from that list whether to wander,
// run, throw or call SetState. Damage takes a separate path: OnTriggerEnter lowers _health and
// ends in Die, after which _dead stops both Update and further hits. Awake looks up the pools that
// Die and ThrowAt use, while Start fetches the agent, the crowd and the starting health that the
// behaviours depend on.
constexpr float kArrived = 0.5f;
// A distance covered in one frame, not a speed: at 3 units per second and 60 frames per second a
// step is 0.05, which counts as running.
constexpr float kRunningStep = 0.01f;
constexpr float kStillSpeed = 0.1f;
}  // namespace

void AnimalController::Awake() {
    _meatPool = CollectablePool::FindLast(CollectablePool::ResType::MEAT);
    _skinsPool = CollectablePool::FindLast(CollectablePool::ResType::SKINS);
    _spearPool = Engine::FindObjectOfType<Ombrask::Pool::SpearPool>();
    if (auto* collider = GetGameObject().GetComponent<Engine::Collider>())
        Velkor::Common::SetPhysicsLayer(*collider, Velkor::Common::PhysicsLayer::Animal);
}

void AnimalController::Start() {
    _crowd = Engine::FindObjectOfType<CrowdController>();
    _agent = GetGameObject().GetComponent<Engine::NavMeshAgent>();
    _animator = GetGameObject().GetComponentInChildren<Engine::Animator>();
    if (_animator) _animator->SetFloat("Offset", Engine::Random::Range(0.0f, 1.0f));
    _pos = _startPos = GetTransform().Position();
    _configSounds = ToolBox::Get<Template::Configs::ConfigSounds>();
    _audio = GetGameObject().GetComponent<Engine::AudioSource>();
    _health = TotalHealth;
    // Must follow the agent lookup, because SetState writes the walking speed through _agent.
    SetState(AnimalState::IDLE);
    _idleMoveTarget = Tools::GetRandomPointInArea(_startPos, IdleMoveRadius);
}

void AnimalController::SetState(AnimalState state) {
    _state = state;
    if (Engine::NavMeshAgent* agent = _agent.Get()) agent->Speed = state == AnimalState::IDLE ? WalkSpeed : RunSpeed;
    if (state != AnimalState::IDLE) return;
    // Home moves to wherever the animal now stands, so after an escape it wanders around the place
    // it fled to and does not walk back.
    _startPos = GetTransform().Position();
    _idleMoveTarget = Tools::GetRandomPointInArea(_startPos, IdleMoveRadius);
}

// Rebuilds the list in the order of the crowd's Members, so the front entry is the earliest living
// member in range, not the nearest one. The list is cleared before the crowd is checked, so a
// missing crowd means no enemies instead of old ones.
void AnimalController::LookForEnemies() {
    _enemiesInFieldOfView.clear();
    CrowdController* crowd = _crowd.Get();
    if (!crowd) return;
    const Engine::Vector3 at = GetTransform().Position();
    for (const auto& ref : crowd->Members) {
        CavemanCharacterController* member = ref.Get();
        if (!member || member->IsDead()) continue;
        if (Engine::Math::Distance(member->GetTransform().Position(), at) <= LookForEnemiesRadius)
            _enemiesInFieldOfView.emplace_back(member->GetGameObject());
    }
}

void AnimalController::Update() {
    if (_dead) return;
    switch (_state) {
        case AnimalState::IDLE: IdleBehaviour(); break;
        case AnimalState::ESCAPE: EscapeBehaviour(); break;
        case AnimalState::AGRESSION: AgressionBehaviour(); break;
    }
    // _pos is refreshed only after the behaviour has run, so inside a behaviour it still holds the
    // position of the previous frame. The difference between the two is this frame's step.
    const Engine::Vector3 now = GetTransform().Position();
    if (_animator) _animator->SetBool("isRunning", Engine::Math::Distance(_pos, now) > kRunningStep);
    _pos = now;
}

// The enemy check comes before the pause check, so a resting animal still reacts at once.
void AnimalController::IdleBehaviour() {
    LookForEnemies();
    Engine::NavMeshAgent* agent = _agent.Get();
    if (!_enemiesInFieldOfView.empty()) {
        SetState(IsAgressive ? AnimalState::AGRESSION : AnimalState::ESCAPE);
        // Replaces the wander target with the animal's own position. AgressionBehaviour sets no
        // destination, so without this an aggressive animal would keep walking to its old target.
        if (agent) agent->SetDestination(GetTransform().Position());
        return;
    }
    const float now = Engine::Time::GameTime();
    if (_idleRunNextTime > now) return;  // pausing
    if (Engine::Math::Distance(_pos, _idleMoveTarget) < kArrived) {
        // With the default pauses of 1 to 3 s, arriving at time 10 resumes movement between 11 and
        // 13. The next target is drawn now but reaches the agent only once the pause is over.
        _idleRunNextTime = now + Engine::Random::Range(IdleMinPauseS, IdleMaxPauseS);
        _idleMoveTarget = Tools::GetRandomPointInArea(_startPos, IdleMoveRadius);
        return;
    }
    // Setting the same destination again costs nothing in the agent.
    if (agent && agent->Destination() != _idleMoveTarget) agent->SetDestination(_idleMoveTarget);
}

// Runs while enemies are in range, then lets the agent finish its last leg and returns to IDLE
// once it is nearly still. If the state is entered with nobody near, _isRunningAway is still false
// and the animal goes back to IDLE on its first update.
void AnimalController::EscapeBehaviour() {
    LookForEnemies();
    Engine::NavMeshAgent* agent = _agent.Get();
    if (!_enemiesInFieldOfView.empty()) {
        _isRunningAway = true;
        const Engine::Vector3 p = GetTransform().Position();
        const Engine::Vector3 e = _enemiesInFieldOfView.front()->GetTransform().Position();
        // Mirrors the enemy's position through the animal: with the animal at x = 2 and the enemy
        // at x = 0, the destination is x = 4. It is recomputed each frame while an enemy is in
        // range.
        if (agent) agent->SetDestination(p + (p - e));
    } else if (_isRunningAway && (!agent || glm::length(agent->Velocity()) < kStillSpeed)) {
        _isRunningAway = false;
        if (agent) agent->ResetPath();
    }
    if (!_isRunningAway) SetState(AnimalState::IDLE);
}

void AnimalController::AgressionBehaviour() {
    LookForEnemies();
    // LastShotTime starts at 0, so with the default interval of 2 s no throw happens before game
    // time 2.
    if (Engine::Time::GameTime() < LastShotTime + ShotIntervalSeconds || _enemiesInFieldOfView.empty()) return;
    Engine::GameObject* target = _enemiesInFieldOfView.front().Get();
    auto* first = target ? target->GetComponent<CavemanCharacterController>() : nullptr;
    if (first && first->IsChief()) {
        // The chief falls last: another member in range, else the newest member.
        if (_enemiesInFieldOfView.size() >= 2) {
            target = _enemiesInFieldOfView[1].Get();
        } else if (CrowdController* crowd = _crowd.Get(); crowd && !crowd->Members.empty()) {
            // The newest member may stand outside the look radius and is still targeted. If the
            // chief is the only member left, back() is the chief himself and he becomes the
            // target.
            if (CavemanCharacterController* last = crowd->Members.back().Get()) target = &last->GetGameObject();
        }
    }
    if (target) ThrowAt(*target);
}

void AnimalController::ThrowAt(Engine::GameObject& target) {
    LastShotTime = Engine::Time::GameTime();
    Engine::Vector3 direction = target.GetTransform().Position() - GetTransform().Position();
    // Dropping the height keeps the animal upright when it turns. The spear below still gets both
    // full positions.
    direction.y = 0;
    // A target straight above or below leaves no horizontal direction to look along, so the
    // current rotation is kept.
    if (glm::length(direction) > 1e-5f) GetTransform().SetRotation(Engine::Math::LookRotation(direction));
    if (_animator) _animator->SetTrigger("throw");
    if (_audio && _configSounds) _audio->PlayOneShot(_configSounds->Shot);
    if (Ombrask::Pool::SpearPool* pool = _spearPool.Get())
        pool->Shot(GetTransform().Position(), target.GetTransform().Position(), true);
}

void AnimalController::OnTriggerEnter(Engine::Collider& other) {
    // The _dead check keeps a second spear from running Die again and paying out the resources
    // twice.
    if (_dead || !other.GetGameObject().CompareTag("Bullet")) return;
    const Engine::Rigidbody* body = other.AttachedRigidbody();
    if (!body || body->Velocity() == Engine::Vector3(0)) return;  // a spear lying still
    const Bullet* bullet = other.GetGameObject().GetComponent<Bullet>();
    // An object tagged "Bullet" without a Bullet component takes no health but still triggers the
    // hit display and animation.
    _health -= bullet ? bullet->Damage : 0.0f;
    if (HurtDisplay* display = HurtDisplay::Find()) display->Hit(GetGameObject(), _health, TotalHealth);
    if (_animator) _animator->SetTrigger("hit");
    if (_health <= 0)
        Die();
    else if (_configSounds)
        Cry(_configSounds->Cry);
}

void AnimalController::Cry(const std::shared_ptr<Engine::AudioClip>& clip) {
    Engine::AudioSource* source = _audio.Get();
    if (source && clip && source->IsActiveAndEnabled()) source->PlayOneShot(clip);
}

void AnimalController::Die() {
    _dead = true;
    if (_configSounds) Cry(_configSounds->Howl);
    const Engine::Vector3 p = GetTransform().Position();
    // Heading for its own position ends any walk or flight in progress, since Update no longer
    // steers a dead animal.
    if (Engine::NavMeshAgent* agent = _agent.Get()) agent->SetDestination(p);
    if (_animator) _animator->SetBool("dead", true);
    // Meat starts one unit to the -x side and skins to the +x side, both aimed above the middle,
    // so the two kinds cross over the body.
    if (CollectablePool* meat = _meatPool.Get())
        for (int i = 0; i < ResMeat; ++i) meat->Play(p + Engine::Vector3(-1, 0, 0), p + Engine::Vector3(0, 1, 0));
    if (CollectablePool* skins = _skinsPool.Get())
        for (int i = 0; i < ResSkins; ++i) skins->Play(p + Engine::Vector3(1, 0, 0), p + Engine::Vector3(0, 1, 0));
    // ResFood is credited at once, separately from the meat pickups, which count only when they
    // are gathered.
    if (auto* state = ToolBox::Get<Template::Data::DataGameState>()) state->FoodTransaction(ResFood);
}

}  // namespace Ombrask::Controllers
