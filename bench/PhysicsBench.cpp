// One physics step of a busy scene: 100 dynamic bodies resting or falling on a
// static ground, and 100 trigger volumes moved by script each step (as cavemen's
// pickup reach does), so that trigger contacts begin and end.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

void PhysicsStep(benchmark::State& state) {
    Engine::Runtime rt;
    rt.CreateScene("Bench");
    Engine::GameObject& ground = Engine::GameObject::Create("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<Engine::BoxCollider>().Size = {200, 1, 200};
    for (int i = 0; i < 100; ++i) {
        Engine::GameObject& body = Engine::GameObject::Create("Body " + std::to_string(i));
        body.GetTransform().SetPosition({(i % 10) * 3.0f, 0.5f + (i / 10) * 0.3f, (i / 10) * 3.0f});
        body.AddComponent<Engine::SphereCollider>().Radius = 0.5f;
        body.AddComponent<Engine::Rigidbody>();
    }
    std::vector<Engine::Transform*> triggers;
    for (int i = 0; i < 100; ++i) {
        Engine::GameObject& trigger = Engine::GameObject::Create("Trigger " + std::to_string(i));
        auto& capsule = trigger.AddComponent<Engine::CapsuleCollider>();
        capsule.IsTrigger = true;
        capsule.Radius = 0.6f;
        trigger.GetTransform().SetPosition({(i % 10) * 3.0f + 1.5f, 1, (i / 10) * 3.0f});
        triggers.push_back(&trigger.GetTransform());
    }
    rt.RunFrames(60);  // settle
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Current();
    int frame = 0;
    for (auto _ : state) {
        // Sway each trigger across its neighbouring body and back.
        const float offset = (frame++ % 60 < 30) ? -0.05f : 0.05f;
        for (Engine::Transform* trigger : triggers) trigger->Translate({offset, 0, 0}, Engine::Space::World);
        world.FixedStep();
    }
    state.counters["contacts"] = world.TriggerContactCount();
}
BENCHMARK(PhysicsStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
