// A whole simulated frame of the tribe (logic, physics and navigation; no drawing):
// a crowd of 10, 30 or 100 members walking under the stick through a forest of 200
// trees with 50 animals about and 100 wood pickups in flight, built from the game's
// own templates. The budget is 2 ms per frame on one core for 100 members, 1 ms for 30; the
// frame with trees felled and buildings rising is held to 2 ms median and 4 ms at most.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "crowd/FloatingJoystick.h"
#include "crowd/GroupTargetsController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/input/Input.h"
#include "app/GameTypes.h"
#include "framework/PhysicsLayers.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/ConfigSounds.h"
#include "state/DataGameState.h"
#include "state/GameSettings.h"
#include "world/CollectablePool.h"
#include "world/SpearPool.h"
#include "world/TreeController.h"

namespace {

using Engine::GameObject;
using Engine::Vector3;
using Velkor::Common::ToolBox;

Engine::GameObject& Place(const std::string& templatePath, Vector3 at) {
    GameObject* prefab = Engine::AssetDatabase::Instance().LoadTemplate(templatePath);
    return Engine::Instantiate(*prefab, at, Engine::Math::Identity());
}

// The tribe's world as the benchmarks share it: a runtime with the configuration, a
// tribe of `members` in formation, the forest, the animals and the pools, all
// started and with a hundred pickups in the air. `asInTheGame`: a floor collider on
// the floor's layer, as every scene has, and the pools made before the trees, so that
// a felled tree throws its wood.
struct TribeWorld {
    Engine::Runtime Runtime;
    Ombrask::Pool::CollectablePool* Wood = nullptr;
    std::vector<Engine::Ref<_0_Project::Scripts::Controllers::TreeController>> Trees;

    TribeWorld(int members, bool asInTheGame) {
        Runtime.CreateScene("TribeBench");
        auto& assets = Engine::AssetDatabase::Instance();
        auto config = std::make_shared<Template::Configs::ConfigMain>(*assets.Load<Template::Configs::ConfigMain>("configs/ConfigMain.json"));
        ToolBox::Add<Engine::ScriptableObject>(config);
        ToolBox::Add<Engine::ScriptableObject>(std::make_shared<Template::Configs::GameSettings>(
            *assets.Load<Template::Configs::GameSettings>("configs/GameSettings.json")));
        ToolBox::Add<Engine::ScriptableObject>(std::make_shared<Template::Configs::ConfigSounds>(
            *assets.Load<Template::Configs::ConfigSounds>("configs/ConfigSounds.json")));
        auto gameState = std::make_shared<Template::Data::DataGameState>();
        for (int i = 0; i < members; ++i) gameState->Crowd.push_back(i == 0 ? 0 : 1 + i % 4);
        ToolBox::Add(gameState);

        GameObject& floor = GameObject::Create("Ground");
        floor.AddComponent<Engine::NavMeshSurface>().Size = {220, 220};
        if (asInTheGame) {
            MakePools();
            auto& box = floor.AddComponent<Engine::BoxCollider>();
            box.Size = {220, 1, 220};
            box.Center = {0, -0.5f, 0};
            box.Layer = static_cast<int>(Velkor::Common::PhysicsLayer::Ground);
        }
        // The forest: 200 trees on a loose grid, the animals between them.
        for (int i = 0; i < 200; ++i) {
            GameObject& tree = Place("templates/Tree.json", {-90.0f + 9.0f * static_cast<float>(i % 20) + static_cast<float>(i % 3),
                                                             0, -45.0f + 9.0f * static_cast<float>(i / 20)});
            Trees.emplace_back(*tree.GetComponent<_0_Project::Scripts::Controllers::TreeController>());
        }
        for (int i = 0; i < 50; ++i)
            Place(i % 3 == 0 ? "templates/Boar.json" : "templates/Deer.json",
                  {-85.0f + 17.0f * static_cast<float>(i % 10), 0, -40.0f + 18.0f * static_cast<float>(i / 10) + 4.5f});
        if (!asInTheGame) MakePools();
        GameObject::Create("Joystick").AddComponent<FloatingJoystick>();

        // A formation of 100 slots in rings round the chief.
        GameObject& formation = GameObject::Create("Formation");
        formation.SetActive(false);
        GameObject::Create("Slot0", formation.GetTransform());
        for (int ring = 1, made = 1; made < 100; ++ring)
            for (int k = 0; k < 6 * ring && made < 100; ++k, ++made) {
                const float angle = 6.2831853f * static_cast<float>(k) / static_cast<float>(6 * ring);
                GameObject::Create("Slot", formation.GetTransform())
                    .GetTransform()
                    .SetLocalPosition({1.4f * ring * std::sin(angle), 0, -1.4f * ring * std::cos(angle)});
            }
        formation.AddComponent<GroupTargetsController>();
        formation.SetActive(true);
        GameObject& crowdObject = GameObject::Create("Crowd");
        crowdObject.SetActive(false);
        crowdObject.AddComponent<Ombrask::Controllers::CrowdController>().GroupTargetsController =
            formation.GetComponent<GroupTargetsController>();
        crowdObject.SetActive(true);
        Runtime.RunFrames(2);
        for (int i = 0; i < 100; ++i)
            Wood->Play({-60.0f + 1.2f * static_cast<float>(i), 0, 20}, {-60.0f + 1.2f * static_cast<float>(i), 0, 24});
        Runtime.RunFrames(30);  // the pickups are in the air
    }

    void MakePools() {
        auto makePool = [](const char* name, const char* prefab, Ombrask::Pool::CollectablePool::ResType type) {
            GameObject& object = GameObject::Create(name);
            object.SetActive(false);
            auto& pool = object.AddComponent<Ombrask::Pool::CollectablePool>();
            pool.Prefab = Engine::AssetDatabase::Instance().LoadTemplate(prefab);
            pool.ResourceType = type;
            pool.PreloadCapacity = 120;
            object.SetActive(true);
            return &pool;
        };
        Wood = makePool("WoodPool", "templates/Wood.json", Ombrask::Pool::CollectablePool::ResType::WOOD);
        makePool("MeatPool", "templates/Meat.json", Ombrask::Pool::CollectablePool::ResType::MEAT);
        makePool("SkinsPool", "templates/Skin.json", Ombrask::Pool::CollectablePool::ResType::SKINS);
        // Spears made ahead like the pickups above, so that the frames measure play
        // rather than the pool growing through the first volleys (every member throwing
        // at once needs a spear each; OneVolleyGrowsTheSpearPool measures that apart).
        GameObject& spears = GameObject::Create("SpearPool");
        spears.SetActive(false);
        auto& spearPool = spears.AddComponent<Ombrask::Pool::SpearPool>();
        spearPool.SpearPrefab = Engine::AssetDatabase::Instance().LoadTemplate("templates/Spear.json");
        spearPool.PreloadCapacity = 120;
        spears.SetActive(true);
    }

    // One frame with the chief walking a wide circle, so the crowd keeps moving
    // through the forest, and a hundred pickups kept flying. Out of line, so that
    // figures.sh can count the instructions of exactly these frames.
    [[gnu::noinline]] void Frame(int frame) {
        const bool right = (frame / 120) % 2 == 0;
        Engine::Input::SetKey(Engine::Key::Right, right);
        Engine::Input::SetKey(Engine::Key::Up, !right);
        Runtime.Frame();
        if (frame % 60 == 0) {
            // Relaunch the ones that came down.
            for (int i = 0; i < 10; ++i)
                Wood->Play({-60.0f + 12.0f * static_cast<float>(i), 0, 20}, {-60.0f + 12.0f * static_cast<float>(i), 0, 24});
        }
    }

    double Members() const {
        return static_cast<double>(Engine::FindObjectOfType<Ombrask::Controllers::CrowdController>()->Members.size());
    }
};

// Registers the game's types and points the assets at the source tree; undone at the end.
struct BenchSetUp {
    BenchSetUp() {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        ToolBox::Clear();
    }
    ~BenchSetUp() {
        ToolBox::Clear();
        Engine::Debug::SetEchoToStderr(true);
    }
};

void TribeFrame(benchmark::State& state) {
    BenchSetUp setUp;
    {
        TribeWorld world(static_cast<int>(state.range(0)), false);
        int frame = 0;
        for (auto _ : state) world.Frame(++frame);
        state.counters["members"] = world.Members();
        ToolBox::Clear();
    }
}

// The 100-member frame while the world changes under it: every half second a tree
// is felled (its last wood chopped: the pickup flies, the tree and its obstacle go),
// and every second a building rises a level beside the tribe's path (a new
// model with its obstacles). The floor collider is there as in the game's scenes.
// Besides the mean, the report gives the median and the longest frame.
void TribeFrameWhileFellingAndBuilding(benchmark::State& state) {
    BenchSetUp setUp;
    {
        TribeWorld world(100, true);
        auto* crowd = Engine::FindObjectOfType<Ombrask::Controllers::CrowdController>();
        // Six building sites by the path; each level is a model with its obstacle and
        // collider (a house's two levels), shown when the building rises to it.
        struct Level {
            Vector3 Size;
        };
        constexpr Level kLevels[] = {{{2.4f, 2.2f, 2.4f}}, {{3.7f, 2.0f, 3.7f}}};
        std::vector<std::vector<Engine::Ref<GameObject>>> sites;
        for (int i = 0; i < 6; ++i) {
            GameObject& site = GameObject::Create("House");
            site.GetTransform().SetPosition({-70.0f + 25.0f * static_cast<float>(i), 0, 52});
            auto& levels = sites.emplace_back();
            for (const Level& level : kLevels) {
                GameObject& model = GameObject::Create("Level", site.GetTransform());
                model.SetActive(false);
                auto& obstacle = model.AddComponent<Engine::NavMeshObstacle>();
                obstacle.Size = level.Size;
                obstacle.Center = {0, level.Size.y / 2, 0};
                auto& box = model.AddComponent<Engine::BoxCollider>();
                box.Size = level.Size;
                box.Center = obstacle.Center;
                levels.emplace_back(model);
            }
        }
        world.Runtime.RunFrames(2);
        std::vector<double> microseconds;
        microseconds.reserve(static_cast<std::size_t>(state.max_iterations));
        int frame = 0, felled = 0, raised = 0;
        for (auto _ : state) {
            ++frame;
            if (frame % 30 == 0 && felled < static_cast<int>(world.Trees.size())) {
                if (auto* tree = world.Trees[static_cast<std::size_t>((felled++ * 37) % 200)].Get()) {
                    tree->WoodCapacity = 1;
                    crowd->StartCoroutine(tree->Chop(crowd->Chief()->GetTransform().Position()));
                }
            }
            if (frame % 60 == 0 && raised < 12) {
                // Site by site: the first level stands, then the second replaces it.
                const auto& levels = sites[static_cast<std::size_t>(raised % 6)];
                const std::size_t level = static_cast<std::size_t>(raised / 6);
                if (level > 0)
                    if (GameObject* below = levels[level - 1].Get()) below->SetActive(false);
                if (GameObject* model = levels[level].Get()) model->SetActive(true);
                ++raised;
            }
            const auto start = std::chrono::steady_clock::now();
            world.Frame(frame);
            microseconds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(microseconds.begin(), microseconds.end());
        const std::size_t n = microseconds.size();
        state.counters["members"] = world.Members();
        state.counters["median_us"] = n ? (n % 2 ? microseconds[n / 2] : (microseconds[n / 2 - 1] + microseconds[n / 2]) / 2) : 0;
        state.counters["max_us"] = n ? microseconds.back() : 0;
        state.counters["felled"] = felled;
        // Spears made: the pool grows while every spear is still in flight or sliding.
        if (auto* pool = Engine::FindObjectOfType<Ombrask::Pool::SpearPool>())
            state.counters["spears"] = static_cast<double>(pool->Spears().size());
        state.counters["raised"] = raised;
        ToolBox::Clear();
    }
}

// The first volley of a tribe of 100 from a pool made as the scenes make it (ten
// spears ahead): 100 throws in one frame, 90 of them with a spear made on the spot.
void OneVolleyGrowsTheSpearPool(benchmark::State& state) {
    BenchSetUp setUp;
    {
        Engine::Runtime runtime;
        runtime.CreateScene("Volley");
        GameObject& floor = GameObject::Create("Ground");
        floor.AddComponent<Engine::BoxCollider>().Size = {220, 1, 220};
        GameObject* prefab = Engine::AssetDatabase::Instance().LoadTemplate("templates/Spear.json");
        std::size_t made = 0;
        for (auto _ : state) {
            state.PauseTiming();
            GameObject& object = GameObject::Create("SpearPool");
            object.SetActive(false);
            auto& pool = object.AddComponent<Ombrask::Pool::SpearPool>();
            pool.SpearPrefab = prefab;
            object.SetActive(true);
            state.ResumeTiming();
            for (int i = 0; i < 100; ++i) {
                const Vector3 from(-60.0f + 1.2f * static_cast<float>(i), 0, 0);
                pool.Shot(from, from + Vector3(0, 0, 12), false);
            }
            runtime.Frame();  // the new bodies join the physics world
            state.PauseTiming();
            made = pool.Spears().size();
            Engine::Destroy(object);
            runtime.Frame();
            state.ResumeTiming();
        }
        state.counters["spears"] = static_cast<double>(made);
        ToolBox::Clear();
    }
}

BENCHMARK(TribeFrame)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(OneVolleyGrowsTheSpearPool)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(TribeFrameWhileFellingAndBuilding)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
