// What the goal pointer costs: a whole simulated frame of the camp (a tribe of ten,
// every neutral joined, the campfire unlit and no wood, so the pointer names the nearest
// of the camp's trunks) with the pointer on (Arg 1) and off (Arg 0); and the pointer's
// own frame alone, the arrows placed from its cached choice.
#include <benchmark/benchmark.h>

#include "crowd/CrowdController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneFiles.h"
#include "engine/input/Input.h"
#include "state/DataGameState.h"
#include "state/GameStateFormat.h"
#include "world/GoalPointer.h"
#include "bench/SavedGame.h"

namespace {

SavedGame PointerSetUp() {
    return SavedGame([](Template::Data::DataGameState& state) {
        state.NeutralUnitsState.assign(state.NeutralUnitsState.size(), true);
        state.Crowd = {0, 1, 2, 3, 4, 1, 2, 3, 4, 1};
        for (auto& building : state.BuildingStates)
            if (building->BuildingId == "House1") building->BuildingLevel = 1;
        state.ResWood = 0;
    });
}

void CampFrameWithPointer(benchmark::State& state) {
    const SavedGame setUp = PointerSetUp();
    LoadedScene camp(state, "CampScene");
    if (!camp.Loaded) return;
    Engine::Runtime& runtime = camp.Runtime;
    auto* pointer = Engine::FindObjectOfType<Ombrask::Controllers::GoalPointer>();
    if (!pointer) {
        state.SkipWithError("the camp has no goal pointer");
        return;
    }
    pointer->GetGameObject().SetActive(state.range(0) != 0);
    runtime.RunFrames(60);
    for (auto _ : state) runtime.Frame();
}

void GoalPointerOwnFrame(benchmark::State& state) {
    const SavedGame setUp = PointerSetUp();
    LoadedScene camp(state, "CampScene");
    if (!camp.Loaded) return;
    Engine::Runtime& runtime = camp.Runtime;
    runtime.RunFrames(60);
    auto* pointer = Engine::FindObjectOfType<Ombrask::Controllers::GoalPointer>();
    if (!pointer || pointer->Current().Kind == Ombrask::Controllers::GoalKind::None) {
        state.SkipWithError("the pointer shows no goal");
        return;
    }
    // The clock stands still between the calls: no look-up and no new choice, only the arrows.
    for (auto _ : state) pointer->Update();
}

}  // namespace

BENCHMARK(CampFrameWithPointer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(GoalPointerOwnFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000);
