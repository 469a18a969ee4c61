// A save followed by a load of the game state, in memory and through the save
// file, for a typical state and a large one (200 buildings, 100 members). The same
// round trips with Mono's BinaryFormatter are measured by bench/save_vs_mono.sh.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "state/GameStateFormat.h"

namespace {

using Template::Data::DataGameState;

// Builds the same state for the same counts apart from the closing time, which is read from the
// clock. Both benchmarks call it before their timed loop, so construction is not part of the
// figure.
std::shared_ptr<DataGameState> MakeState(int buildings, int members) {
    auto state = std::make_shared<DataGameState>();
    for (int i = 0; i < buildings; ++i) {
        auto building = std::make_shared<Template::Data::BuildingState>();
        // The index suffix keeps the ids distinct: 0 gives "House0", 1 "Building1", 3 "House3".
        building->BuildingId = (i % 3 == 0 ? "House" : "Building") + std::to_string(i);
        building->BuildingLevel = i % 4;
        building->LoadedResources = std::make_shared<Ombrask::Controllers::BuildingRequirements>();
        building->LoadedResources->ResWood = i;
        // Odd indices get a dependency object and even ones are left without this assignment, so
        // half the buildings carry the extra nested object.
        if (i % 2) {
            building->LoadedResources->BuildAfter =
                std::make_shared<Ombrask::Controllers::BuildingRequirements::BuildDependency>();
            building->LoadedResources->BuildAfter->BuildingId = "Campfire";
            building->LoadedResources->BuildAfter->Level = 1;
        }
        state->BuildingStates.push_back(building);
    }
    for (int i = 0; i < members; ++i) state->Crowd.push_back(i % 5);
    state->NeutralUnitsState.assign(8, true);
    state->ResWood = 120;
    state->AppClosedDateTime = Engine::LocalClock::Now();
    return state;
}

void Args(benchmark::internal::Benchmark* b) {
    // The order matters: range(0) is read as buildings and range(1) as members, so {200, 100} is
    // the large state.
    b->Args({4, 5})->Args({200, 100})->ArgNames({"buildings", "members"})->Unit(benchmark::kMicrosecond);
}

void SaveRoundTripInMemory(benchmark::State& run) {
    const auto state = MakeState(static_cast<int>(run.range(0)), static_cast<int>(run.range(1)));
    for (auto _ : run) {
        // The bytes stay in a local because decoding reads them through a raw pointer and length.
        const std::string bytes = Template::Data::EncodeGameState(*state);
        std::string error;
        benchmark::DoNotOptimize(Template::Data::DecodeGameState(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error));
    }
}
BENCHMARK(SaveRoundTripInMemory)->Apply(Args);

void SaveRoundTripThroughTheFile(benchmark::State& run) {
    // The process id in the name keeps benchmarks running at the same time out of each other's
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / ("ombrask-save-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Must come before the first Save, so that "/saves" is resolved against the scratch directory.
    Engine::DataDirectory::SetOverride(dir);
    const auto state = MakeState(static_cast<int>(run.range(0)), static_cast<int>(run.range(1)));
    auto& saver = Velkor::Common::ToolSaver::Instance();
    for (auto _ : run) {
        saver.Save("/saves", state);
        benchmark::DoNotOptimize(saver.Load<DataGameState>("/saves"));
    }
    // Drops the override before the directory it names is deleted.
    Engine::DataDirectory::SetOverride({});
    std::filesystem::remove_all(dir);
}
BENCHMARK(SaveRoundTripThroughTheFile)->Apply(Args);

}  // namespace
