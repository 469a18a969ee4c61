// The renderer's CPU work for one frame, without the GPU: the static batches'
// check, the sun's shadow fit, and the draw list (culling every renderer and batch
// for the camera and the sun, grouping by mesh, filling the instance records), for
// the camp with a tribe of ten and the hunting grounds with thirty, on a portrait
// phone screen, after two seconds of play. The budget is 1 ms per frame. The
// counters give the frame's draw calls (the sky's included), instances and triangles.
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
#include "engine/render/ShadowMap.h"
#include "engine/render/StaticBatch.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/GameStateFormat.h"

namespace {

// A save whose tribe has `members` members (the chief and cavemen of the four kinds).
class TribeSave {
public:
    explicit TribeSave(int members) {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        std::string pattern = (std::filesystem::temp_directory_path() / "ombrask-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) _root = pattern;
        Engine::DataDirectory::SetOverride(_root);
        Velkor::Common::ToolBox::Clear();
        auto config = Engine::AssetDatabase::Instance().Load<Template::Configs::ConfigMain>("configs/ConfigMain.json");
        auto state = std::make_shared<Template::Data::DataGameState>(*config->InitGameState);
        state->NeutralUnitsState.assign(state->NeutralUnitsState.size(), true);
        state->Crowd.clear();
        for (int i = 0; i < members; ++i) state->Crowd.push_back(i == 0 ? 0 : 1 + i % 4);
        Velkor::Common::ToolSaver::Instance().IsUseCash = false;
        Velkor::Common::ToolSaver::Instance().Save("/saves", state);
    }
    ~TribeSave() {
        Velkor::Common::ToolBox::Clear();
        Engine::DataDirectory::SetOverride({});
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
        Engine::Debug::SetEchoToStderr(true);
    }
    TribeSave(const TribeSave&) = delete;
    TribeSave& operator=(const TribeSave&) = delete;

private:
    std::filesystem::path _root;
};

void RenderListFrame(benchmark::State& state, const char* sceneName, int members) {
    TribeSave save(members);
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

}  // namespace

BENCHMARK(StaticBatchRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(CampRenderList)->Unit(benchmark::kMicrosecond);
BENCHMARK(HuntingRenderList)->Unit(benchmark::kMicrosecond);
