// The armed unit: arming, poses, hits and death.
#include "crowd/EntitySoldier.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/Instantiate.h"
#include "engine/physics/Rigidbody.h"
#include "framework/Tools.h"

namespace Velkor::Entities {

using Engine::Animator;
using Movement::MoveState;

// Runs an armed figure whose poses are chosen by move reports, attack calls and hits. Init finds
// the parts on the object, arms the unit and opens the gate for those calls. Each pose change
// clears the pending triggers, moves the weapon holder to the pose's anchor and sets one new
// trigger. The anchors come from the weapon's own template, so SetWeapon must have copied them
// before a pose can move the model. Death closes the gate again: later reports, attacks and hits
// return early until another Init.
const int EntitySoldier::IdleTrigger = Animator::StringToHash("Idle");
const int EntitySoldier::StartRunTrigger = Animator::StringToHash("StartRun");
const int EntitySoldier::StopRunTrigger = Animator::StringToHash("StopRun");
const int EntitySoldier::FireSittingTrigger = Animator::StringToHash("FireSitting");
const int EntitySoldier::FireProneTrigger = Animator::StringToHash("FireProne");
const int EntitySoldier::FireStandingTrigger = Animator::StringToHash("FireStanding");
const std::array<int, 4> EntitySoldier::DeathTriggers = {
    Animator::StringToHash("Death"), Animator::StringToHash("Death1"), Animator::StringToHash("Death2"),
    Animator::StringToHash("Death3")};

namespace {

// How long after the fatal hit the body's drift is cleared, in seconds of real time.
constexpr float kDeathSettleSeconds = 0.2f;
// Without a reload running, drift is cleared on every tenth frame.
constexpr int kClearEveryFrames = 10;

// NONE and SITTING leave the switch and share the last return, which also catches a value outside
// the enum. The result refers into `positions`, so it must not be kept longer than that component
// lives.
const Engine::Ref<Engine::GameObject>& FireAnchor(const Data::DataWeaponPositions& positions, FireType type) {
    switch (type) {
        case FireType::PRONE: return positions.ShootingProne;
        case FireType::STANDING: return positions.ShootingStanding;
        case FireType::NONE:
        case FireType::SITTING: break;
    }
    return positions.Shooting;
}

// Keep the cases in step with FireAnchor: a pose added to only one of them would play its
// animation with the weapon at another pose's anchor.
int FireTrigger(FireType type) {
    switch (type) {
        case FireType::PRONE: return EntitySoldier::FireProneTrigger;
        case FireType::STANDING: return EntitySoldier::FireStandingTrigger;
        case FireType::NONE:
        case FireType::SITTING: break;
    }
    return EntitySoldier::FireSittingTrigger;
}

Engine::GameObject* Child(Engine::GameObject& parent, const char* name) {
    Engine::Transform* found = parent.GetTransform().Find(name);
    return found ? &found->GetGameObject() : nullptr;
}

}  // namespace

// The body is looked up here and not in Init, so ClearRigidbody depends on this having run, also
// for units whose owner calls Init later.
void EntitySoldier::Awake() {
    Engine::Rigidbody* body = GetGameObject().GetComponent<Engine::Rigidbody>();
    rigidbody = body;
    foundRigidbody = body != nullptr;
    if (InitOnAwake) Init();
}

void EntitySoldier::Init() {
    Engine::GameObject& self = GetGameObject();
    logger.SetTag(self.Name());
    followController = self.GetComponent<Movement::FollowController>();

    movementController = self.GetComponent<Movement::AbsoluteMovementController>();
    if (Movement::AbsoluteMovementController* mover = movementController.Get()) {
        // BulletAttack disables the mover at death, so a second Init has to switch it on again.
        mover->SetEnabled(true);
        // The mover may outlive this component; a stale unit hears nothing.
        mover->OnMoveStateChanged = [unit = Engine::Ref<EntitySoldier>(*this)](MoveState previous, MoveState current) {
            if (EntitySoldier* soldier = unit.Get()) soldier->OnMoveStateChanged(previous, current);
        };
    } else {
        Engine::Debug::LogError("EntitySoldier '" + self.Name() +
                                "' has no AbsoluteMovementController; add one to the object so that it can walk");
    }

    animator = self.GetComponent<Animator>();
    weapon = Child(self, "Weapon");
    weaponPositionsParent = Child(self, "WeaponPositions");

    // Needs the animator and both holders found above: without them it would log an error, place
    // no model and lose the Idle trigger.
    SetWeapon(DefaultWeapon);
    GenerateMaterial();

    Death = false;
    // Move reports and AttackState are ignored until this is set, so on a first Init a report sent
    // during the setup cannot disturb the idle pose.
    init = true;
    immunity = true;
}

void EntitySoldier::DestroyFirstChild(Engine::GameObject& holder) {
    // Destruction waits for the end of the frame: a second change of weapon in the
    // same frame must take the newer model, not the one already leaving.
    Engine::Transform& transform = holder.GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i) {
        Engine::GameObject& child = transform.GetChild(i).GetGameObject();
        // A model marked earlier still counts as a child until the frame ends. With the old one
        // marked at index 0 and a newer one at index 1, the loop passes 0 and destroys 1.
        if (child.IsDestroyRequested()) continue;
        Engine::Destroy(child);
        return;
    }
}

void EntitySoldier::SetWeapon(std::shared_ptr<ItemWeapon> itemWeapon) {
    const std::string& unit = GetGameObject().Name();
    if (!itemWeapon) {
        Engine::Debug::LogError("EntitySoldier '" + unit +
                                "' was given no weapon; set its DefaultWeapon to an ItemWeapon asset");
        return;
    }
    Engine::GameObject* holder = weapon.Get();
    Engine::GameObject* anchorsHolder = weaponPositionsParent.Get();
    if (!holder || !anchorsHolder)
        Engine::Debug::LogError("EntitySoldier '" + unit +
                                "' cannot hold a weapon: it needs the empty children \"Weapon\" and \"WeaponPositions\"");

    // The previous model and its anchors; each holder on its own, so that the
    // anchors of a weapon that came without a model do not stay behind.
    if (holder) DestroyFirstChild(*holder);
    if (anchorsHolder) DestroyFirstChild(*anchorsHolder);

    CurrentWeapon = itemWeapon;
    // Emptied before the new template is looked at, so a weapon without anchors leaves the holder
    // where it is instead of following those of the previous weapon.
    weaponPositions.Reset();
    const std::string weaponName = itemWeapon->Name.empty() ? itemWeapon->AssetPath() : itemWeapon->Name;

    if (const Data::DataWeaponPositions* anchors = itemWeapon->WeaponPositions.Get()) {
        if (anchorsHolder) {
            Data::DataWeaponPositions& copy = Engine::Instantiate(*anchors, &anchorsHolder->GetTransform());
            // With no offset of its own, the copy sits exactly on its holder and moves with the
            // unit, which keeps every anchor in place relative to the body.
            copy.GetTransform().SetLocalPosition(Engine::Vector3(0));
            copy.GetTransform().SetLocalRotation(Engine::Math::Identity());
            weaponPositions = copy;
        }
    } else {
        Engine::Debug::LogError("Weapon '" + weaponName + "' of EntitySoldier '" + unit +
                                "' has no WeaponPositions; give its ItemWeapon a DataWeaponPositions template");
    }

    if (const Engine::GameObject* model = itemWeapon->PrefabGO.Get()) {
        if (holder) {
            Engine::GameObject& copy = Engine::Instantiate(*model, &holder->GetTransform());
            copy.GetTransform().SetLocalPosition(Engine::Vector3(0));
            copy.GetTransform().SetLocalRotation(Engine::Math::Identity());
        }
    } else {
        Engine::Debug::LogError("Weapon '" + weaponName + "' of EntitySoldier '" + unit +
                                "' has no PrefabGO; give its ItemWeapon a model template");
    }

    if (itemWeapon->AnimatorController) {
        if (Animator* playing = animator.Get()) playing->SetRuntimeAnimatorController(itemWeapon->AnimatorController);
    } else {
        // Dropping the state machine would freeze the unit; it keeps the one it has.
        Engine::Debug::LogError("Weapon '" + weaponName + "' of EntitySoldier '" + unit +
                                "' has no AnimatorController; give its ItemWeapon the holder's state machine");
    }

    // Comes after the swap, so that the Idle trigger goes to the state machine that plays from now
    // on.
    ResetAnimationTriggers();
    SetAnimation(IdleTrigger);
    if (const Data::DataWeaponPositions* anchors = weaponPositions.Get()) PlaceWeapon(anchors->Idle);
}

std::shared_ptr<Engine::Material> EntitySoldier::Material() const {
    const Engine::MeshRenderer* body = MeshRenderer.Get();
    return body ? body->MaterialPointer() : nullptr;
}

// The given material is worn only until GenerateMaterial replaces it with a copy, so the keyword
// and the new name never reach the caller's object.
void EntitySoldier::SetMaterial(std::shared_ptr<Engine::Material> material) {
    if (Engine::MeshRenderer* body = MeshRenderer.Get()) body->SetSharedMaterial(std::move(material));
    GenerateMaterial();
}

// Needs a renderer that already has a material, since that is what gets copied. The keyword is set
// on the copy before the body wears it, so others sharing the source keep their look. Calling it
// again copies the copy.
void EntitySoldier::GenerateMaterial() {
    Engine::MeshRenderer* body = MeshRenderer.Get();
    if (!body) return;
    auto generated = std::make_shared<Engine::Material>(*body->MaterialPointer());
    generated->EnableKeyword(Engine::Material::kEmissionKeyword);
    generated->Name = "Generated Material";
    body->SetSharedMaterial(std::move(generated));
}

void EntitySoldier::BulletAttack(float attack, int /*soldierId*/) {
    if (Death || immunity) return;
    // With 10 health, hits of 4 leave 6, then 2, then 0 instead of -2, and the third one kills. A
    // unit left at the default 0 dies from the first hit that counts.
    CurrentHealth = std::max(CurrentHealth - attack, 0.0f);
    if (CurrentHealth > 0) return;

    // Set before the mover is disabled: if that makes the mover report a stop, OnMoveStateChanged
    // drops it and the death pose is not replaced by idle or firing.
    Death = true;
    if (Movement::AbsoluteMovementController* mover = movementController.Get()) mover->SetEnabled(false);
    ResetAnimationTriggers();
    if (const Data::DataWeaponPositions* anchors = weaponPositions.Get()) PlaceWeapon(anchors->Death);
    SetAnimation(DeathTriggers[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(DeathTriggers.size())))]);
    Common::Tools::StartTimer(*this, kDeathSettleSeconds, [this] { ClearRigidbody(); });
}

// The previous state plays no part, so a repeated report starts its pose anew. A state other than
// STOP or MOVE clears the triggers and fireType but sets no pose.
void EntitySoldier::OnMoveStateChanged(MoveState /*prevState*/, MoveState moveState) {
    if (!init || Death) return;
    ResetAnimationTriggers();
    // A pose chosen by the owner lasts only until the next report. To fire prone after a stop, set
    // fireType once the report has come and then call AttackState; otherwise the stop itself fires
    // sitting.
    fireType = FireType::NONE;
    if (moveState == MoveState::STOP) {
        if (!nearEnemies.empty()) {
            AttackState();
            return;
        }
        if (const Data::DataWeaponPositions* anchors = weaponPositions.Get()) PlaceWeapon(anchors->Idle);
        SetAnimation(IdleTrigger);
    } else if (moveState == MoveState::MOVE) {
        if (const Data::DataWeaponPositions* anchors = weaponPositions.Get()) PlaceWeapon(anchors->Moving);
        SetAnimation(StartRunTrigger);
    }
}

void EntitySoldier::AttackState() {
    if (!init || Death) return;
    ResetAnimationTriggers();
    // Written back to the field, so fireType names the pose really in use and a repeated call
    // keeps it.
    if (fireType == FireType::NONE) fireType = FireType::SITTING;
    if (const Data::DataWeaponPositions* anchors = weaponPositions.Get()) PlaceWeapon(FireAnchor(*anchors, fireType));
    SetAnimation(FireTrigger(fireType));
}

void EntitySoldier::SetAnimation(int animationId) {
    if (Animator* playing = animator.Get()) playing->SetTrigger(animationId);
}

// A trigger stays set until a transition uses it, so one left from an earlier pose could fire
// later and override the new one. A new trigger has to be added to this list too.
void EntitySoldier::ResetAnimationTriggers() {
    Animator* playing = animator.Get();
    if (!playing) return;
    for (int trigger : {IdleTrigger, StartRunTrigger, StopRunTrigger, FireSittingTrigger, FireProneTrigger,
                        FireStandingTrigger})
        playing->ResetTrigger(trigger);
    for (int trigger : DeathTriggers) playing->ResetTrigger(trigger);
}

// The flag covers units that had no body at Awake, the Ref a body destroyed since.
void EntitySoldier::ClearRigidbody() {
    if (!foundRigidbody) return;
    if (Engine::Rigidbody* body = rigidbody.Get()) {
        body->SetVelocity(Engine::Vector3(0));
        body->SetAngularVelocity(Engine::Vector3(0));
    }
}

// With either side missing the holder keeps its last place, so a template may leave out an anchor.
void EntitySoldier::PlaceWeapon(const Engine::Ref<Engine::GameObject>& anchor) {
    Engine::GameObject* holder = weapon.Get();
    const Engine::GameObject* at = anchor.Get();
    if (holder && at) Common::Tools::SetSame(holder->GetTransform(), at->GetTransform(), false);
}

void EntitySoldier::Update() {
    if (!init) return;
    // With the default reload time of 0 the test 0 < 0 fails at once, and drift is cleared on
    // frames 10, 20, 30. With 2 seconds set, the first 2 seconds of game time only count up.
    if (currentReloadTime < reloadTime)
        currentReloadTime += Engine::Time::DeltaTime();
    else if (Engine::Time::FrameCount() % kClearEveryFrames == 0)
        ClearRigidbody();
}

}  // namespace Velkor::Entities
