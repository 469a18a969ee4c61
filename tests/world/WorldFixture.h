// A small world built in code for the tribe's parts: flat ground with a navigation
// mesh and a physics floor, copies of the designer's configuration in the registry
// (a test changes balance values on its copy), a fresh game state, and helpers that
// place pools, trees, animals, a crowd and neutral cavemen from the shipped
// templates. Everything is built under one inactive root and woken at once by
// Begin(), as a scene load wakes a scene: every object is active before the first
// Awake, so the finders at creation see the whole world.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "crowd/GroupTargetsController.h"
#include "crowd/Joystick.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/VirtualCamera.h"
#include "app/GameTypes.h"
#include "framework/IReceive.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/ConfigSounds.h"
#include "state/DataGameState.h"
#include "state/GameSettings.h"
#include "state/Signals.h"
#include "tests/world/TribeFixture.h"  // SignalCounter
#include "world/AnimalController.h"
#include "world/Bullet.h"
#include "world/CollectablePool.h"
#include "world/SpearPool.h"
#include "world/TreeController.h"

namespace OmbraskTests {

class WorldFixture : public ::testing::Test {
protected:
    using Vector3 = Engine::Vector3;
    using GameObject = Engine::GameObject;
    using Caveman = Ombrask::Controllers::CavemanCharacterController;
    using Crowd = Ombrask::Controllers::CrowdController;
    using Animal = Ombrask::Controllers::AnimalController;
    using Pool = Ombrask::Pool::CollectablePool;
    using Spears = Ombrask::Pool::SpearPool;
    using Tree = _0_Project::Scripts::Controllers::TreeController;
    using ToolBox = Velkor::Common::ToolBox;

    static constexpr int kFramesPerSecond = 60;

    WorldFixture() {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        ToolBox::Clear();
        Engine::Random::InitState(20240611);
        config = Register<Template::Configs::ConfigMain>("configs/ConfigMain.json");
        sounds = Register<Template::Configs::ConfigSounds>("configs/ConfigSounds.json");
        Register<Template::Configs::GameSettings>("configs/GameSettings.json");

        // The designer's starting state, with copies of its buildings so that a test
        // may build a house without touching the loaded asset.
        auto fresh = std::make_shared<Template::Data::DataGameState>(*config->InitGameState);
        fresh->BuildingStates.clear();
        for (const auto& building : config->InitGameState->BuildingStates)
            fresh->BuildingStates.push_back(std::make_shared<Template::Data::BuildingState>(*building));
        state = fresh.get();
        ToolBox::Add(fresh);

        root = &GameObject::Create("World");
        root->SetActive(false);
        GameObject& ground = Child("Ground");
        ground.AddComponent<Engine::NavMeshSurface>().Size = {60, 60};
        auto& floor = ground.AddComponent<Engine::BoxCollider>();
        floor.Size = {60, 1, 60};
        floor.Center = {0, -0.5f, 0};
    }
    ~WorldFixture() override { Engine::Debug::SetEchoToStderr(true); }

    /// A copy of the asset at `path` in the registry, as the scene bootstrap makes.
    template <class T>
    T* Register(const std::string& path) {
        auto loaded = Engine::AssetDatabase::Instance().LoadAsset(path);
        if (!loaded) throw std::runtime_error("no asset " + path);
        std::shared_ptr<Engine::ScriptableObject> copy = Engine::TypeRegistry::Instance().CloneAsset(*loaded);
        T* typed = dynamic_cast<T*>(copy.get());
        if (!typed) throw std::runtime_error("unexpected asset type in " + path);
        ToolBox::Add<Engine::ScriptableObject>(std::move(copy));
        return typed;
    }

    static GameObject& Template(const std::string& path) {
        GameObject* found = Engine::AssetDatabase::Instance().LoadTemplate(path);
        if (!found) throw std::runtime_error("no template " + path);
        return *found;
    }

    /// An empty object under the world's root (or under `parent`).
    GameObject& Child(std::string name, GameObject* parent = nullptr) {
        return GameObject::Create(std::move(name), (parent ? parent : root)->GetTransform());
    }
    /// A copy of a template placed under the world's root (or under `parent`).
    GameObject& Place(const std::string& path, Vector3 at, GameObject* parent = nullptr) {
        return Engine::Instantiate(Template(path), at, Engine::Math::Identity(), &(parent ? parent : root)->GetTransform());
    }

    Pool& AddPool(const std::string& prefab, Pool::ResType type) {
        auto& pool = Child(prefab).AddComponent<Pool>();
        pool.Prefab = Template(prefab);
        pool.ResourceType = type;
        pool.RandomOffset = 0;  // straight throws: tests look at where pickups go
        return pool;
    }
    Pool& AddWoodPool() { return AddPool("templates/Wood.json", Pool::ResType::WOOD); }
    Spears& AddSpearPool() {
        auto& pool = Child("SpearPool").AddComponent<Spears>();
        pool.SpearPrefab = Template("templates/Spear.json");
        pool.RandomOffset = 0;
        return pool;
    }

    Tree& AddTree(Vector3 at, float capacity = 10, float radius = 1.7f) {
        Tree& tree = *Place("templates/Tree.json", at).GetComponent<Tree>();
        tree.WoodCapacity = capacity;
        tree.Radius = radius;
        return tree;
    }

    /// An animal that stands still where placed (no wander area) and notices no one
    /// until a test widens its look radius.
    Animal& AddAnimal(const std::string& path, Vector3 at) {
        Animal& animal = *Place(path, at).GetComponent<Animal>();
        animal.IdleMoveRadius = 0;
        animal.LookForEnemiesRadius = 0;
        return animal;
    }

    /// The crowd, rebuilt at start from `members` (saved template ids), its formation
    /// at `at` with one slot per entry of `slots` (offsets from the chief).
    Crowd& AddCrowd(std::vector<int> members, Vector3 at, const std::vector<Vector3>& slots) {
        state->Crowd = std::move(members);
        GameObject& formation = Child("Formation");
        formation.GetTransform().SetPosition(at);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            GameObject& slot = Child("Slot" + std::to_string(i), &formation);
            slot.GetTransform().SetLocalPosition(slots[i]);
        }
        Crowd& crowd = Child("Crowd").AddComponent<Crowd>();
        crowd.GroupTargetsController = formation.AddComponent<GroupTargetsController>();
        return crowd;
    }
    /// The same with a row of slots two units apart along -x, then along -z.
    Crowd& AddCrowd(std::vector<int> members, Vector3 at) {
        std::vector<Vector3> slots;
        for (int i = 0; i < 12; ++i) slots.emplace_back(-2.0f * static_cast<float>(i % 6), 0, -2.0f * static_cast<float>(i / 6));
        return AddCrowd(std::move(members), at, slots);
    }
    /// A stick nobody touches: the crowd keeps its formation and the chief stands.
    void AddJoystick() { Child("Joystick").AddComponent<::Joystick>(); }
    Engine::VirtualCamera& AddFollowCamera() { return Child("Follow Rig").AddComponent<Engine::VirtualCamera>(); }

    /// Wakes the world and runs its first frame (the crowd is rebuilt there).
    void Begin() {
        root->SetActive(true);
        runtime.Frame();
    }

    static Crowd& TheCrowd() {
        auto* crowd = Engine::FindObjectOfType<Crowd>();
        if (!crowd) throw std::runtime_error("no crowd");
        return *crowd;
    }
    static Caveman& Member(int index) { return *TheCrowd().Members.at(static_cast<std::size_t>(index)); }
    /// Puts a caveman (or an animal) at once where it is asked, on the mesh.
    static void Put(Engine::Component& who, Vector3 at) {
        if (auto* agent = who.GetGameObject().GetComponent<Engine::NavMeshAgent>(); agent && agent->Warp(at)) return;
        who.GetTransform().SetPosition(at);
    }
    static Vector3 At(const Engine::Component& who) { return who.GetTransform().Position(); }
    static float Distance(const Engine::Component& a, const Engine::Component& b) {
        return Engine::Math::Distance(At(a), At(b));
    }

    void Frames(int count) { runtime.RunFrames(count); }
    void Seconds(float seconds) { runtime.RunFrames(static_cast<int>(std::lround(seconds * kFramesPerSecond))); }
    /// Runs frames until `done` holds (checked after each) or `limit` frames passed;
    /// answers the frames run.
    template <class Done>
    int FramesUntil(Done done, int limit = 600) {
        for (int frame = 1; frame <= limit; ++frame) {
            runtime.Frame();
            if (done()) return frame;
        }
        return -1;
    }

    /// A flying spear of the given side, made outside any pool.
    GameObject& FlyingSpear(const char* tag, Vector3 at = {0, 30, 0}) {
        GameObject& spear = GameObject::Create("Thrown spear");
        spear.SetTag(tag);
        auto& body = spear.AddComponent<Engine::Rigidbody>();
        body.UseGravity = false;
        spear.AddComponent<Engine::SphereCollider>().Radius = 0.1f;
        spear.GetTransform().SetPosition(at);
        body.SetVelocity({0, 0, 5});
        return spear;
    }
    /// A flying spear of the crowd's that takes `damage` from an animal it hits.
    GameObject& PlayerSpear(float damage) {
        GameObject& spear = FlyingSpear("Bullet");
        spear.AddComponent<Ombrask::Controllers::Bullet>().Damage = damage;
        return spear;
    }
    static Engine::Collider& ColliderOf(GameObject& object) { return *object.GetComponent<Engine::Collider>(); }

    /// The spear thrown in this frame from `from`: it still stands at its launch point.
    static GameObject* ThrownFrom(const Spears& pool, Vector3 from) {
        for (const auto& spear : pool.Spears())
            if (spear && spear->ActiveSelf() &&
                Engine::Math::Distance(spear->GetTransform().Position(), from + Vector3(0, 1, 0)) < 1e-3f)
                return spear.Get();
        return nullptr;
    }
    /// How straight `spear` flies at `target` across the ground: 1 is straight at it.
    static float AimAt(const GameObject& spear, Vector3 target) {
        const Vector3 velocity = spear.GetComponent<Engine::Rigidbody>()->Velocity();
        const Vector3 way = target - spear.GetTransform().Position();
        return glm::dot(glm::normalize(Engine::Vector2(velocity.x, velocity.z)), glm::normalize(Engine::Vector2(way.x, way.z)));
    }

    Engine::LogCapture log;
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("World");
    Template::Configs::ConfigMain* config = nullptr;
    Template::Configs::ConfigSounds* sounds = nullptr;
    Template::Data::DataGameState* state = nullptr;
    GameObject* root = nullptr;
};

}  // namespace OmbraskTests
