// A build that leaves its folder still runs: the executable finds its assets beside
// itself, whether it was copied with them, installed with them, or started by name
// through PATH from another working folder; without them it says where it looked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/RunGame.h"
#include "tests/support/TempDataDir.h"

namespace {

namespace fs = std::filesystem;
using OmbraskTests::GameRun;
using OmbraskTests::RunCommand;

// What the build puts beside the executable: the executable and its assets (a link
// in the build folder, copied here as the files it points at).
void CopyBuild(const fs::path& to, bool withAssets) {
    const fs::path binary = OMBRASK_BINARY;
    fs::create_directories(to);
    fs::copy_file(binary, to / "ombrask");
    if (withAssets) fs::copy(binary.parent_path() / "assets", to / "assets", fs::copy_options::recursive);
}

// The command, from a working folder far from the source tree and the build.
GameRun RunFromRoot(const std::string& command) { return RunCommand("cd / && " + command); }

TEST(CopiedBuild, RunsFromAnotherFolderWithTheAssetsBesideIt) {
    const OmbraskTests::TempDataDir folder("ombrask-copied-build");
    const fs::path copy = folder.Root / "game";
    CopyBuild(copy, true);
    const std::string play = " --headless --frames 60 --data-dir " + (folder.Root / "data").string();
    struct Case {
        const char* What;
        std::string Command;
    };
    const Case cases[] = {
        {"by its path", (copy / "ombrask").string() + play},
        // argv[0] is then a bare name that is no file in the working folder.
        {"by name through PATH", "PATH=" + copy.string() + ":\"$PATH\" ombrask" + play},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const GameRun run = RunFromRoot(c.Command);
        EXPECT_EQ(run.Exit, 0) << run.Output;
        EXPECT_NE(run.Output.find("ran 60 frames of 'CampScene'"), std::string::npos) << run.Output;
    }
}

TEST(CopiedBuild, AnInstalledGameRunsFromItsOwnFolder) {
    const OmbraskTests::TempDataDir folder("ombrask-installed");
    const fs::path prefix = folder.Root / "game";
    const GameRun install = RunCommand(std::string("\"") + OMBRASK_CMAKE + "\" --install \"" + OMBRASK_BUILD_DIR +
                                       "\" --prefix \"" + prefix.string() + "\"");
    ASSERT_EQ(install.Exit, 0) << install.Output;
    ASSERT_FALSE(fs::is_symlink(prefix / "assets")) << "the install copies the assets";
    const GameRun run = RunFromRoot((prefix / "ombrask").string() + " --headless --frames 60 --data-dir " +
                                    (folder.Root / "data").string());
    EXPECT_EQ(run.Exit, 0) << run.Output;
    EXPECT_NE(run.Output.find("ran 60 frames of 'CampScene'"), std::string::npos) << run.Output;
}

// No path of the machine that built it is compiled in: without assets beside it the
// executable stops and names the folder it looked in, and --assets still serves.
TEST(CopiedBuild, WithoutItsAssetsItSaysWhereItLookedAndTakesAFolderFromTheCommandLine) {
    const OmbraskTests::TempDataDir folder("ombrask-copied-bare");
    const fs::path copy = folder.Root / "a" / "b" / "c" / "d";
    CopyBuild(copy, false);
    const std::string data = " --data-dir " + (folder.Root / "data").string();

    const GameRun bare = RunFromRoot((copy / "ombrask").string() + " --headless --frames 60" + data);
    EXPECT_EQ(bare.Exit, 1) << bare.Output;
    EXPECT_NE(bare.Output.find("no assets (a folder assets/ with scenes.json) beside the executable in '" +
                               copy.string() + "'"),
              std::string::npos)
        << bare.Output;
    EXPECT_NE(bare.Output.find("--assets"), std::string::npos) << bare.Output;

    const fs::path assets = fs::path(OMBRASK_BINARY).parent_path() / "assets";
    const GameRun given =
        RunFromRoot((copy / "ombrask").string() + " --headless --frames 60 --assets " + assets.string() + data);
    EXPECT_EQ(given.Exit, 0) << given.Output;
    EXPECT_NE(given.Output.find("ran 60 frames of 'CampScene'"), std::string::npos) << given.Output;
}

}  // namespace
