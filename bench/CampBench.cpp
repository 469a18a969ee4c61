// A whole simulated frame of the camp scene as the game ships it (logic, physics,
// navigation, the HUD and the context dialogs; no drawing), with a tribe of ten
// gathered and the chief standing at the campfire: its dialog is open and follows
// the campfire on screen, and the buildings around load and rise. Also the cost of
// loading the camp scene itself (the scene change a player waits through).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneFiles.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/platform/DataDirectory.h"
#include "engine/input/Input.h"
#include "app/GameTypes.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/GameStateFormat.h"
#include "bench/SavedGame.h"

namespace {

// A save of a camp whose neutral cavemen have all joined, with a tribe of ten and
// a stock to load into the buildings.
SavedGame CampSetUp() {
    return SavedGame([](Template::Data::DataGameState& state) {
        state.Crowd = {0, 1, 2, 3, 4, 1, 2, 3, 4, 1};
        for (auto& building : state.BuildingStates)
            if (building->BuildingId == "House1") building->BuildingLevel = 1;
        state.ResWood = state.ResFood = state.ResSkins = 100000;
    });
}

void CampFrame(benchmark::State& state) {
    const SavedGame setUp = CampSetUp();
    LoadedScene camp(state, "CampScene");
    if (!camp.Loaded) return;
    Engine::Runtime& runtime = camp.Runtime;
    runtime.RunFrames(2);
    auto* crowd = Engine::FindObjectOfType<Ombrask::Controllers::CrowdController>();
    crowd->Members.front()->Agent()->Warp({0, 0, 5.8f});  // inside the campfire's ring
    runtime.RunFrames(60);
    for (auto _ : state) runtime.Frame();
    state.counters["members"] = static_cast<double>(crowd->Members.size());
}

void CampSceneLoad(benchmark::State& state) {
    const SavedGame setUp = CampSetUp();
    Engine::Runtime runtime;
    Engine::SceneFiles scenes;
    runtime.SetSceneSource(&scenes);
    for (auto _ : state) {
        if (!runtime.LoadScene("CampScene")) {
            state.SkipWithError("CampScene did not load");
            return;
        }
        runtime.Frame();  // the first frame bakes the navigation mesh and builds the crowd
    }
}

}  // namespace

BENCHMARK(CampFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(CampSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(10);
