// One frame of 100 objects walking after targets with FollowController and
// AbsoluteMovementController (joystick writes, turning, stepping), no physics or
// navigation; and the same walkers steered along planned paths with
// NavMeshFollowController on a 100 by 100 ground.
#include <benchmark/benchmark.h>

#include <cmath>

#include "crowd/AbsoluteMovementController.h"
#include "crowd/CustomJoystick.h"
#include "crowd/FollowController.h"
#include "crowd/NavMeshFollowController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"

namespace {

// Both benchmarks share this body, so walkers, target and motion are the same and the difference
// in their times is the price of path steering, the agents' own work included.
template <class Follower>
void FrameOfHundredFollowers(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    Engine::Runtime runtime;
    runtime.CreateScene("MovementBench");
    // Decided at compile time: the straight variant gets neither ground nor agents, so no
    // navigation enters its time.
    if constexpr (std::is_same_v<Follower, Velkor::Movement::NavMeshFollowController>)
        Engine::GameObject::Create("Ground").AddComponent<Engine::NavMeshSurface>().Size = {100, 100};
    Engine::GameObject& target = Engine::GameObject::Create("Target");
    for (int i = 0; i < 100; ++i) {
        Engine::GameObject& walker = Engine::GameObject::Create("Walker");
        // Kept inactive until the components and the target are all in place, so that none runs
        // half set up.
        walker.SetActive(false);
        // Ten by ten grid, 8 units apart, from -40 to 32 on both axes: walker 37 stands at x = 16,
        // z = -16.
        walker.GetTransform().SetPosition({static_cast<float>(i % 10) * 8 - 40, 0, static_cast<float>(i / 10) * 8 - 40});
        walker.AddComponent<Velkor::Movement::CustomJoystick>().Sensitivity = 0.1f;
        walker.AddComponent<Velkor::Movement::AbsoluteMovementController>().MaxSpeed = 3;
        if constexpr (std::is_same_v<Follower, Velkor::Movement::NavMeshFollowController>)
            walker.AddComponent<Engine::NavMeshAgent>();
        walker.AddComponent<Follower>().SetFollowObject(target);
        walker.SetActive(true);
    }
    // Start-up work, such as the first bake of the mesh, stays out of the timed loop.
    runtime.RunFrames(5);
    int frame = 0;
    for (auto _ : state) {
        // The target circles, so every walker keeps turning and walking.
        const float angle = static_cast<float>(++frame) * 0.02f;
        // A step of 0.02 radians at radius 30 moves the target about 0.6 units a frame, a full
        // circle in some 314 frames.
        target.GetTransform().SetPosition({30 * std::cos(angle), 0, 30 * std::sin(angle)});
        runtime.Frame();
    }
    // The echo setting is static and outlives this run, so it is switched back on for whatever
    // runs next.
    Engine::Debug::SetEchoToStderr(true);
}

void FrameOfHundredStraightFollowers(benchmark::State& state) {
    FrameOfHundredFollowers<Velkor::Movement::FollowController>(state);
}
void FrameOfHundredPathFollowers(benchmark::State& state) {
    FrameOfHundredFollowers<Velkor::Movement::NavMeshFollowController>(state);
}

BENCHMARK(FrameOfHundredStraightFollowers)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameOfHundredPathFollowers)->Unit(benchmark::kMicrosecond);

}  // namespace
