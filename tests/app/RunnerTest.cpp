// The headless runner as a player or a script starts it: the sample scene runs
// its bootstrap, registry and signal bus; bad input ends with a clear message and
// a non-zero exit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/app/RunGame.h"

namespace {

using OmbraskTests::GameRun;

// Each test process gets its own data directory, removed when the process ends.
struct DataDirectory {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("ombrask-runner-test-" + std::to_string(::getpid()));
    ~DataDirectory() { std::filesystem::remove_all(Path); }
};

GameRun RunGame(const std::string& arguments) {
    static const DataDirectory data;
    return OmbraskTests::RunGame("--data-dir " + data.Path.string() + " " + arguments);
}

TEST(HeadlessRunner, TheSampleSceneRunsItsBootstrapRegistryAndSignalBus) {
    // 70 frames of 1/60 s pass the 0.5 s and 1 s beats of the sample's heartbeat.
    const GameRun result = RunGame("--headless --scene SampleScene --frames 70 --seed 3");
    EXPECT_EQ(result.Exit, 0) << result.Output;
    EXPECT_NE(result.Output.find("HeartbeatConfig initialized"), std::string::npos) << result.Output;
    EXPECT_NE(result.Output.find("'Listener A' heard a beat; total 4"), std::string::npos) << result.Output;
    EXPECT_NE(result.Output.find("'Listener B' heard a beat; total 4"), std::string::npos) << result.Output;
    EXPECT_NE(result.Output.find("Toolbox Clear"), std::string::npos) << result.Output;
    EXPECT_EQ(result.Output.find("Error"), std::string::npos) << result.Output;
}

TEST(HeadlessRunner, TheSceneCanBeNamedByItsPath) {
    const GameRun result = RunGame("--headless --scene 0_Project/Scenes/SampleScene --frames 2");
    EXPECT_EQ(result.Exit, 0) << result.Output;
}

TEST(HeadlessRunner, BadInputEndsWithAClearMessageAndANonZeroExit) {
    struct Case {
        const char* Arguments;
        const char* Message;
    };
    const Case cases[] = {
        {"--headless --scene NoSuchScene --frames 1", "could not be loaded"},
        {"--headless --scene SampleScene --assets /nonexistent", "cannot open 'scenes.json'"},
        {"--headless --frames -3", "--frames"},
        {"--headless --no-such-flag", "no-such-flag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const GameRun result = RunGame(c.Arguments);
        EXPECT_NE(result.Exit, 0) << result.Output;
        EXPECT_NE(result.Output.find(c.Message), std::string::npos) << result.Output;
    }
}

}  // namespace
