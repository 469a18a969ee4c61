// Building a play scene's objects from its file, as a scene change does before
// anything starts: reading the file, copying the templates, placing the scattered
// and the tabled props. No lifecycle and no navigation bake (CampBench measures a
// whole camp load with its first frame).
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneFiles.h"
#include "app/GameTypes.h"

namespace {

const char* const kScenes[] = {"CampScene", "HuntingScene", "GatheringScene", "WarScene"};

void SceneBuild(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    Velkor::Common::RegisterGameTypes();
    Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
    Engine::SceneFiles files;
    Engine::SceneSource::Entry entry;
    if (!files.Resolve(kScenes[state.range(0)], entry)) {
        state.SkipWithError("the scene is not in the scene list");
        return;
    }
    state.SetLabel(entry.Name);
    int objects = 0;
    for (auto _ : state) {
        Engine::Scene scene(entry.Name, entry.Path, false);
        if (!files.Populate(scene)) {
            state.SkipWithError("the scene did not build");
            return;
        }
        objects = scene.RootCount();
    }
    state.counters["roots"] = objects;
    Engine::Debug::SetEchoToStderr(true);
}

}  // namespace

BENCHMARK(SceneBuild)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
