// EntitySoldier: an armed walking figure. It carries a weapon model at the anchor
// of its current pose (idle, running, one of three firing poses, death), switches
// its animation with the poses its AbsoluteMovementController reports, takes hits
// as an IVictim and dies with one of four death animations.
//
// The object needs, besides this component: an AbsoluteMovementController (driven
// by a joystick or a follow controller), an Animator, and two empty children,
// "Weapon" (holds the model) and "WeaponPositions" (holds the anchors). A rigid
// body is optional; its drift is cleared now and then.
//
//     soldier.Init();                        // or InitOnAwake in the file
//     soldier.immunity = false;              // a fresh unit ignores hits
//     soldier.nearEnemies.push_back(enemy);  // the next stop becomes firing
//     soldier.BulletAttack(4, attackerId);
//
// Nothing in the game drives a soldier: its owner fills nearEnemies, picks the
// fireType, clears immunity and calls BulletAttack.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "crowd/AbsoluteMovementController.h"
#include "state/DataWeaponPositions.h"
#include "crowd/FireType.h"
#include "crowd/FollowController.h"
#include "crowd/IVictim.h"
#include "crowd/MoveState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "framework/SignalReceiver.h"
#include "framework/VelkorLogger.h"
#include "state/ItemWeapon.h"

#include "engine/render/MeshRenderer.h"

namespace Engine {
class Animator;
class Rigidbody;
}  // namespace Engine

namespace Velkor::Entities {

class EntitySoldier : public Controllers::SignalReceiver, public IVictim {
public:
    using ItemWeapon = Data::Items::ItemWeapon;

    /// Init() at creation; otherwise the owner calls it.
    bool InitOnAwake = false;
    /// Health points left; never below 0.
    float CurrentHealth = 0;
    bool Death = false;
    /// The weapon carried (set by SetWeapon).
    std::shared_ptr<ItemWeapon> CurrentWeapon;
    /// The weapon Init() arms the unit with.
    std::shared_ptr<ItemWeapon> DefaultWeapon;
    /// The body part whose material the unit owns (see GenerateMaterial).
    Engine::Ref<Engine::MeshRenderer> MeshRenderer;
    /// Enemies in reach; while it holds any, a stop turns into firing.
    std::vector<Engine::Ref<Engine::GameObject>> nearEnemies;
    /// While set, hits are ignored. Init() sets it; the owner clears it.
    bool immunity = false;
    /// The pose AttackState() fires from; a move report puts it back to NONE.
    FireType fireType = FireType::NONE;

    /// Animation trigger ids, shared by every soldier.
    static const int IdleTrigger, StartRunTrigger, StopRunTrigger;
    static const int FireSittingTrigger, FireProneTrigger, FireStandingTrigger;
    static const std::array<int, 4> DeathTriggers;  // "Death", "Death1", "Death2", "Death3"

    /// Sets the unit up: finds its mover (enabled, reporting to this unit), animator
    /// and weapon holders, arms it with DefaultWeapon and gives the body its own
    /// material. Afterwards it is alive, idle and immune.
    void Init();
    /// Replaces the carried model and its anchors by `itemWeapon`'s, swaps the
    /// animation state machine for the weapon's and stands idle. A weapon that lacks
    /// a part, or a unit without its holders, is armed with what there is and an
    /// error line says what to add; null changes nothing (error line).
    void SetWeapon(std::shared_ptr<ItemWeapon> itemWeapon);

    /// The follow controller steering the unit (its own one after Init; may be null).
    Movement::FollowController* FollowController() const { return followController.Get(); }
    void SetFollowController(Movement::FollowController* controller) { followController = controller; }
    /// The unit's mover (found by Init; null before).
    Movement::AbsoluteMovementController* MovementController() const { return movementController.Get(); }

    /// The body's material (null without a MeshRenderer).
    std::shared_ptr<Engine::Material> Material() const;
    /// Dresses the body in `material`, then gives it its own copy (GenerateMaterial).
    void SetMaterial(std::shared_ptr<Engine::Material> material);
    /// Gives the body a copy of its material of its own, named "Generated Material",
    /// with the "_EMISSION" keyword on, so that this unit can glow alone.
    void GenerateMaterial();

    /// A hit of `attack` health points; ignored while dead or immune. At 0 the unit
    /// dies: its mover stops for good and a random death animation plays.
    void BulletAttack(float attack, int soldierId) override;
    bool IsDeath() const override { return Death; }

    /// The mover's report: running at MOVE; idle, or firing when enemies are near,
    /// at STOP. Ignored before Init and after death.
    void OnMoveStateChanged(Movement::MoveState prevState, Movement::MoveState moveState);
    /// Takes the firing pose of fireType (NONE fires sitting). Ignored before Init
    /// and after death.
    void AttackState();
    void SetAnimation(int animationId);
    /// Clears every trigger of the soldier's state machines.
    void ResetAnimationTriggers();
    /// Stops the rigid body's drift (velocity and spin to zero), if there is one.
    void ClearRigidbody();

    /// Seconds of game time a reload lasts; while one runs, drift is not cleared.
    float ReloadTime() const { return reloadTime; }
    void SetReloadTime(float seconds) { reloadTime = seconds; }

    void Awake() override;
    void Update() override;

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("InitOnAwake", &EntitySoldier::InitOnAwake)
            .Field("CurrentHealth", &EntitySoldier::CurrentHealth)
            .Field("Death", &EntitySoldier::Death)
            .Field("CurrentWeapon", &EntitySoldier::CurrentWeapon)
            .Field("DefaultWeapon", &EntitySoldier::DefaultWeapon)
            .Field("MeshRenderer", &EntitySoldier::MeshRenderer)
            .Field("nearEnemies", &EntitySoldier::nearEnemies)
            .Field("immunity", &EntitySoldier::immunity)
            .Field("fireType", &EntitySoldier::fireType);
    }

private:
    /// Puts the weapon holder at `anchor`'s world position and rotation.
    void PlaceWeapon(const Engine::Ref<Engine::GameObject>& anchor);
    /// Destroys the holder's first child that is not already on its way out.
    static void DestroyFirstChild(Engine::GameObject& holder);

    Engine::Ref<Movement::FollowController> followController;
    Engine::Ref<Movement::AbsoluteMovementController> movementController;
    Engine::Ref<Engine::GameObject> weapon;
    Engine::Ref<Engine::GameObject> weaponPositionsParent;
    Engine::Ref<Data::DataWeaponPositions> weaponPositions;
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Engine::Rigidbody> rigidbody;
    bool foundRigidbody = false;
    float currentReloadTime = 0;
    float reloadTime = 0;
    bool init = false;
    Common::VelkorLogger logger{"EntitySoldier", true};
};

}  // namespace Velkor::Entities
