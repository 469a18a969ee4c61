// The physics world of a Runtime: a Bullet dynamics world stepped once per fixed
// step (after every FixedUpdate of that step), holding the colliders and bodies
// of the enabled components, and the trigger contacts between steps.
//
// Lifetime: the first collider or body enabled under a Runtime makes its world
// (or call PhysicsWorld::Create first to choose the settings). The world lets go
// when the Runtime's persistent scene unloads (Quit or the Runtime's end); by
// then every collider has left it. A later Runtime gets a fresh world.
//
// Which colliders are tested against each other: two static solids never are, and
// otherwise only colliders whose layers meet (CollisionLayers.h); the parts of one
// body never touch each other.
//
// One step, in order:
//   1. poses in: static and kinematic colliders take their Transform's pose;
//      dynamic bodies whose Transform a script moved are teleported there;
//      velocities, forces, size and layer changes set since the last step apply
//   2. the Bullet step of Time::FixedDeltaTime()
//   3. poses out: each dynamic body's Transform takes the simulated pose
//   4. trigger contacts: overlaps that began or ended this step are collected,
//      then dispatched (exits first); a callback may disable, deactivate or
//      destroy objects: a gone component is never called.
//
// Budget: a steady step (no collider added or removed, no size change) allocates
// nothing beyond what Bullet itself does.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

namespace Engine {

class Collider;
class Rigidbody;

struct PhysicsSettings {
    /// Acceleration of gravity, in metres per second squared.
    Vector3 Gravity{0.0f, -9.81f, 0.0f};
    /// Constraint solver iterations per step (more: stiffer stacks, slower steps). Six
    /// holds what the game stacks (pickups on pickups, spears on the floor); the solver
    /// was most of a step where volleys land. [Limits: >= 1]
    int SolverIterations = 6;
    /// A body slower than this (metres per second, and radians per second turning)
    /// counts as resting; one that glides or rolls faster never sleeps. [Limits: 0..10]
    float SleepSpeed = 0.1f;
    /// Seconds a body (with every body touching it) must rest before it sleeps: its
    /// velocity then reads exactly zero and it costs nothing until something wakes
    /// it. A spear or a pickup that has stopped sliding lies still after this long.
    /// 0: nothing ever sleeps. One value for the whole process (Bullet keeps it
    /// globally): the last world made sets it. [Limits: 0..60]
    float SleepSeconds = 0.4f;
};

class PhysicsWorld final : public RuntimeSystem {
public:
    /// The world of the current Runtime, made with default settings on first use.
    static PhysicsWorld& Current();
    /// The world of the current Runtime, or null when none was made yet.
    static PhysicsWorld* CurrentOrNull();
    /// Makes the current Runtime's world with `settings` (checked: bad values are
    /// replaced by the defaults with a warning). Refused with an error, returning
    /// the existing world, when the Runtime already has one.
    static PhysicsWorld& Create(const PhysicsSettings& settings);

    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vector3 Gravity() const;
    void SetGravity(const Vector3& gravity);
    /// Pairs of colliders overlapping as of the last step where one is a trigger.
    int TriggerContactCount() const { return static_cast<int>(_pairs.size()); }
    /// Colliders and bodies in the world.
    int ColliderCount() const { return static_cast<int>(_colliders.size()); }
    int BodyCount() const { return static_cast<int>(_bodies.size()); }

    void FixedStep() override;
    void SceneUnloaded(Scene& scene) override;

    struct Bullet;         // the Bullet world and its helpers (PhysicsWorld.cpp)
    struct ColliderEntry;  // one collider's shape and object
    struct BodyEntry;      // one rigidbody's simulated body

private:
    // The physics components join and leave the world themselves, from their
    // OnEnable and OnDisable; game code only enables and disables them.
    friend class Collider;
    friend class Rigidbody;
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    /// Rebuilds the Bullet objects of one scene object after its parts changed.
    void Rebind(GameObject& object);

    PhysicsWorld(Runtime& runtime, const PhysicsSettings& settings);
    static PhysicsWorld* Make(const PhysicsSettings& settings);

    void TakeOut(GameObject& object);
    void PosesIn(float step);
    void ForgetTriggerPoints();
    void PosesOut();
    void CollectContacts();
    void DispatchContacts();
    void EndContactsOf(Collider& collider);
    void Release();

    struct Pair {
        std::uint64_t KeyA = 0, KeyB = 0;  // ids of the two colliders, KeyA < KeyB
        Collider* A = nullptr;
        Collider* B = nullptr;
        bool operator<(const Pair& other) const {
            return KeyA != other.KeyA ? KeyA < other.KeyA : KeyB < other.KeyB;
        }
        bool operator==(const Pair& other) const { return KeyA == other.KeyA && KeyB == other.KeyB; }
    };
    struct Event {
        Pair Contact;
        bool Enter = false;
    };
    void Deliver(const Pair& pair, bool enter);

    Runtime* _runtime = nullptr;
    PhysicsSettings _settings;
    std::unique_ptr<Bullet> _bullet;
    std::vector<std::unique_ptr<ColliderEntry>> _colliders;
    std::vector<std::unique_ptr<BodyEntry>> _bodies;
    std::vector<Pair> _pairs;    // sorted; the overlaps known so far
    std::vector<Pair> _current;  // scratch: overlaps found this step
    std::vector<Event> _events;  // scratch: this step's changes
    std::vector<Ref<GameObject>> _rebinds;  // scratch: objects whose shapes changed
};

}  // namespace Engine
