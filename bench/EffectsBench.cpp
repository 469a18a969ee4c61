// What the pictures of play cost a frame: units flying into a loading building (a
// unit sent every 0.15 s, about three in the air) and the hit marks of a fight (twenty
// hurt bodies of six parts with their health bars turned to the camera, one of them
// hit, and so flashing, each frame). The objects are bare: the figure is the effects' own update, no drawing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "camp/LoadingFlights.h"
#include "crowd/HurtDisplay.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace {

using Ombrask::Controllers::HurtDisplay;
using Ombrask::Controllers::LoadedResource;
using Ombrask::Controllers::LoadingFlights;

void LoadingFlightsFrame(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    Velkor::Common::RegisterGameTypes();
    Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
    Engine::Runtime runtime;
    Engine::GameObject& root = Engine::GameObject::Create("Root", &runtime.CreateScene("Effects"));
    Engine::GameObject& building = Engine::GameObject::Create("Building", root.GetTransform());
    building.GetTransform().SetPosition({0, 0, 9});
    auto& flights = Engine::GameObject::Create("Loading Flights", root.GetTransform()).AddComponent<LoadingFlights>();
    flights.WoodUnit = *Engine::AssetDatabase::Instance().LoadTemplate("templates/flights/WoodUnit.json");
    runtime.RunFrames(1);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 9 == 0) flights.Launch(LoadedResource::Wood, {3, 1.2f, 0}, building.GetTransform());
        runtime.Frame();
    }
    state.counters["in flight"] = flights.InFlight();
    state.counters["units made"] = flights.Made(LoadedResource::Wood);
    Engine::Destroy(root);
    runtime.Frame();
}

void HurtDisplayFrame(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    Velkor::Common::RegisterGameTypes();
    Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
    Engine::Runtime runtime;
    Engine::GameObject& root = Engine::GameObject::Create("Root", &runtime.CreateScene("Effects"));
    Engine::GameObject& camera = Engine::GameObject::Create("Main Camera", root.GetTransform());
    camera.SetTag("MainCamera");
    camera.AddComponent<Engine::Camera>();
    auto& display = Engine::GameObject::Create("Hurt Display", root.GetTransform()).AddComponent<HurtDisplay>();
    std::vector<Engine::GameObject*> bodies;
    for (int i = 0; i < 20; ++i) {
        Engine::GameObject& body = Engine::GameObject::Create("Body " + std::to_string(i), root.GetTransform());
        body.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        for (int part = 0; part < 6; ++part)  // a body of six parts, as a caveman's
            Engine::GameObject::Create("Part", body.GetTransform()).AddComponent<Engine::MeshRenderer>();
        bodies.push_back(&body);
        display.Hit(body, 3, 5);
    }
    runtime.RunFrames(1);
    int frame = 0;
    for (auto _ : state) {
        display.Hit(*bodies[static_cast<std::size_t>(frame++ % 20)], 3, 5);
        runtime.Frame();
    }
    Engine::Destroy(root);
    runtime.Frame();
}

}  // namespace

BENCHMARK(LoadingFlightsFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(HurtDisplayFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
