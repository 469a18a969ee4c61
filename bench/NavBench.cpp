// Navigation's hot paths: baking a 100 by 100 unit scene with 20 obstacles and a
// 100 by 100 forest (budget 200 ms at scene start), one tree felled or grown back
// (its tiles rebuilt until the mesh is up to date; budget 1 ms), and one frame of
// 100 agents walking to destinations that move every frame (budget 1 ms per frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"

namespace {

// The ground and 20 boxes of 2 to 6 units a side, placed on a loose grid.
void BuildField(Engine::Runtime& runtime) {
    runtime.CreateScene("NavBench");
    Engine::GameObject& ground = Engine::GameObject::Create("Ground");
    ground.AddComponent<Engine::NavMeshSurface>().Size = {100, 100};
    for (int i = 0; i < 20; ++i) {
        Engine::GameObject& box = Engine::GameObject::Create("Box");
        const float x = -40.0f + 20.0f * static_cast<float>(i % 5) + 3.0f * static_cast<float>(i % 3);
        const float z = -35.0f + 22.0f * static_cast<float>(i / 5) - 2.0f * static_cast<float>(i % 2);
        box.GetTransform().SetPosition({x, 1, z});
        box.GetTransform().SetEulerAngles({0, 17.0f * static_cast<float>(i), 0});
        box.AddComponent<Engine::NavMeshObstacle>().Size = {2.0f + static_cast<float>(i % 5), 2,
                                                            6.0f - static_cast<float>(i % 4)};
    }
}

void BakeHundredByHundredWithTwentyObstacles(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    Engine::Runtime runtime;
    BuildField(runtime);
    runtime.Frame();
    for (auto _ : state) benchmark::DoNotOptimize(Engine::NavMesh::Bake());
    state.counters["polygons"] = Engine::NavMesh::PolygonCount();
    Engine::Debug::SetEchoToStderr(true);
}
BENCHMARK(BakeHundredByHundredWithTwentyObstacles)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A forest of 400 trees (the tree template's 0.7 by 0.7 trunk box), one every five
// units with a seeded jitter, over a 100 by 100 ground.
std::vector<Engine::NavMeshObstacle*> BuildForest(Engine::Runtime& runtime) {
    runtime.CreateScene("NavForest");
    Engine::GameObject::Create("Ground").AddComponent<Engine::NavMeshSurface>().Size = {100, 100};
    std::vector<Engine::NavMeshObstacle*> trees;
    unsigned int seed = 12345;
    auto jitter = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % 1000) / 1000.0f * 2.0f - 1.0f;
    };
    for (int i = 0; i < 400; ++i) {
        Engine::GameObject& tree = Engine::GameObject::Create("Tree");
        const float x = -47.5f + 5.0f * static_cast<float>(i % 20) + jitter();
        const float z = -47.5f + 5.0f * static_cast<float>(i / 20) + jitter();
        tree.GetTransform().SetPosition({x, 0, z});
        auto& obstacle = tree.AddComponent<Engine::NavMeshObstacle>();
        obstacle.Size = {0.7f, 2, 0.7f};
        obstacle.Center = {0, 1, 0};
        trees.push_back(&obstacle);
    }
    return trees;
}

void BakeHundredByHundredForest(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    Engine::Runtime runtime;
    BuildForest(runtime);
    runtime.Frame();
    for (auto _ : state) benchmark::DoNotOptimize(Engine::NavMesh::Bake());
    state.counters["polygons"] = Engine::NavMesh::PolygonCount();
    Engine::Debug::SetEchoToStderr(true);
}
BENCHMARK(BakeHundredByHundredForest)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One tree of the forest felled (its obstacle disabled) or grown back, then frames
// until the mesh holds the change: what a felled tree costs the game.
void OneTreeFelledOrGrownInTheForest(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    Engine::Runtime runtime;
    std::vector<Engine::NavMeshObstacle*> trees = BuildForest(runtime);
    runtime.Frame();
    std::size_t next = 0;
    int frames = 0;
    int changes = 0;
    for (auto _ : state) {
        Engine::NavMeshObstacle& tree = *trees[next];
        tree.SetEnabled(!tree.Enabled());
        if (tree.Enabled()) next = (next + 37) % trees.size();  // the next tree after it grew back
        do {
            runtime.Frame();
            ++frames;
        } while (!Engine::NavMesh::IsUpToDate());
        ++changes;
    }
    state.counters["frames_per_change"] = static_cast<double>(frames) / std::max(changes, 1);
    Engine::Debug::SetEchoToStderr(true);
}
BENCHMARK(OneTreeFelledOrGrownInTheForest)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A frame of the forest with no change: what the frames above cost besides the tiles.
void EmptyFrameInTheForest(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    Engine::Runtime runtime;
    BuildForest(runtime);
    runtime.Frame();
    for (auto _ : state) runtime.Frame();
    Engine::Debug::SetEchoToStderr(true);
}
BENCHMARK(EmptyFrameInTheForest)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One frame (the whole Runtime frame, crowd step included) after giving each of
// 100 agents a destination that circles around it.
void FrameOfHundredAgentsToMovingDestinations(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    Engine::Runtime runtime;
    BuildField(runtime);
    std::vector<Engine::NavMeshAgent*> agents;
    std::vector<Engine::Vector3> homes;
    for (int i = 0; i < 100; ++i) {
        Engine::GameObject& object = Engine::GameObject::Create("Agent");
        const Engine::Vector3 home(-45.0f + 9.0f * static_cast<float>(i % 10), 0,
                                   -44.0f + 9.0f * static_cast<float>(i / 10));
        object.GetTransform().SetPosition(home);
        agents.push_back(&object.AddComponent<Engine::NavMeshAgent>());
        homes.push_back(home);
    }
    runtime.Frame();
    int onMesh = 0;
    for (Engine::NavMeshAgent* agent : agents) onMesh += agent->IsOnNavMesh() ? 1 : 0;
    float angle = 0;
    for (auto _ : state) {
        angle += 0.02f;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const float phase = angle + static_cast<float>(i);
            agents[i]->SetDestination(homes[i] + Engine::Vector3(6.0f * std::cos(phase), 0, 6.0f * std::sin(phase)));
        }
        runtime.Frame();
    }
    state.counters["agents_on_mesh"] = onMesh;
    Engine::Debug::SetEchoToStderr(true);
}
BENCHMARK(FrameOfHundredAgentsToMovingDestinations)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
