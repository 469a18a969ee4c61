// A save interrupted at any moment (the app killed, the power gone) leaves a file
// that loads to one complete state: the one before or the one being written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "state/GameStateFormat.h"

namespace {

using Template::Data::DataGameState;
using Velkor::Common::ToolSaver;

// The marker goes into every building's level, every crowd entry and ResWood, and the count sets
// the length of both lists. One number therefore tells the checks which lengths belong together: a
// ResWood of 1 goes with 2 entries, a ResWood of 2 with 300.
std::shared_ptr<DataGameState> StateOfSize(int buildings, int marker) {
    auto state = std::make_shared<DataGameState>();
    for (int i = 0; i < buildings; ++i) {
        auto building = std::make_shared<Template::Data::BuildingState>();
        building->BuildingId = "House" + std::to_string(i);
        building->BuildingLevel = marker;
        building->LoadedResources = std::make_shared<Ombrask::Controllers::BuildingRequirements>();
        state->BuildingStates.push_back(building);
    }
    state->Crowd.assign(static_cast<std::size_t>(buildings), marker);
    state->ResWood = marker;
    return state;
}

TEST(SaveCrash, ASaveKilledAtRandomMomentsAlwaysLeavesOneCompleteState) {
    const auto dir = std::filesystem::temp_directory_path() / ("ombrask-crash-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Engine::DataDirectory::SetOverride(dir);
    // Two states of very different sizes, so that a torn write could not pass for either.
    const auto small = StateOfSize(2, 1);
    const auto large = StateOfSize(300, 2);
    // The parent saves once before the first fork, so a child killed before it finishes a single
    // save still leaves a file to load.
    ToolSaver::Instance().Save("/saves", large);

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> waitMicroseconds(50, 4000);
    int kills = 0;
    for (int round = 0; round < 300; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Engine::Debug::SetEchoToStderr(false);
            // The loop has no exit, so the child never reaches the checks below. Even turns save
            // the small state and odd turns the large one, so successive saves differ in length.
            for (int i = 0;; ++i) ToolSaver::Instance().Save("/saves", i % 2 ? large : small);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(waitMicroseconds(random)));
        ::kill(child, SIGKILL);
        // waitpid returns once the child is gone, so nothing writes while the parent reads. The
        // status tells a death by signal from an ordinary exit, which would leave the count below
        // 300.
        int status = 0;
        ::waitpid(child, &status, 0);
        kills += WIFSIGNALED(status) ? 1 : 0;

        Engine::LogCapture capture;
        auto loaded = ToolSaver::Instance().Load<DataGameState>("/saves");
        ASSERT_TRUE(loaded) << "round " << round << ": " << testing::PrintToString(capture.Lines());
        ASSERT_TRUE(loaded->ResWood == 1 || loaded->ResWood == 2);
        const std::size_t expected = loaded->ResWood == 1 ? 2 : 300;
        ASSERT_EQ(loaded->BuildingStates.size(), expected);
        ASSERT_EQ(loaded->Crowd.size(), expected);
    }
    EXPECT_EQ(kills, 300);
    Engine::DataDirectory::SetOverride({});
    std::filesystem::remove_all(dir);
}

}  // namespace
