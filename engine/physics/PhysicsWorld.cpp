// The Bullet world behind the physics components (see PhysicsWorld.h for the step).
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletIncludes.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionLayers.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {

// The parts of one physical thing never touch each other: the colliders of an object
// with a Rigidbody, of its children, and the body itself carry the same group (the
// slot of the body's object, in the user index); a static collider is its own group.
class GroupDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->getUserIndex() != -1 && a->getUserIndex() == b->getUserIndex()) return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// The broadphase's pair filter: Bullet's groups and masks (static solids never pair
// with each other), then the collision layers (each Bullet object carries its
// collider's layer in the second user index). A pair refused here is never made, so
// it costs neither a narrowphase test nor a place in the pair cache.
class LayerFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const auto* objectA = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* objectB = static_cast<const btCollisionObject*>(b->m_clientObject);
        return CollisionLayers::Meet(objectA->getUserIndex2(), objectB->getUserIndex2());
    }
};

}  // namespace

// Bullet's pieces, owned together and torn down in reverse order of construction.
struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration Configuration;
    GroupDispatcher Dispatcher{&Configuration};
    btDbvtBroadphase Broadphase;
    btSequentialImpulseConstraintSolver Solver;
    btDiscreteDynamicsWorld World{&Dispatcher, &Broadphase, &Solver, &Configuration};
    btEmptyShape Empty;  // the shape of a body without colliders
    LayerFilter Filter;
    std::uint64_t LayersVersion = CollisionLayers::Version();  // the table the pairs were made under

    // Bullet leaves its sphere-box algorithm out of the default table, so a sphere
    // meets a box by the general convex search (GJK), several times the work; the
    // direct test gives the same single contact. Wood, meat and skins are spheres and
    // every floor is a box, so this is most of the pairs of a busy scene.
    btSphereBoxCollisionAlgorithm::CreateFunc SphereBox, BoxSphere;

    Bullet() {
        World.getPairCache()->setOverlapFilterCallback(&Filter);
        World.setForceUpdateAllAabbs(false);  // bodies at rest and static solids keep their bounds
        // A moving object's bounds in the broadphase reach ahead by an eighth of its size
        // in the direction it moves, so a walking caveman or a flying pickup outgrows them
        // every other step or so instead of every step, and each time they are searched
        // again. Reaching further costs more than it saves: every pair the longer bounds
        // make is tested in the narrowphase (in the camp, +8 % of the frame at a half size).
        Broadphase.setVelocityPrediction(0.25f);
        BoxSphere.m_swapped = true;
        Dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &SphereBox);
        Dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &BoxSphere);
    }
};

struct PhysicsWorld::ColliderEntry {
    Collider* Owner = nullptr;
    ObjectId Id;
    std::size_t Index = 0;  // in _colliders
    std::unique_ptr<btCollisionShape> Shape;
    std::unique_ptr<btCompoundShape> Compound;  // Shape placed at the centre, for a moving body's shape
    btTransform Offset = btTransform::getIdentity();  // the centre, for every other collider
    // The collider's own object; null while it is the shape of a Rigidbody.
    std::unique_ptr<btCollisionObject> Object;
    // What the shape was built from, to notice changes made through the fields.
    ColliderShape Described;
    Vector3 Center{0}, Scale{1};
    bool Trigger = false;
    bool Static = false;  // a solid without a body: asleep, its bounds updated only when moved
    int Layer = 0;  // as the field said; the Bullet object holds 0 for a layer out of range

    /// The shape as the Bullet object holds it.
    btCollisionShape* Placed() const { return Compound ? static_cast<btCollisionShape*>(Compound.get()) : Shape.get(); }
    /// Where the Bullet object goes for its object's pose.
    btTransform At(const btTransform& pose) const { return Compound ? pose : pose * Offset; }
};

struct PhysicsWorld::BodyEntry {
    Rigidbody* Owner = nullptr;
    ObjectId Id;
    std::size_t Index = 0;  // in _bodies
    std::unique_ptr<btDefaultMotionState> Motion;
    std::unique_ptr<btRigidBody> Body;
    ColliderEntry* Main = nullptr;  // whose shape the body uses, or null
    // The Transform's pose as the body last left it; a difference means a script moved it.
    Vector3 LastPosition{0};
    Quaternion LastRotation = Math::Identity();
    float Mass = 1;
    bool Kinematic = false;
    // The drags and step the body's damping was last worked out for (two powers each).
    float Drag = std::numeric_limits<float>::quiet_NaN(), AngularDrag = 0, DampedStep = 0;
};

namespace {

constexpr float kMinimumMass = 1e-4f;

btVector3 ToBullet(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBullet(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBullet(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

btTransform PoseOf(const Transform& transform) {
    return btTransform(ToBullet(transform.Rotation()), ToBullet(transform.Position()));
}

std::uint64_t KeyOf(ObjectId id) { return (std::uint64_t{id.Index} << 32) | id.Generation; }
ObjectId IdOf(std::uint64_t key) {
    return {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key & 0xffffffffu)};
}

// Unity-style drag divides the velocity by (1 + drag * step) each step; Bullet
// multiplies it by (1 - damping) ^ step.
btScalar DampingFor(float drag, float step) {
    if (!(drag > 0) || !(step > 0)) return 0;
    const double factor = 1.0 / (1.0 + double(drag) * step);
    return static_cast<btScalar>(std::clamp(1.0 - std::pow(factor, 1.0 / step), 0.0, 1.0));
}

float ClampedMass(float mass) { return mass > kMinimumMass ? mass : kMinimumMass; }

constexpr float kMinimumSize = 1e-4f;

// Sizes from designer data may be zero, negative or NaN; Bullet needs positive ones.
float Positive(float value) { return value > kMinimumSize ? value : kMinimumSize; }

// The Bullet shape of a collider on an object of lossy scale `scale`, centred on the origin.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& shape, const Vector3& scale) {
    const Vector3& size = shape.Size;
    switch (shape.Kind) {
        case ColliderShape::Form::Capsule: {
            // A capsule takes the larger of the x and z scales for its radius.
            const float radius = Positive(size.x * std::max(std::abs(scale.x), std::abs(scale.z)));
            const float height = Positive(size.y * std::abs(scale.y));
            // Bullet's capsule height is the straight part between the two end spheres.
            return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
        }
        case ColliderShape::Form::Sphere: {
            const float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
            return std::make_unique<btSphereShape>(Positive(size.x * largest));
        }
        case ColliderShape::Form::Box: {
            const Vector3 half(Positive(size.x * std::abs(scale.x)) / 2, Positive(size.y * std::abs(scale.y)) / 2,
                               Positive(size.z * std::abs(scale.z)) / 2);
            auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
            // The default margin (4 cm) is taken from inside the box; small boxes need a smaller one.
            box->setMargin(std::min(box->getMargin(), std::min({half.x, half.y, half.z}) * 0.5f));
            return box;
        }
    }
    return std::make_unique<btSphereShape>(kMinimumSize);
}

std::unique_ptr<PhysicsWorld>& Slot() {
    static std::unique_ptr<PhysicsWorld> world;
    return world;
}

// Which Bullet objects meet in the broadphase: triggers meet everything; static and
// kinematic solids meet everything but each other.
void FilterFor(bool trigger, bool moving, int& group, int& mask) {
    if (trigger) {
        group = btBroadphaseProxy::SensorTrigger;
        mask = btBroadphaseProxy::AllFilter;
    } else if (moving) {
        group = btBroadphaseProxy::DefaultFilter;
        mask = btBroadphaseProxy::AllFilter;
    } else {
        group = btBroadphaseProxy::StaticFilter;
        mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    }
}

// The group of a collider's Bullet object: the slot of the nearest object up the
// hierarchy with a Rigidbody in the world, else its own object's slot.
int GroupOf(const Collider& collider) {
    for (const Transform* at = &collider.GetTransform(); at; at = at->Parent()) {
        const Rigidbody* body = at->GetGameObject().GetComponent<Rigidbody>();
        if (body && body->IsActiveAndEnabled()) return static_cast<int>(at->GetGameObject().Id().Index);
    }
    return static_cast<int>(collider.GetGameObject().Id().Index);
}

// The layer a collider's Bullet object carries: its own, or 0 (with an error line
// naming the object) when the field holds no layer.
int UsableLayer(const Collider& collider) {
    if (CollisionLayers::Valid(collider.Layer)) return collider.Layer;
    Debug::LogError(collider.GetGameObject().Name() + ": Collider.Layer is " + std::to_string(collider.Layer) +
                    "; layers are 0 to " + std::to_string(CollisionLayers::Count - 1) + ", so it is on layer 0");
    return 0;
}

bool Listening(const Component& component) {
    return component.IsActiveAndEnabled() && component.GetGameObject().ActiveInHierarchy();
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifetime

PhysicsWorld::PhysicsWorld(Runtime& runtime, const PhysicsSettings& settings)
    : _runtime(&runtime), _settings(settings), _bullet(std::make_unique<Bullet>()) {
    _bullet->World.setGravity(ToBullet(settings.Gravity));
    _bullet->World.getSolverInfo().m_numIterations = settings.SolverIterations;
    gDeactivationTime = settings.SleepSeconds;
    runtime.AddSystem(*this);
}

PhysicsWorld::~PhysicsWorld() { Release(); }

PhysicsWorld* PhysicsWorld::Make(const PhysicsSettings& settings) {
    Runtime* runtime = Runtime::CurrentOrNull();
    assert(runtime && "the physics world needs a Runtime");
    auto& slot = Slot();
    if (slot) {
        // A world left behind by an ended Runtime, or released by Quit.
        if (slot->_runtime == runtime) runtime->RemoveSystem(*slot);
        slot.reset();
    }
    slot.reset(new PhysicsWorld(*runtime, settings));
    return slot.get();
}

PhysicsWorld& PhysicsWorld::Current() {
    if (PhysicsWorld* world = CurrentOrNull()) return *world;
    return *Make(PhysicsSettings{});
}

PhysicsWorld* PhysicsWorld::CurrentOrNull() {
    const auto& slot = Slot();
    Runtime* runtime = Runtime::CurrentOrNull();
    return slot && runtime && slot->_runtime == runtime && slot->_bullet ? slot.get() : nullptr;
}

PhysicsWorld& PhysicsWorld::Create(const PhysicsSettings& settings) {
    if (PhysicsWorld* world = CurrentOrNull()) {
        Debug::LogError("PhysicsWorld::Create: this Runtime already has a physics world; create it before the "
                        "first collider or body is enabled");
        return *world;
    }
    PhysicsSettings checked = settings;
    const PhysicsSettings defaults;
    if (!std::isfinite(checked.Gravity.x) || !std::isfinite(checked.Gravity.y) || !std::isfinite(checked.Gravity.z)) {
        Debug::LogWarning("PhysicsSettings.Gravity is not finite; using (0, -9.81, 0)");
        checked.Gravity = defaults.Gravity;
    }
    if (checked.SolverIterations < 1) {
        Debug::LogWarning("PhysicsSettings.SolverIterations must be at least 1; using 6");
        checked.SolverIterations = defaults.SolverIterations;
    }
    if (!(checked.SleepSpeed >= 0 && checked.SleepSpeed <= 10)) {
        Debug::LogWarning("PhysicsSettings.SleepSpeed must be between 0 and 10; using 0.1");
        checked.SleepSpeed = defaults.SleepSpeed;
    }
    if (!(checked.SleepSeconds >= 0 && checked.SleepSeconds <= 60)) {
        Debug::LogWarning("PhysicsSettings.SleepSeconds must be between 0 and 60; using 0.4");
        checked.SleepSeconds = defaults.SleepSeconds;
    }
    return *Make(checked);
}

void PhysicsWorld::Release() {
    if (!_bullet) return;
    // Every collider has normally left by now (scenes unload before this); any that
    // did not are detached so that they never reach a freed world.
    for (auto& entry : _colliders) {
        if (entry->Object) _bullet->World.removeCollisionObject(entry->Object.get());
        if (Object::IsAlive(entry->Id)) entry->Owner->_entry = nullptr;
    }
    for (auto& entry : _bodies) {
        if (entry->Body) _bullet->World.removeRigidBody(entry->Body.get());
        if (Object::IsAlive(entry->Id)) entry->Owner->_entry = nullptr;
    }
    _bodies.clear();
    _colliders.clear();
    _pairs.clear();
    _bullet.reset();
}

void PhysicsWorld::SceneUnloaded(Scene& scene) {
    if (!_runtime || &scene != &_runtime->PersistentScene()) return;
    // The Runtime quits or ends. The system stays listed (removing it here would
    // skip the next system's call); the next world made under this Runtime unlists
    // it, which is why the Runtime is still remembered.
    Release();
}

Vector3 PhysicsWorld::Gravity() const { return _bullet ? FromBullet(_bullet->World.getGravity()) : _settings.Gravity; }

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    _settings.Gravity = gravity;
    if (_bullet) _bullet->World.setGravity(ToBullet(gravity));
}

// ---------------------------------------------------------------------------
// Membership

void PhysicsWorld::AddCollider(Collider& collider) {
    if (!_bullet || collider._entry) return;
    auto entry = std::make_unique<ColliderEntry>();
    entry->Owner = &collider;
    entry->Id = collider.Id();
    entry->Index = _colliders.size();
    collider._entry = entry.get();
    _colliders.push_back(std::move(entry));
    Rebind(collider.GetGameObject());
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    if (!_bullet || body._entry) return;
    auto entry = std::make_unique<BodyEntry>();
    entry->Owner = &body;
    entry->Id = body.Id();
    entry->Index = _bodies.size();
    body._entry = entry.get();
    _bodies.push_back(std::move(entry));
    Rebind(body.GetGameObject());
}

// Takes the Bullet objects of `object`'s colliders and body out of the Bullet world;
// the body is freed (it may point at a shape about to change).
void PhysicsWorld::TakeOut(GameObject& object) {
    btDiscreteDynamicsWorld& world = _bullet->World;
    for (int i = 0; i < object.ComponentCount(); ++i) {
        Component& part = object.GetComponentAt(i);
        if (auto* collider = dynamic_cast<Collider*>(&part)) {
            if (ColliderEntry* entry = collider->_entry; entry && entry->Object)
                world.removeCollisionObject(entry->Object.get());
        } else if (auto* body = dynamic_cast<Rigidbody*>(&part)) {
            if (BodyEntry* entry = body->_entry; entry && entry->Body) {
                world.removeRigidBody(entry->Body.get());
                entry->Body.reset();
                entry->Motion.reset();
            }
        }
    }
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    ColliderEntry* entry = collider._entry;
    if (!entry || !_bullet) return;
    GameObject& object = collider.GetGameObject();
    TakeOut(object);
    collider._entry = nullptr;
    const std::size_t index = entry->Index;
    std::swap(_colliders[index], _colliders.back());
    _colliders[index]->Index = index;
    _colliders.pop_back();
    Rebind(object);
    EndContactsOf(collider);
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    BodyEntry* entry = body._entry;
    if (!entry || !_bullet) return;
    GameObject& object = body.GetGameObject();
    TakeOut(object);
    body._entry = nullptr;
    const std::size_t index = entry->Index;
    std::swap(_bodies[index], _bodies.back());
    _bodies[index]->Index = index;
    _bodies.pop_back();
    Rebind(object);
}

void PhysicsWorld::Rebind(GameObject& object) {
    if (!_bullet) return;
    btDiscreteDynamicsWorld& world = _bullet->World;
    TakeOut(object);

    BodyEntry* body = nullptr;
    ColliderEntry* main = nullptr;
    ColliderEntry* firstTrigger = nullptr;
    for (int i = 0; i < object.ComponentCount(); ++i) {
        Component& part = object.GetComponentAt(i);
        if (auto* collider = dynamic_cast<Collider*>(&part); collider && collider->_entry) {
            ColliderEntry& entry = *collider->_entry;
            if (!main && !collider->IsTrigger) main = &entry;
            if (!firstTrigger && collider->IsTrigger) firstTrigger = &entry;
        } else if (auto* rigidbody = dynamic_cast<Rigidbody*>(&part); rigidbody && rigidbody->_entry && !body) {
            body = rigidbody->_entry;
        }
    }
    if (!main) main = firstTrigger;
    if (!body) main = nullptr;

    const Transform& transform = object.GetTransform();
    const btTransform pose = IsFinite(transform.Position()) ? PoseOf(transform) : btTransform::getIdentity();
    const Vector3 scale = transform.LossyScale();
    const bool bodyMoves = body && !body->Owner->IsKinematic;

    for (int i = 0; i < object.ComponentCount(); ++i) {
        auto* collider = dynamic_cast<Collider*>(&object.GetComponentAt(i));
        if (!collider || !collider->_entry) continue;
        ColliderEntry& entry = *collider->_entry;
        entry.Object.reset();
        entry.Described = collider->Shape();
        entry.Center = collider->Center;
        entry.Scale = scale;
        entry.Trigger = collider->IsTrigger;
        entry.Layer = collider->Layer;
        entry.Shape = MakeShape(entry.Described, scale);
        // A shape off its object's origin is placed by offsetting its Bullet object; only
        // the shape of a body that physics moves needs a compound (a second level of tests
        // per pair), so that the body turns about its object's origin.
        entry.Compound.reset();
        entry.Offset = btTransform::getIdentity();
        if (collider->Center != Vector3(0) && IsFinite(collider->Center * scale)) {
            const btTransform offset(btQuaternion::getIdentity(), ToBullet(collider->Center * scale));
            if (&entry == main && bodyMoves) {
                entry.Compound = std::make_unique<btCompoundShape>(false, 1);
                entry.Compound->addChildShape(offset, entry.Shape.get());
            } else {
                entry.Offset = offset;
            }
        }
        if (&entry == main) continue;
        entry.Object = std::make_unique<btCollisionObject>();
        entry.Object->setCollisionShape(entry.Placed());
        entry.Object->setWorldTransform(entry.At(pose));
        entry.Object->setUserPointer(collider);
        entry.Object->setRestitution(Math::Clamp01(collider->Bounciness));
        int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (entry.Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        entry.Object->setCollisionFlags(flags);
        // Triggers and the colliders of a body are moved by scripts at any time and never
        // sleep, so their overlaps are always tested. A static solid sleeps as Bullet's own
        // static bodies do: it is still tested against everything awake, but a body at
        // rest on it costs nothing, and its bounds are only updated when it is moved.
        entry.Static = !body && !entry.Trigger;
        entry.Object->forceActivationState(entry.Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        entry.Object->setUserIndex2(UsableLayer(*collider));
        int group = 0, mask = 0;
        FilterFor(entry.Trigger, false, group, mask);
        world.addCollisionObject(entry.Object.get(), group, mask);
        entry.Object->setUserIndex(GroupOf(*collider));
    }

    if (body) {
        Rigidbody& rigidbody = *body->Owner;
        body->Main = main;
        body->Kinematic = rigidbody.IsKinematic;
        body->Mass = ClampedMass(rigidbody.Mass);
        btCollisionShape* shape = main ? main->Placed() : &_bullet->Empty;
        const btScalar mass = body->Kinematic ? 0 : body->Mass;
        btVector3 inertia(0, 0, 0);
        if (!body->Kinematic) {
            if (main)
                shape->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(mass, mass, mass);
        }
        body->Motion = std::make_unique<btDefaultMotionState>(main ? main->At(pose) : pose);
        btRigidBody::btRigidBodyConstructionInfo info(mass, body->Motion.get(), shape, inertia);
        body->Body = std::make_unique<btRigidBody>(info);
        body->Drag = std::numeric_limits<float>::quiet_NaN();  // a new body: damping set at the next step
        btRigidBody& rigid = *body->Body;
        rigid.setUserPointer(main ? main->Owner : nullptr);
        if (main) rigid.setRestitution(Math::Clamp01(main->Owner->Bounciness));
        int flags = rigid.getCollisionFlags();
        if (body->Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (main && main->Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        rigid.setCollisionFlags(flags);
        if (body->Kinematic || (main && main->Trigger)) rigid.forceActivationState(DISABLE_DEACTIVATION);
        if (rigidbody.FreezeRotation) rigid.setAngularFactor(0);
        if (!body->Kinematic) {
            rigid.setLinearVelocity(ToBullet(rigidbody._velocity));
            rigid.setAngularVelocity(ToBullet(rigidbody._angularVelocity));
        }
        rigid.setSleepingThresholds(_settings.SleepSpeed, _settings.SleepSpeed);
        rigid.setUserIndex2(main ? UsableLayer(*main->Owner) : 0);
        int group = 0, mask = 0;
        FilterFor(main && main->Trigger, bodyMoves, group, mask);
        if (!main) mask = 0;  // nothing to touch
        world.addRigidBody(&rigid, group, mask);
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(rigidbody.UseGravity ? world.getGravity() : btVector3(0, 0, 0));
        body->LastPosition = transform.Position();
        body->LastRotation = transform.Rotation();
        rigid.setUserIndex(static_cast<int>(object.Id().Index));
    }
}

// ---------------------------------------------------------------------------
// The step

void PhysicsWorld::FixedStep() {
    if (!_bullet) return;
    const float step = Time::FixedDeltaTime();
    if (!(step > 0)) return;
    PosesIn(step);
    ForgetTriggerPoints();
    _bullet->World.stepSimulation(step, 0);  // exactly one step of `step` seconds
    PosesOut();
    CollectContacts();
    DispatchContacts();
}

void PhysicsWorld::PosesIn(float step) {
    // Sizes, centres, scales, trigger flags or layers changed through the fields; after
    // a change to the layer table every object is rebuilt, so that its pairs obey it.
    _rebinds.clear();
    const bool layersChanged = _bullet->LayersVersion != CollisionLayers::Version();
    _bullet->LayersVersion = CollisionLayers::Version();
    for (const auto& entry : _colliders) {
        const Collider& collider = *entry->Owner;
        if (layersChanged || entry->Described != collider.Shape() || entry->Center != collider.Center ||
            entry->Trigger != collider.IsTrigger || entry->Layer != collider.Layer ||
            entry->Scale != collider.GetTransform().LossyScale())
            _rebinds.emplace_back(collider.GetGameObject());
    }
    for (const auto& entry : _bodies)
        if (entry->Kinematic != entry->Owner->IsKinematic) _rebinds.emplace_back(entry->Owner->GetGameObject());
    for (const Ref<GameObject>& object : _rebinds)
        if (GameObject* alive = object.Get()) Rebind(*alive);
    _rebinds.clear();

    for (const auto& entry : _colliders) {
        if (!entry->Object) continue;
        // A pose gone non-finite (a script's NaN) is not passed on: Bullet's broadphase
        // cannot hold it. The collider stays where it last was.
        if (IsFinite(entry->Owner->GetTransform().Position())) {
            const btTransform at = entry->At(PoseOf(entry->Owner->GetTransform()));
            if (!entry->Static) {
                entry->Object->setWorldTransform(at);
            } else if (!(at == entry->Object->getWorldTransform())) {
                entry->Object->setWorldTransform(at);
                _bullet->World.updateSingleAabb(entry->Object.get());  // asleep: Bullet skips it
            }
        }
        entry->Object->setUserIndex(GroupOf(*entry->Owner));  // a parent may have gained or lost a body
    }

    const btVector3 gravity = _bullet->World.getGravity();
    for (const auto& entry : _bodies) {
        Rigidbody& rigidbody = *entry->Owner;
        Transform& transform = rigidbody.GetTransform();
        if (rigidbody._movePosition) transform.SetPosition(*rigidbody._movePosition);
        if (rigidbody._moveRotation) transform.SetRotation(*rigidbody._moveRotation);
        rigidbody._movePosition.reset();
        rigidbody._moveRotation.reset();
        btRigidBody& body = *entry->Body;
        const btTransform pose = PoseOf(transform);
        if (!IsFinite(transform.Position())) {
            rigidbody._force = Vector3(0);
            continue;  // as for colliders: the body stays where it was
        }
        if (entry->Kinematic) {
            entry->Motion->setWorldTransform(entry->Main ? entry->Main->At(pose) : pose);
            rigidbody._force = Vector3(0);
            continue;
        }
        if (transform.Position() != entry->LastPosition || transform.Rotation() != entry->LastRotation) {
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            entry->Motion->setWorldTransform(pose);
            body.activate(true);
        }
        if (rigidbody._velocityChanged) {
            body.setLinearVelocity(ToBullet(rigidbody._velocity));
            body.setAngularVelocity(ToBullet(rigidbody._angularVelocity));
            body.activate(true);
            rigidbody._velocityChanged = false;
        }
        const float mass = ClampedMass(rigidbody.Mass);
        if (mass != entry->Mass) {
            entry->Mass = mass;
            btVector3 inertia(mass, mass, mass);
            if (entry->Main) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
            body.setMassProps(mass, inertia);
            body.updateInertiaTensor();
        }
        if (rigidbody._force != Vector3(0)) {
            body.applyCentralForce(ToBullet(rigidbody._force));
            body.activate(true);
        }
        body.setGravity(rigidbody.UseGravity ? gravity : btVector3(0, 0, 0));
        if (rigidbody.Drag != entry->Drag || rigidbody.AngularDrag != entry->AngularDrag || step != entry->DampedStep) {
            entry->Drag = rigidbody.Drag;
            entry->AngularDrag = rigidbody.AngularDrag;
            entry->DampedStep = step;
            body.setDamping(DampingFor(rigidbody.Drag, step), DampingFor(rigidbody.AngularDrag, step));
        }
        body.setAngularFactor(rigidbody.FreezeRotation ? 0 : 1);
    }
}

void PhysicsWorld::ForgetTriggerPoints() {
    // A pair keeps its contact points from step to step while the broadphase still pairs
    // the two, which is what a resting solid needs. A trigger needs to know whether the
    // shapes overlap now: a point kept from a ball deep inside a zone, with its normal
    // pointing down, still reads as inside once the ball has bounced out of the top.
    // Its points are made afresh every step.
    btCollisionDispatcher& dispatcher = _bullet->Dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (!manifold->getBody0()->hasContactResponse() || !manifold->getBody1()->hasContactResponse())
            manifold->clearManifold();
    }
}

void PhysicsWorld::PosesOut() {
    for (const auto& entry : _bodies) {
        Rigidbody& rigidbody = *entry->Owner;
        btRigidBody& body = *entry->Body;
        rigidbody._force = Vector3(0);
        rigidbody._velocity = FromBullet(body.getLinearVelocity());
        rigidbody._angularVelocity = FromBullet(body.getAngularVelocity());
        if (entry->Kinematic) continue;
        Transform& transform = rigidbody.GetTransform();
        const btTransform& pose = body.getWorldTransform();
        transform.SetPositionAndRotation(FromBullet(pose.getOrigin()), FromBullet(pose.getRotation()));
        entry->LastPosition = transform.Position();
        entry->LastRotation = transform.Rotation();
    }
}

void PhysicsWorld::CollectContacts() {
    _current.clear();
    btCollisionDispatcher& dispatcher = _bullet->Dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        // A manifold keeps nearby points up to a small distance apart; only a point at
        // or below zero distance is an overlap.
        bool touching = false;
        for (int p = 0; p < manifold->getNumContacts() && !touching; ++p)
            touching = manifold->getContactPoint(p).getDistance() <= 0;
        if (!touching) continue;
        auto* a = static_cast<Collider*>(manifold->getBody0()->getUserPointer());
        auto* b = static_cast<Collider*>(manifold->getBody1()->getUserPointer());
        if (!a || !b || a == b || (!a->IsTrigger && !b->IsTrigger)) continue;
        if (&a->GetGameObject() == &b->GetGameObject()) continue;
        Pair pair{KeyOf(a->Id()), KeyOf(b->Id()), a, b};
        if (pair.KeyB < pair.KeyA) pair = Pair{pair.KeyB, pair.KeyA, b, a};
        _current.push_back(pair);
    }
    std::sort(_current.begin(), _current.end());
    _current.erase(std::unique(_current.begin(), _current.end()), _current.end());

    _events.clear();
    std::size_t known = 0, found = 0;
    while (known < _pairs.size() || found < _current.size()) {
        if (found == _current.size() || (known < _pairs.size() && _pairs[known] < _current[found])) {
            _events.push_back({_pairs[known++], false});
        } else if (known == _pairs.size() || _current[found] < _pairs[known]) {
            _events.push_back({_current[found++], true});
        } else {
            ++known;
            ++found;
        }
    }
    // Exits first, so that a pair that changed partners reads as leave, then enter.
    std::stable_partition(_events.begin(), _events.end(), [](const Event& event) { return !event.Enter; });
}

void PhysicsWorld::DispatchContacts() {
    for (std::size_t i = 0; i < _events.size(); ++i) {
        const Event event = _events[i];
        auto at = std::lower_bound(_pairs.begin(), _pairs.end(), event.Contact);
        const bool known = at != _pairs.end() && *at == event.Contact;
        if (!event.Enter) {
            if (!known) continue;  // already ended by a callback (a collider disabled)
            _pairs.erase(at);
            Deliver(event.Contact, false);
            continue;
        }
        // Both colliders must still be in the world: an earlier callback may have
        // disabled, deactivated or destroyed one of them.
        const bool present = Object::IsAlive(IdOf(event.Contact.KeyA)) && Object::IsAlive(IdOf(event.Contact.KeyB)) &&
                             event.Contact.A->_entry && event.Contact.B->_entry;
        if (known || !present) continue;
        _pairs.insert(at, event.Contact);
        Deliver(event.Contact, true);
    }
    _events.clear();
}

void PhysicsWorld::EndContactsOf(Collider& collider) {
    const std::uint64_t key = KeyOf(collider.Id());
    std::vector<Pair> ended;
    for (const Pair& pair : _pairs)
        if (pair.KeyA == key || pair.KeyB == key) ended.push_back(pair);
    if (ended.empty()) return;
    std::erase_if(_pairs, [&](const Pair& pair) { return pair.KeyA == key || pair.KeyB == key; });
    for (const Pair& pair : ended) Deliver(pair, false);
}

void PhysicsWorld::Deliver(const Pair& pair, bool enter) {
    // Receivers are collected first: a callback may add, disable or destroy
    // components, and a freed one must never be called.
    struct Call {
        Ref<Component> Target;
        Ref<Collider> Other;
    };
    std::vector<Call> calls;
    // A pair never outlives its colliders (leaving the world ends it); the ids are
    // still checked before the pointers are read.
    const Ref<Collider> first(Object::IsAlive(IdOf(pair.KeyA)) ? pair.A : nullptr);
    const Ref<Collider> second(Object::IsAlive(IdOf(pair.KeyB)) ? pair.B : nullptr);
    auto collect = [&](const Ref<Collider>& self, const Ref<Collider>& other) {
        Collider* alive = self.Get();
        if (!alive || !other) return;
        GameObject& object = alive->GetGameObject();
        if (!object.ActiveInHierarchy()) return;
        for (int i = 0; i < object.ComponentCount(); ++i) {
            Component& component = object.GetComponentAt(i);
            if (Listening(component)) calls.push_back({Ref<Component>(component), other});
        }
    };
    collect(first, second);
    collect(second, first);
    for (const Call& call : calls) {
        Component* target = call.Target.Get();
        Collider* other = call.Other.Get();
        if (!target || !other || !Listening(*target)) continue;
        // An enter stops once either collider has left the world mid-dispatch (its
        // exit has then been sent already).
        if (enter && (!first || !second || !first->_entry || !second->_entry)) break;
        try {
            if (enter)
                target->OnTriggerEnter(*other);
            else
                target->OnTriggerExit(*other);
        } catch (const std::exception& exception) {
            Debug::LogException(exception);
        } catch (...) {
            Debug::LogException("unknown failure in a trigger callback");
        }
    }
}

}  // namespace Engine
