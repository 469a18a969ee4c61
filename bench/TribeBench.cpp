// A whole simulated frame of the tribe (logic, physics and navigation; no drawing):
// a crowd of 10, 30 or 100 members walking under the stick through a forest of 200
// trees with 50 animals about and 100 wood pickups in flight, built from the game's
// own templates. The budget is 2 ms per frame on one core for 100 members.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "crowd/CrowdController.h"
#include "crowd/FloatingJoystick.h"
#include "crowd/GroupTargetsController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/input/Input.h"
#include "app/GameTypes.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/ConfigSounds.h"
#include "state/DataGameState.h"
#include "state/GameSettings.h"
#include "world/CollectablePool.h"
#include "world/SpearPool.h"

namespace {

using Engine::GameObject;
using Engine::Vector3;
using Velkor::Common::ToolBox;

Engine::GameObject& Place(const std::string& templatePath, Vector3 at) {
    GameObject* prefab = Engine::AssetDatabase::Instance().LoadTemplate(templatePath);
    return Engine::Instantiate(*prefab, at, Engine::Math::Identity());
}

void TribeFrame(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    Engine::Debug::SetEchoToStderr(false);
    Velkor::Common::RegisterGameTypes();
    Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
    ToolBox::Clear();
    {
        Engine::Runtime runtime;
        runtime.CreateScene("TribeBench");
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

        GameObject::Create("Ground").AddComponent<Engine::NavMeshSurface>().Size = {220, 220};
        // The forest: 200 trees on a loose grid, the animals between them.
        for (int i = 0; i < 200; ++i)
            Place("templates/Tree.json", {-90.0f + 9.0f * static_cast<float>(i % 20) + static_cast<float>(i % 3),
                                          0, -45.0f + 9.0f * static_cast<float>(i / 20)});
        for (int i = 0; i < 50; ++i)
            Place(i % 3 == 0 ? "templates/Boar.json" : "templates/Deer.json",
                  {-85.0f + 17.0f * static_cast<float>(i % 10), 0, -40.0f + 18.0f * static_cast<float>(i / 10) + 4.5f});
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
        auto* wood = makePool("WoodPool", "templates/Wood.json", Ombrask::Pool::CollectablePool::ResType::WOOD);
        makePool("MeatPool", "templates/Meat.json", Ombrask::Pool::CollectablePool::ResType::MEAT);
        makePool("SkinsPool", "templates/Skin.json", Ombrask::Pool::CollectablePool::ResType::SKINS);
        GameObject& spears = GameObject::Create("SpearPool");
        spears.SetActive(false);
        spears.AddComponent<Ombrask::Pool::SpearPool>().SpearPrefab = assets.LoadTemplate("templates/Spear.json");
        spears.SetActive(true);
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
        runtime.RunFrames(2);
        for (int i = 0; i < 100; ++i)
            wood->Play({-60.0f + 1.2f * static_cast<float>(i), 0, 20}, {-60.0f + 1.2f * static_cast<float>(i), 0, 24});
        runtime.RunFrames(30);  // the pickups are in the air

        // The chief walks a wide circle, so the crowd keeps moving through the forest.
        int frame = 0;
        for (auto _ : state) {
            const bool right = (++frame / 120) % 2 == 0;
            Engine::Input::SetKey(Engine::Key::Right, right);
            Engine::Input::SetKey(Engine::Key::Up, !right);
            runtime.Frame();
            if (frame % 60 == 0) {
                // Keep a hundred pickups flying: relaunch the ones that came down.
                for (int i = 0; i < 10; ++i)
                    wood->Play({-60.0f + 12.0f * static_cast<float>(i), 0, 20}, {-60.0f + 12.0f * static_cast<float>(i), 0, 24});
            }
        }
        state.counters["members"] = static_cast<double>(
            Engine::FindObjectOfType<Ombrask::Controllers::CrowdController>()->Members.size());
        ToolBox::Clear();
    }
    Engine::Debug::SetEchoToStderr(true);
}

BENCHMARK(TribeFrame)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
