// The steered chief's step: NavMeshAgent::Walk beside the plain Move it builds on,
// on open ground (one slide) and pushed head-on at a long wall (the slide, then both
// ways round probed and refused: the most a step can ask). Each runs one step and
// no frame, so the figure is the step alone.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"

namespace {

enum Step { kMove = 0, kWalk = 1 };

// A 40 by 40 ground with a fence 12 units long across x = 0; the agent in front of it.
Engine::NavMeshAgent& BuildFence(Engine::Runtime& runtime, Engine::Vector3 at) {
    runtime.CreateScene("WalkBench");
    Engine::GameObject& ground = Engine::GameObject::Create("Ground");
    ground.AddComponent<Engine::NavMeshSurface>().Size = {40, 40};
    Engine::GameObject& fence = Engine::GameObject::Create("Fence");
    fence.GetTransform().SetPosition({0, 0.6f, 0});
    fence.AddComponent<Engine::NavMeshObstacle>().Size = {0.3f, 1.2f, 12.0f};
    Engine::GameObject& chief = Engine::GameObject::Create("Chief");
    chief.GetTransform().SetPosition(at);
    Engine::NavMeshAgent& agent = chief.AddComponent<Engine::NavMeshAgent>();
    agent.Radius = 0.35f;
    runtime.RunFrames(3);
    return agent;
}

void Steer(Engine::NavMeshAgent& agent, Step step, const Engine::Vector3& offset) {
    if (step == kWalk)
        agent.Walk(offset);
    else
        agent.Move(offset);
}

void StepOnOpenGround(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    Engine::Runtime runtime;
    Engine::NavMeshAgent& agent = BuildFence(runtime, {-10, 0, 0});
    const Step step = static_cast<Step>(state.range(0));
    float sign = 1;
    for (auto _ : state) {
        Steer(agent, step, Engine::Vector3(0, 0, 0.07f * sign));
        sign = -sign;
    }
    Engine::Debug::SetEchoToStderr(true);
}
BENCHMARK(StepOnOpenGround)->Arg(kMove)->Arg(kWalk)->Unit(benchmark::kNanosecond);

void StepHeadOnIntoALongFence(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    Engine::Runtime runtime;
    Engine::NavMeshAgent& agent = BuildFence(runtime, {-3, 0, 0});
    const Step step = static_cast<Step>(state.range(0));
    for (int i = 0; i < 60; ++i) Steer(agent, step, Engine::Vector3(0.07f, 0, 0));  // up against it
    for (auto _ : state) Steer(agent, step, Engine::Vector3(0.07f, 0, 0));
    Engine::Debug::SetEchoToStderr(true);
}
BENCHMARK(StepHeadOnIntoALongFence)->Arg(kMove)->Arg(kWalk)->Unit(benchmark::kNanosecond);

}  // namespace
