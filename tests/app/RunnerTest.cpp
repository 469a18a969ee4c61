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
    // The process id is part of the name, so two test processes running at the same time never
    // share a directory. This line only computes the path; nothing in the struct creates the
    // directory.
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("ombrask-runner-test-" + std::to_string(::getpid()));
    // A directory that no run ever created is no problem here, because remove_all reports zero
    // removed entries for a missing path.
    ~DataDirectory() { std::filesystem::remove_all(Path); }
};

// Puts --data-dir before the caller's arguments, so that a run in these tests keeps its saves
// apart from a player's. The inner call must stay qualified: a plain RunGame would find this
// function first and recurse without end.
GameRun RunGame(const std::string& arguments) {
    // Built on the first call and destroyed at normal process exit, so the runs of one process
    // share the directory, and a later run finds what an earlier one left there.
    static const DataDirectory data;
    return OmbraskTests::RunGame("--data-dir " + data.Path.string() + " " + arguments);
}

// 70 frames are about 1.17 s, which is ten frames past the 1 s beat at frame 60, so the second
// beat does not depend on rounding in the clock.
TEST(HeadlessRunner, TheSampleSceneRunsItsBootstrapRegistryAndSignalBus) {
    // 70 frames of 1/60 s pass the 0.5 s and 1 s beats of the sample's heartbeat.
    const GameRun result = RunGame("--headless --scene SampleScene --frames 70 --seed 3");
    EXPECT_EQ(result.Exit, 0) << result.Output;
    EXPECT_NE(result.Output.find("HeartbeatConfig initialized"), std::string::npos) << result.Output;
    EXPECT_NE(result.Output.find("'Listener A' heard a beat; total 4"), std::string::npos) << result.Output;
    EXPECT_NE(result.Output.find("'Listener B' heard a beat; total 4"), std::string::npos) << result.Output;
    EXPECT_NE(result.Output.find("Toolbox Clear"), std::string::npos) << result.Output;
    // Output holds standard error as well, because withErrors defaults to true, so an error line
    // on either stream fails the test even when the exit code is 0.
    EXPECT_EQ(result.Output.find("Error"), std::string::npos) << result.Output;
}

TEST(HeadlessRunner, TheSceneCanBeNamedByItsPath) {
    const GameRun result = RunGame("--headless --scene demos/SampleScene --frames 2");
    EXPECT_EQ(result.Exit, 0) << result.Output;
}

// The file's path as a shell completes it, from the folder that holds assets/, or any
// other path to the same file.
TEST(HeadlessRunner, TheSceneCanBeNamedByItsFile) {
    const std::filesystem::path assets = OMBRASK_DEFAULT_ASSETS_DIR;
    const std::filesystem::path before = std::filesystem::current_path();
    // The child process inherits this working directory, and the relative scene path resolves
    // against it. The directory belongs to the whole process, so it is put back before any check
    // or later run.
    std::filesystem::current_path(assets.parent_path());
    const GameRun relative = RunGame("--headless --scene assets/demos/SampleScene.json --frames 70");
    std::filesystem::current_path(before);
    EXPECT_EQ(relative.Exit, 0) << relative.Output;
    EXPECT_NE(relative.Output.find("'Listener A' heard a beat"), std::string::npos) << relative.Output;

    // An absolute path does not depend on the working directory. Two frames are enough here
    // because the check looks for the start-up message, not for a beat.
    const GameRun absolute =
        RunGame("--headless --scene " + (assets / "demos" / "SampleScene.json").string() + " --frames 2");
    EXPECT_EQ(absolute.Exit, 0) << absolute.Output;
    EXPECT_NE(absolute.Output.find("HeartbeatConfig initialized"), std::string::npos) << absolute.Output;
}

TEST(HeadlessRunner, BadInputEndsWithAClearMessageAndANonZeroExit) {
    struct Case {
        const char* Arguments;
        const char* Message;
    };
    // Several rows sit just past a limit: 5184001 frames against 5184000, 1441 minutes against
    // 1440, and a seed of 2^64, one more than 64 unsigned bits hold. The nan row matters because
    // nan compares false with every bound, so a test for "too low or too high" alone would let it
    // through.
    const Case cases[] = {
        {"--headless --scene NoSuchScene --frames 1", "could not be loaded"},
        {"--headless --scene NoSuchScene --frames 1", "which has CampScene, HuntingScene, GatheringScene, WarScene, SampleScene, WalkingScene"},
        {"--headless --scene assets/NoSuchScene.json --frames 1", "not in the scene list"},
        {"--headless --scene SampleScene --assets /nonexistent", "cannot open 'scenes.json'"},
        {"--headless --frames -3", "--frames"},
        {"--headless --frames 5184001", "--frames: expected a number of frames from 0 to 5184000"},
        {"--headless --frames 1.5", "--frames: expected a number of frames"},
        {"--headless --frames 1 --seed -1", "--seed: expected a whole number from 0 to 18446744073709551615"},
        {"--headless --frames 1 --seed 18446744073709551616", "--seed: expected a whole number"},
        {"--headless --frames 1 --size 99999999999x720", "--size: expected WxH"},
        {"--headless --frames 1 --size 640x480x2", "--size: expected WxH"},
        {"--headless --bot --minutes nan", "--minutes: expected minutes of play above 0 and at most 1440"},
        {"--headless --bot --minutes inf", "--minutes: expected minutes"},
        {"--headless --bot --minutes 0", "--minutes: expected minutes"},
        {"--headless --bot --minutes 1441", "--minutes: expected minutes"},
        {"--headless --no-such-flag", "no-such-flag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const GameRun result = RunGame(c.Arguments);
        // A crash also gives a non-zero or -1 exit, so the message check below is what tells a
        // reported refusal from a broken run.
        EXPECT_NE(result.Exit, 0) << result.Output;
        EXPECT_NE(result.Output.find(c.Message), std::string::npos) << result.Output;
    }
}

}  // namespace
