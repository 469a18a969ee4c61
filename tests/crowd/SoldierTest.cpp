// The armed soldier on scripted headless frames: a unit built part by part and
// armed with the shipped spear and club, then the soldier scene. Immunity, damage
// and death, the reactions to its mover's reports, the firing poses, the weapon's
// model, anchors and state machine, and its drift being cleared.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "crowd/AbsoluteMovementController.h"
#include "crowd/CustomJoystick.h"
#include "state/DataWeaponPositions.h"
#include "crowd/EntitySoldier.h"
#include "crowd/FireType.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneFiles.h"
#include "engine/physics/Rigidbody.h"
#include "app/GameTypes.h"
#include "state/ItemWeapon.h"


namespace {

using Engine::Animator;
using Engine::GameObject;
using Engine::Transform;
using Engine::Vector3;
using Velkor::Data::DataWeaponPositions;
using Velkor::Data::Items::ItemWeapon;
using Velkor::Entities::EntitySoldier;
using Velkor::Entities::FireType;
using Velkor::Movement::AbsoluteMovementController;
using Velkor::Movement::CustomJoystick;
using Velkor::Movement::MoveState;

// The names SetTriggers() polls. A trigger missing here would never show in the set comparisons
// below, so a new trigger of the state machines has to be added too.
const std::vector<std::string> kTriggers = {"Idle",         "StartRun", "StopRun", "FireSitting", "FireProne",
                                            "FireStanding", "Death",    "Death1",  "Death2",      "Death3"};

void RegisterTypes() { Velkor::Common::RegisterGameTypes(); }

// Lines come grouped by level, warnings first, then errors, then exceptions, so front() is not
// always the earliest complaint. The tests stream front() into the expectation that the list is
// empty; that part is evaluated only on failure, when there is a line to show.
std::vector<std::string> Complaints(const Engine::LogCapture& log) {
    std::vector<std::string> lines;
    for (auto level : {Engine::LogLevel::Warning, Engine::LogLevel::Error, Engine::LogLevel::Exception})
        for (const std::string& line : log.Lines(level))
            lines.push_back(line);
    return lines;
}

// Fixture for units built in code. The soldier, body, joystick, mover and animator pointers follow
// the unit made last; a test that needs an earlier one must keep its own pointer.
class SoldierTest : public ::testing::Test {
protected:
    // The members are already constructed when this body runs, so the log capture also catches
    // complaints made while the two weapons load.
    SoldierTest() {
        Engine::Debug::SetEchoToStderr(false);
        RegisterTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        Engine::AssetDatabase::Instance().Clear();
        spear = Engine::AssetDatabase::Instance().Load<ItemWeapon>("items/Spear.json");
        club = Engine::AssetDatabase::Instance().Load<ItemWeapon>("items/Club.json");
    }
    ~SoldierTest() override {
        // Time scale and log echo are global and outlive the fixture. Without this reset, a test
        // that freezes time would leave the next one frozen.
        Engine::Time::SetTimeScale(1);
        Engine::Debug::SetEchoToStderr(true);
    }

    // A unit with the parts a designer gives it: the two holders, a free rigid body,
    // a joystick-driven mover and an animator; armed with the spear by Init().
    EntitySoldier& MakeSoldier(const char* name = "Soldier", bool withHolders = true) {
        GameObject& object = GameObject::Create(name);
        object.SetActive(false);  // built whole, then woken
        if (withHolders) {
            // Holder() finds the two holders by these exact names, and a unit without them reports
            // that it cannot hold a weapon.
            GameObject::Create("Weapon", object.GetTransform());
            GameObject::Create("WeaponPositions", object.GetTransform());
        }
        body = &object.AddComponent<Engine::Rigidbody>();
        body->UseGravity = false;
        joystick = &object.AddComponent<CustomJoystick>();
        joystick->Sensitivity = 0.01f;
        mover = &object.AddComponent<AbsoluteMovementController>();
        mover->Joystick = joystick;
        mover->MaxSpeed = 3;
        mover->RotationSpeed = 1000;
        animator = &object.AddComponent<Animator>();
        soldier = &object.AddComponent<EntitySoldier>();
        soldier->DefaultWeapon = spear;
        // The hit tests count from this health: a hit of 4 leaves 6.
        soldier->CurrentHealth = 10;
        // Waking does not arm the unit here, because InitOnAwake is not set; the test calls Init()
        // itself and may change parts before that.
        object.SetActive(true);
        return *soldier;
    }
    // Init() turns immunity on, so it has to be switched off afterwards; the other way round the
    // hits would be ignored.
    EntitySoldier& MakeVulnerableSoldier() {
        MakeSoldier().Init();
        soldier->immunity = false;
        return *soldier;
    }

    // Dereferences what Find() returns, so it is only for units that were made with holders.
    Transform& Holder(const char* name) const { return *soldier->GetTransform().Find(name); }
    // The newest child of a holder (an old one leaves at the end of the frame).
    static Transform& Newest(Transform& holder) { return holder.GetChild(holder.ChildCount() - 1); }
    // Looks in the newest anchor set, because right after a weapon change the old set is still the
    // first child and would give the previous weapon's anchor.
    Transform& Anchor(const char* pose) const { return *Newest(Holder("WeaponPositions")).Find(pose); }

    // Compares world position and rotation of the Weapon holder itself: the holder is what moves
    // to the anchor, while the model inside it sits at local zero.
    void ExpectWeaponAt(const char* pose) const {
        const Transform& weapon = Holder("Weapon");
        const Transform& anchor = Anchor(pose);
        EXPECT_LT(glm::length(weapon.Position() - anchor.Position()), 1e-4f) << "weapon not at the " << pose << " anchor";
        EXPECT_LT(Engine::Math::Angle(weapon.Rotation(), anchor.Rotation()), 0.05f) << "weapon not turned as " << pose;
    }
    // The triggers set at this moment, by name.
    std::set<std::string> SetTriggers() const {
        // Reads triggers that no frame has consumed yet, so the tests call it straight after the
        // action and before running frames.
        std::set<std::string> set;
        for (const std::string& trigger : kTriggers)
            if (animator->GetBool(trigger)) set.insert(trigger);
        return set;
    }
    // Hits for exactly the health that is left, the smallest hit that kills. A failed ASSERT here
    // returns from this helper only; the calling test is marked failed but runs on.
    void Kill() {
        soldier->immunity = false;
        soldier->BulletAttack(soldier->CurrentHealth, 7);
        ASSERT_TRUE(soldier->IsDeath());
    }

    // Declared before the runtime and therefore destroyed after it, so the capture is still there
    // while the runtime is torn down.
    Engine::LogCapture log;
    Engine::Runtime runtime;
    // Has to follow runtime, since members are initialised in order of declaration and this one
    // calls it.
    Engine::Scene& scene = runtime.CreateScene("Soldiers");
    std::shared_ptr<ItemWeapon> spear, club;
    EntitySoldier* soldier = nullptr;
    Engine::Rigidbody* body = nullptr;
    CustomJoystick* joystick = nullptr;
    AbsoluteMovementController* mover = nullptr;
    Animator* animator = nullptr;
};

TEST_F(SoldierTest, InitArmsTheUnitIdleAndImmune) {
    ASSERT_TRUE(spear && club);
    MakeSoldier();
    // Switched off first, so that finding it enabled below shows that Init() did it.
    mover->SetEnabled(false);
    soldier->Init();

    EXPECT_TRUE(mover->Enabled());
    EXPECT_TRUE(soldier->immunity);
    EXPECT_FALSE(soldier->IsDeath());
    EXPECT_EQ(soldier->MovementController(), mover);
    EXPECT_EQ(soldier->CurrentWeapon, spear);
    EXPECT_EQ(animator->RuntimeAnimatorController(), spear->AnimatorController);
    EXPECT_EQ(SetTriggers(), std::set<std::string>{"Idle"});
    ASSERT_EQ(Holder("Weapon").ChildCount(), 1);
    ASSERT_EQ(Holder("WeaponPositions").ChildCount(), 1);
    EXPECT_EQ(Holder("Weapon").GetChild(0).LocalPosition(), Vector3(0));
    EXPECT_NE(Holder("WeaponPositions").GetChild(0).GetGameObject().GetComponent<DataWeaponPositions>(), nullptr);
    ExpectWeaponAt("Idle");

    // The unit is immune after Init(), so this hit must leave the health at 10.
    soldier->BulletAttack(4, 1);
    EXPECT_EQ(soldier->CurrentHealth, 10);
    runtime.RunFrames(30);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_TRUE(Complaints(log).empty()) << Complaints(log).front();
}

TEST_F(SoldierTest, InitOnAwakeArmsTheUnitAtCreation) {
    GameObject& object = GameObject::Create("Awake");
    object.SetActive(false);
    GameObject::Create("Weapon", object.GetTransform());
    GameObject::Create("WeaponPositions", object.GetTransform());
    // No rigid body and no joystick this time: arming needs neither.
    object.AddComponent<AbsoluteMovementController>();
    object.AddComponent<Animator>();
    auto& unit = object.AddComponent<EntitySoldier>();
    unit.DefaultWeapon = club;
    // Set while the object is still inactive, since the flag is acted on when the object wakes.
    unit.InitOnAwake = true;
    EXPECT_EQ(unit.CurrentWeapon, nullptr);
    object.SetActive(true);
    EXPECT_EQ(unit.CurrentWeapon, club);
    EXPECT_TRUE(unit.immunity);
}

// Hits are dealt in order to a fresh unit with 10 health; Left and Dead are what must hold after
// the last one.
struct HitCase {
    const char* Name;
    std::vector<float> Hits;
    float Left;
    bool Dead;
};

TEST_F(SoldierTest, HitsLowerHealthToNoLessThanZeroAndZeroKills) {
    const std::vector<HitCase> cases = {
        {"one light hit", {4}, 6, false},
        {"one heavy hit", {15}, 0, true},
        {"hits that add up exactly", {4, 6}, 0, true},
        {"hits past zero", {4, 4, 4}, 0, true},
        {"a hit after death", {10, 3}, 0, true},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeVulnerableSoldier();
        // For the hits 4, 4, 4 the health goes 10, 6, 2 and then stops at 0 instead of -2. For 10,
        // 3 the first hit kills and the second changes nothing.
        for (float hit : c.Hits) soldier->BulletAttack(hit, 3);
        EXPECT_EQ(soldier->CurrentHealth, c.Left);
        EXPECT_EQ(soldier->IsDeath(), c.Dead);
        EXPECT_EQ(soldier->Death, c.Dead);
        EXPECT_EQ(mover->Enabled(), !c.Dead);
    }
}

TEST_F(SoldierTest, DeathDropsTheWeaponAndPlaysOneOfFourDeaths) {
    // A fixed seed makes the 24 draws the same on each run. With four equally likely deaths, an
    // unseeded run would miss one of them about once in 250 runs.
    Engine::Random::InitState(11);
    std::set<std::string> seen;
    for (int i = 0; i < 24; ++i) {
        MakeVulnerableSoldier();
        soldier->BulletAttack(10, 2);
        const std::set<std::string> set = SetTriggers();
        // Exactly one trigger also means that the Idle left by Init() was cleared; left set, it
        // could pull the unit out of its death.
        ASSERT_EQ(set.size(), 1u);
        const std::string death = *set.begin();
        EXPECT_TRUE(death.starts_with("Death")) << death;
        seen.insert(death);
        ExpectWeaponAt("Death");
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Death", "Death1", "Death2", "Death3"}));

    runtime.RunFrames(90);  // each played its death to the end
    // rfind() with position 0 can match only at the very start, so a result of 0 means the name
    // begins with "Death". The animator is that of the last unit made.
    EXPECT_EQ(animator->CurrentStateName().rfind("Death", 0), 0u) << animator->CurrentStateName();
    EXPECT_TRUE(Complaints(log).empty()) << Complaints(log).front();
}

TEST_F(SoldierTest, TheMoversReportsSwitchBetweenRunningIdleAndFiring) {
    struct Case {
        const char* Name;
        bool EnemyNear;
        const char* StopPose;
        const char* StopState;
    };
    for (const Case& c : {Case{"nobody near", false, "Idle", "Idle"},
                          Case{"an enemy listed", true, "Shooting", "FireSitting"}}) {
        SCOPED_TRACE(c.Name);
        MakeSoldier(c.Name).Init();
        // The enemy exists in both cases but is listed in only one, which shows that the list
        // decides whether the unit fires, not an enemy's presence in the scene.
        GameObject& enemy = GameObject::Create("Enemy");
        if (c.EnemyNear) soldier->nearEnemies.emplace_back(enemy);

        joystick->UpdateDirection(0.0f, 1.0f);
        runtime.RunFrames(30);
        EXPECT_EQ(mover->GetMoveState(), MoveState::MOVE);
        EXPECT_EQ(animator->CurrentStateName(), "Run");
        ExpectWeaponAt("Moving");
        // Half a second at a top speed of 3 covers at most 1.5 units; the limit of 1 leaves room
        // for getting under way.
        EXPECT_GT(soldier->GetTransform().Position().z, 1.0f);

        joystick->UpdateDirection(0.0f, 0.0f);
        // 40 frames are about 0.67 s, which leaves some 0.4 s after the report for the animator to
        // reach its new state.
        runtime.RunFrames(40);  // the stop is reported after a quarter of a second
        EXPECT_EQ(mover->GetMoveState(), MoveState::STOP);
        EXPECT_EQ(animator->CurrentStateName(), c.StopState);
        ExpectWeaponAt(c.StopPose);
        // The unit starts with NONE; firing turns that into SITTING, while going idle leaves it
        // alone.
        EXPECT_EQ(soldier->fireType, c.EnemyNear ? FireType::SITTING : FireType::NONE);
        // Destruction takes effect at the end of a frame, so one is run before the next case
        // builds its unit.
        Engine::Destroy(soldier->GetGameObject());
        runtime.Frame();
    }
    EXPECT_TRUE(Complaints(log).empty()) << Complaints(log).front();
}

TEST_F(SoldierTest, EachFiringPoseHasItsAnchorAndAnimation) {
    // Type is the pose asked for and Taken the one in force afterwards. They differ only for NONE,
    // which falls back to SITTING.
    struct Case {
        FireType Type;
        FireType Taken;
        const char* Anchor;
        const char* Trigger;
    };
    const std::vector<Case> cases = {
        {FireType::NONE, FireType::SITTING, "Shooting", "FireSitting"},
        {FireType::SITTING, FireType::SITTING, "Shooting", "FireSitting"},
        {FireType::PRONE, FireType::PRONE, "ShootingProne", "FireProne"},
        {FireType::STANDING, FireType::STANDING, "ShootingStanding", "FireStanding"},
    };
    // One unit goes through all the cases, so each pose is also entered from the one before. No
    // enemy is listed: AttackState() takes up the pose without one.
    MakeSoldier().Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Trigger);
        soldier->SetAnimation(EntitySoldier::StartRunTrigger);  // left over from running
        soldier->fireType = c.Type;
        soldier->AttackState();
        EXPECT_EQ(soldier->fireType, c.Taken);
        EXPECT_EQ(SetTriggers(), std::set<std::string>{c.Trigger});
        ExpectWeaponAt(c.Anchor);
        runtime.RunFrames(20);
        EXPECT_EQ(animator->CurrentStateName(), c.Trigger);
    }
}

TEST_F(SoldierTest, ReportsAndFiringAreIgnoredBeforeInitAndAfterDeath) {
    // Not initialised on purpose: the report and the attack below must set no trigger and leave
    // fireType at NONE.
    MakeSoldier();
    soldier->OnMoveStateChanged(MoveState::STOP, MoveState::MOVE);
    soldier->AttackState();
    EXPECT_TRUE(SetTriggers().empty());
    EXPECT_EQ(soldier->fireType, FireType::NONE);

    soldier->Init();
    // With an enemy listed, a stop report would make a living unit fire, so the reports after
    // death would show if they got through.
    soldier->nearEnemies.emplace_back(GameObject::Create("Enemy"));
    joystick->UpdateDirection(1.0f, 0.0f);
    runtime.RunFrames(10);
    Kill();
    // Taken before a frame runs, while the death trigger is still set; the calls below must leave
    // this set as it is.
    const std::set<std::string> death = SetTriggers();
    const Vector3 weaponAt = Holder("Weapon").Position();

    // The installed callback, a direct report, firing, and the joystick going on.
    mover->OnMoveStateChanged(MoveState::MOVE, MoveState::STOP);
    soldier->OnMoveStateChanged(MoveState::STOP, MoveState::MOVE);
    // PRONE differs from the default pose, so an attack that got through would add FireProne to
    // the triggers.
    soldier->fireType = FireType::PRONE;
    soldier->AttackState();
    EXPECT_EQ(SetTriggers(), death);
    EXPECT_EQ(soldier->fireType, FireType::PRONE);
    const Vector3 diedAt = soldier->GetTransform().Position();
    // The joystick is still pushed to the right for this whole second. The unit stays put because
    // death disabled its mover.
    runtime.RunFrames(60);
    EXPECT_EQ(soldier->GetTransform().Position(), diedAt);
    EXPECT_LT(glm::length(Holder("Weapon").Position() - weaponAt), 1e-5f);
    // Each death state bears the name of its trigger, so the recorded trigger tells which state to
    // expect.
    EXPECT_EQ(animator->CurrentStateName(), *death.begin());
}

TEST_F(SoldierTest, ChangingTheWeaponReplacesModelAnchorsAndStateMachine) {
    MakeSoldier().Init();
    // The weapon is changed in the middle of a run, so the Idle trigger and anchor expected below
    // come from SetWeapon() and not from a stop.
    joystick->UpdateDirection(0.0f, 1.0f);
    runtime.RunFrames(10);

    soldier->SetWeapon(club);
    EXPECT_EQ(soldier->CurrentWeapon, club);
    EXPECT_EQ(animator->RuntimeAnimatorController(), club->AnimatorController);
    // If both weapons shared one state machine, the check above would pass without any change
    // having happened.
    EXPECT_NE(club->AnimatorController, spear->AnimatorController);
    EXPECT_EQ(SetTriggers(), std::set<std::string>{"Idle"});
    ExpectWeaponAt("Idle");
    // The old model and anchors leave only when the frame ends; counting children before that
    // would find two of each.
    runtime.Frame();
    ASSERT_EQ(Holder("Weapon").ChildCount(), 1);
    ASSERT_EQ(Holder("WeaponPositions").ChildCount(), 1);
    // The "(Clone)" suffix marks an instantiated copy, so the holder carries an instance and not
    // the prefab itself.
    EXPECT_EQ(Holder("Weapon").GetChild(0).GetGameObject().Name(), "ClubModel(Clone)");
    EXPECT_EQ(Holder("WeaponPositions").GetChild(0).GetGameObject().Name(), "ClubPositions(Clone)");

    // Two changes in one frame leave only the last weapon, even though the first
    // model is still there until the frame ends.
    soldier->SetWeapon(spear);
    soldier->SetWeapon(club);
    runtime.Frame();
    ASSERT_EQ(Holder("Weapon").ChildCount(), 1);
    ASSERT_EQ(Holder("WeaponPositions").ChildCount(), 1);
    EXPECT_EQ(Holder("Weapon").GetChild(0).GetGameObject().Name(), "ClubModel(Clone)");

    // The club's own poses and anchors serve the next reports.
    soldier->nearEnemies.emplace_back(GameObject::Create("Enemy"));
    soldier->fireType = FireType::STANDING;
    soldier->AttackState();
    ExpectWeaponAt("ShootingStanding");
    runtime.RunFrames(20);
    EXPECT_EQ(animator->CurrentStateName(), "FireStanding");
    EXPECT_TRUE(Complaints(log).empty()) << Complaints(log).front();
}

TEST_F(SoldierTest, AWeaponOrUnitMissingPartsIsReportedAndTheUnitStillWorks) {
    // A weapon with nothing but a name. Each missing part is reported once, yet the weapon still
    // becomes the current one.
    auto stick = std::make_shared<ItemWeapon>();
    stick->Name = "Stick";
    MakeSoldier().Init();
    soldier->SetWeapon(stick);
    EXPECT_EQ(soldier->CurrentWeapon, stick);
    EXPECT_EQ(log.Count("Weapon 'Stick' of EntitySoldier 'Soldier' has no WeaponPositions"), 1);
    EXPECT_EQ(log.Count("Weapon 'Stick' of EntitySoldier 'Soldier' has no PrefabGO"), 1);
    EXPECT_EQ(log.Count("Weapon 'Stick' of EntitySoldier 'Soldier' has no AnimatorController"), 1);
    EXPECT_EQ(animator->RuntimeAnimatorController(), spear->AnimatorController);  // still animated
    // A null weapon is refused with one report, and the stick stays in hand.
    soldier->SetWeapon(nullptr);
    EXPECT_EQ(soldier->CurrentWeapon, stick);
    EXPECT_EQ(log.Count("EntitySoldier 'Soldier' was given no weapon"), 1);
    soldier->OnMoveStateChanged(MoveState::STOP, MoveState::MOVE);
    // No frame has run since Init() set Idle, so finding StartRun alone shows that a new animation
    // clears the trigger before it.
    EXPECT_EQ(SetTriggers(), std::set<std::string>{"StartRun"});

    // Anchors that came without a model leave with the next weapon all the same.
    auto anchorsOnly = std::make_shared<ItemWeapon>(*spear);
    // Works on a copy, so the spear keeps its model for the unit made further down.
    anchorsOnly->PrefabGO.Reset();
    soldier->SetWeapon(anchorsOnly);
    runtime.Frame();
    soldier->SetWeapon(club);
    runtime.Frame();
    EXPECT_EQ(Holder("Weapon").ChildCount(), 1);
    EXPECT_EQ(Holder("WeaponPositions").ChildCount(), 1);

    // From here on soldier points to this second unit. It has no holders, so only triggers and
    // fields are checked, never ExpectWeaponAt().
    MakeSoldier("Bare", false).Init();
    EXPECT_EQ(log.Count("EntitySoldier 'Bare' cannot hold a weapon"), 1);
    EXPECT_EQ(soldier->CurrentWeapon, spear);
    soldier->nearEnemies.emplace_back(GameObject::Create("Enemy"));
    soldier->OnMoveStateChanged(MoveState::MOVE, MoveState::STOP);
    EXPECT_EQ(SetTriggers(), std::set<std::string>{"FireSitting"});
    // Dying normally moves the weapon to its Death anchor; a unit without holders must get through
    // it as well.
    Kill();
}

TEST_F(SoldierTest, DeathStopsTheBodysDriftAfterAFifthOfASecondOfRealTime) {
    MakeVulnerableSoldier();
    // The periodic clearing waits for the reload to run out, so a long reload keeps it from
    // zeroing the body before the death timer does.
    soldier->SetReloadTime(100);  // no clearing every tenth frame meanwhile
    Kill();
    Engine::Time::SetTimeScale(0);  // the wait is in real time: frozen game time does not hold it
    // Set after the kill, so what is cleared later can only be the work of the delayed stop.
    body->SetVelocity({2, 0, 0});
    body->SetAngularVelocity({0, 1, 0});
    runtime.RunFrames(9);  // 0.15 s
    EXPECT_EQ(body->Velocity(), Vector3(2, 0, 0));
    // 13 frames in all, about 0.217 s: 12 make exactly 0.2 s, and one more keeps rounding from
    // deciding the result.
    runtime.RunFrames(4);
    EXPECT_EQ(body->Velocity(), Vector3(0));
    EXPECT_EQ(body->AngularVelocity(), Vector3(0));
}

TEST_F(SoldierTest, DriftIsClearedEveryTenthFrameOnceTheReloadHasRunOut) {
    MakeSoldier().Init();
    mover->SetEnabled(false);  // the mover clears drift on its own every frame
    // Half a second is 30 frames. The 27 below end just before it; the 14 after them reach frame
    // 41, past the end of the reload and one full round of ten.
    soldier->SetReloadTime(0.5f);
    body->SetVelocity({0, 0, 1});
    runtime.RunFrames(27);  // 0.45 s of reload
    EXPECT_EQ(body->Velocity(), Vector3(0, 0, 1));
    runtime.RunFrames(14);  // the reload ran out, and a tenth frame came
    EXPECT_EQ(body->Velocity(), Vector3(0));

    body->SetVelocity({1, 0, 0});
    int frames = 0;
    // The reload is over, so the clearing may come on any of the next ten frames, depending on
    // where the count stands. The cap of 20 ends the loop if it never comes, and the check below
    // then fails.
    while (body->Velocity() != Vector3(0) && frames < 20) {
        runtime.Frame();
        ++frames;
    }
    EXPECT_LE(frames, 10);
}

TEST_F(SoldierTest, EachUnitGlowsInAMaterialOfItsOwn) {
    auto shared = std::make_shared<Engine::Material>("Tunic", Engine::Color{0.5f, 0.2f, 0.1f, 1});
    std::vector<EntitySoldier*> units;
    for (const char* name : {"A", "B"}) {
        MakeSoldier(name);
        auto& part = GameObject::Create("Torso", soldier->GetTransform()).AddComponent<Engine::MeshRenderer>();
        part.SetSharedMaterial(shared);
        // Assigned before Init(), so that the renderer and its shared material are in place when
        // the unit is set up.
        soldier->MeshRenderer = part;
        soldier->Init();
        // Kept here because the next MakeSoldier() redirects the fixture's pointer.
        units.push_back(soldier);
    }
    for (EntitySoldier* unit : units) {
        const auto material = unit->Material();
        ASSERT_TRUE(material);
        EXPECT_NE(material, shared);
        EXPECT_EQ(material->Name, "Generated Material");
        EXPECT_TRUE(material->IsKeywordEnabled("_EMISSION"));
        EXPECT_EQ(material->Color, shared->Color);
    }
    EXPECT_NE(units[0]->Material(), units[1]->Material());
    // Glow is switched on in each unit's copy; on the shared material it would light up everything
    // that uses it.
    EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION"));

    auto given = std::make_shared<Engine::Material>("Camouflage", Engine::Color{0.2f, 0.4f, 0.1f, 1});
    // A material given later is copied too: the colour carries over and the copy glows, while the
    // given one stays as it was.
    units[0]->SetMaterial(given);
    EXPECT_NE(units[0]->Material(), given);
    EXPECT_EQ(units[0]->Material()->Color, given->Color);
    EXPECT_TRUE(units[0]->Material()->IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(given->IsKeywordEnabled("_EMISSION"));
}

// The shipped scene: a soldier from the template walks its route, stops, fires at
// the enemy it lists, and dies under the drill's hits.
class SoldierSceneTest : public ::testing::Test {
protected:
    SoldierSceneTest() {
        Engine::Debug::SetEchoToStderr(false);
        RegisterTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        Engine::AssetDatabase::Instance().Clear();
        runtime.SetSceneSource(&scenes);
    }
    ~SoldierSceneTest() override { Engine::Debug::SetEchoToStderr(true); }

    Engine::LogCapture log;
    Engine::Runtime runtime;
    Engine::SceneFiles scenes;
};

TEST_F(SoldierSceneTest, TheSoldierWalksItsRouteFiresAtTheListedEnemyAndDies) {
    ASSERT_TRUE(runtime.LoadScene("SoldierScene"));
    GameObject* object = Engine::SceneManager::GetActiveScene()->Find("Soldier");
    ASSERT_NE(object, nullptr);
    auto* unit = object->GetComponent<EntitySoldier>();
    auto* animator = object->GetComponent<Animator>();
    ASSERT_TRUE(unit && animator);
    EXPECT_EQ(unit->CurrentWeapon->Name, "Spear");
    EXPECT_EQ(unit->nearEnemies.size(), 1u);
    EXPECT_TRUE(unit->immunity);
    EXPECT_NE(unit->FollowController(), nullptr);
    const Transform& weapon = *object->GetTransform().Find("Weapon");
    // Just one child, so GetChild(0) further down is sure to be the anchor set of the weapon in
    // hand.
    ASSERT_EQ(weapon.ChildCount(), 1);

    runtime.RunFrames(60);
    EXPECT_EQ(animator->CurrentStateName(), "Run");

    // Seven seconds in all by now, a second before the drill's first hit, so the unit must still
    // be alive below.
    runtime.RunFrames(6 * 60);  // at the end of the route
    const Vector3 end = Engine::SceneManager::GetActiveScene()->Find("Route/P2")->GetTransform().Position();
    EXPECT_LT(glm::length(object->GetTransform().Position() - end), 0.6f);
    EXPECT_EQ(animator->CurrentStateName(), "FireSitting");
    EXPECT_EQ(unit->fireType, FireType::SITTING);
    const Transform& shooting = *object->GetTransform().Find("WeaponPositions")->GetChild(0).Find("Shooting");
    EXPECT_LT(glm::length(weapon.Position() - shooting.Position()), 1e-4f);
    EXPECT_FALSE(unit->IsDeath());

    // This brings the run to 10.5 s, past the third hit. Health goes 10, 6, 2, and the last hit of
    // 4 stops at 0 and kills.
    runtime.RunFrames(3 * 60 + 30);  // the drill's three hits, a second apart from the eighth second on
    EXPECT_EQ(log.Count("Soldier hit for 4, 6 left"), 1);
    EXPECT_EQ(log.Count("Soldier hit for 4, 2 left"), 1);
    EXPECT_EQ(log.Count("Soldier is dead"), 1);
    EXPECT_TRUE(unit->IsDeath());
    EXPECT_EQ(unit->CurrentHealth, 0);
    EXPECT_FALSE(unit->MovementController()->Enabled());
    EXPECT_EQ(animator->CurrentStateName().rfind("Death", 0), 0u) << animator->CurrentStateName();
    // Reports each complaint as a failure of its own, so one run shows them all.
    for (const std::string& line : Complaints(log)) ADD_FAILURE() << line;
}

}  // namespace
