// The renderer's CPU work for one frame, without the GPU: the static batches'
// check, the sun's shadow fit, and the draw list (culling every renderer and batch
// for the camera and the sun, grouping by mesh, filling the instance records), for
// the camp with a tribe of ten and the hunting grounds with thirty, on a portrait
// phone screen, after two seconds of play. The budget is 1 ms per frame. The
// counters give the frame's draw calls (the sky's included), instances and triangles.
//
// The same frames drawn for real (CampRenderFrame, HuntingRenderFrame): a hidden
// window with an OpenGL context (a display is needed: bench/figures.sh runs under
// xvfb-run when there is none), the renderer made as the game makes it, and the
// time of its own frame work up to the last call of the 3D scene, the calls issued
// (RenderStats::SceneCpuMilliseconds), as the iteration's time; budget 1 ms. The
// swap (where the driver finishes the frame and a software rasteriser draws it) is
// kept out and given as a counter. What stays in is the driver's work inside the
// calls: Mesa's software driver (llvmpipe, under Xvfb) shades the vertices there
// and, when the main pass first samples the shadow map, waits for its rasteriser to
// finish drawing the map, some 5-15 ms that a GPU's driver does not spend on the
// CPU. (Mesa's driver thread, mesa_glthread, would move that work off the game's
// thread, but Mesa 22 hangs with it inside a frame now and then.)
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneFiles.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShadowMap.h"
#include "engine/render/StaticBatch.h"
#include "engine/render/Window.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/GameStateFormat.h"
#include "bench/SavedGame.h"

namespace {

// A save whose tribe has `members` members (the chief and cavemen of the four kinds).
SavedGame TribeSave(int members) {
    return SavedGame([members](Template::Data::DataGameState& state) {
        state.Crowd.clear();
        for (int i = 0; i < members; ++i) state.Crowd.push_back(i == 0 ? 0 : 1 + i % 4);
    });
}

void RenderListFrame(benchmark::State& state, const char* sceneName, int members) {
    const SavedGame save = TribeSave(members);
    Engine::Runtime runtime;
    Engine::SceneFiles scenes;
    runtime.SetSceneSource(&scenes);
    const Engine::Vector2 screen{1080, 1920};
    Engine::Input::SetScreenSize(screen);
    if (!runtime.LoadScene(sceneName)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    runtime.RunFrames(120);
    const Engine::Camera* camera = Engine::Camera::Main();
    Engine::CameraView view = camera ? camera->View() : Engine::CameraView::Default(screen);
    view.ScreenSize = screen;
    const Engine::Light* light = Engine::Light::Main();
    const Engine::Vector3 sunTravel = light ? light->Direction() : Engine::Vector3(0.3f, -1, 0.4f);
    const float shadowDistance = light ? light->ShadowDistance : 40.0f;
    Engine::StaticBatch::Rebuild();  // the merge itself happens once, at the first drawn frame

    Engine::DrawList list;
    for (auto _ : state) {
        Engine::StaticBatch::Rebuild();
        float texel = 0;
        const glm::mat4 sun = Engine::ShadowMap::FitViewProjection(view, sunTravel, shadowDistance, 2048, texel);
        list.Build(view, &sun);
        benchmark::DoNotOptimize(list.Instances().data());
    }
    state.counters["renderers"] = static_cast<double>(Engine::MeshRenderer::EnabledRenderers().size());
    state.counters["draw_calls"] = static_cast<double>(list.MainCommands().size() + list.ShadowCommands().size() + 1);
    state.counters["instances"] = static_cast<double>(list.Instances().size());
    state.counters["triangles"] = static_cast<double>(list.LastCounts().Triangles);
}

void RenderFrame(benchmark::State& state, const char* sceneName, int members) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display to open an OpenGL context on (run under xvfb-run, as bench/figures.sh does)");
        return;
    }
    const SavedGame save = TribeSave(members);
    Engine::Runtime runtime(Engine::RuntimeSettings{.Headless = false});
    Engine::SceneFiles scenes;
    runtime.SetSceneSource(&scenes);
    Engine::WindowSettings settings;
    settings.Width = 1080;
    settings.Height = 1920;
    settings.Hidden = true;
    settings.Resizable = false;
    settings.VSync = false;  // the swap must not wait for a display
    settings.Multisample = 0;
    std::string error;
    std::unique_ptr<Engine::Window> window = Engine::Window::Create(settings, error);
    if (!window) {
        state.SkipWithError(("no OpenGL window: " + error).c_str());
        return;
    }
    std::unique_ptr<Engine::Renderer> renderer = Engine::Renderer::Create(*window, error);
    if (!renderer) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    if (!runtime.LoadScene(sceneName)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    constexpr double kStep = 1.0 / 60.0;
    for (int i = 0; i < 120; ++i) runtime.Frame(kStep);  // the meshes and batches are uploaded by then

    double swapMilliseconds = 0;
    for (auto _ : state) {
        runtime.Frame(kStep);
        const Engine::RenderStats& stats = Engine::Renderer::Stats();
        state.SetIterationTime(stats.SceneCpuMilliseconds / 1000.0);
        swapMilliseconds += stats.SwapMilliseconds;
    }
    const Engine::RenderStats& stats = Engine::Renderer::Stats();
    state.counters["swap_ms"] = benchmark::Counter(swapMilliseconds, benchmark::Counter::kAvgIterations);
    state.counters["draw_calls"] = stats.DrawCalls;
    state.counters["shadow_calls"] = stats.ShadowDrawCalls;
    state.SetLabel(window->Description());
    if (!runtime.HasQuit()) runtime.Quit();
    renderer.reset();  // before the runtime it belongs to
}

// The merge of a forest of 300 trees (a cylinder trunk and a cone crown each, with
// four small berries): every batch rebuilt, as when a static object changes.
void StaticBatchRebuild(benchmark::State& state) {
    Engine::Runtime runtime;
    runtime.CreateScene("Forest");
    Engine::GameObject& forest = Engine::GameObject::Create("Forest");
    auto part = [](Engine::GameObject& tree, Engine::PrimitiveType type, Engine::Vector3 at, Engine::Vector3 size) {
        Engine::GameObject& object = Engine::GameObject::Create("Part", tree.GetTransform());
        object.GetTransform().SetLocalPosition(at);
        auto& renderer = object.AddComponent<Engine::MeshRenderer>();
        renderer.Mesh = type;
        renderer.Size = size;
        renderer.Segments = 8;
    };
    for (int i = 0; i < 300; ++i) {
        Engine::GameObject& tree = Engine::GameObject::Create("Tree", forest.GetTransform());
        tree.GetTransform().SetPosition({static_cast<float>(i % 20) * 3, 0, static_cast<float>(i / 20) * 3});
        part(tree, Engine::PrimitiveType::Cylinder, {0, 0.75f, 0}, {0.4f, 1.5f, 0.4f});
        part(tree, Engine::PrimitiveType::Cone, {0, 2.5f, 0}, {2, 2.5f, 2});
        for (int b = 0; b < 4; ++b)
            part(tree, Engine::PrimitiveType::Sphere, {0.6f * static_cast<float>(b - 2), 2, 0.8f},
                 Engine::Vector3(0.15f));
    }
    Engine::StaticBatch::Combine(forest);
    for (auto _ : state) {
        Engine::StaticBatch::MarkChanged();
        benchmark::DoNotOptimize(Engine::StaticBatch::Rebuild());
    }
    state.counters["vertices"] = static_cast<double>(Engine::StaticBatch::Stats().Vertices);
}

void CampRenderList(benchmark::State& state) { RenderListFrame(state, "CampScene", 10); }
void HuntingRenderList(benchmark::State& state) { RenderListFrame(state, "HuntingScene", 30); }
void CampRenderFrame(benchmark::State& state) { RenderFrame(state, "CampScene", 10); }
void HuntingRenderFrame(benchmark::State& state) { RenderFrame(state, "HuntingScene", 30); }

}  // namespace

BENCHMARK(StaticBatchRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(CampRenderList)->Unit(benchmark::kMicrosecond);
BENCHMARK(HuntingRenderList)->Unit(benchmark::kMicrosecond);
BENCHMARK(CampRenderFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(HuntingRenderFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
