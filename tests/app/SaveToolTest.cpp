// The save tools as support would use them: export a real save made by the game,
// import it back, and refuse damaged or foreign input without touching a save.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/app/RunGame.h"

namespace {

namespace fs = std::filesystem;

using OmbraskTests::RunGame;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SaveTool : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A real save: the sample scene's game controller writes it when the scene ends.
        ASSERT_EQ(RunGame("--headless --frames 2 --data-dir " + dir.string()).Exit, 0);
        ASSERT_TRUE(fs::exists(save));
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir = fs::temp_directory_path() / ("ombrask-save-tool-test-" + std::to_string(::getpid()));
    fs::path save = dir / "saves_DataGameState";
};

TEST_F(SaveTool, ExportPrintsTheGamesSaveAndImportWritesTheSameBytes) {
    const OmbraskTests::GameRun exported = RunGame("--data-dir " + dir.string() + " save export", false);
    ASSERT_EQ(exported.Exit, 0);
    const nlohmann::json state = nlohmann::json::parse(exported.Output);
    EXPECT_EQ(state["Crowd"], nlohmann::json::array({0}));
    EXPECT_EQ(state["AppClosedDateTime"]["Kind"], "Local");
    EXPECT_EQ(state["BuildingStates"][1]["BuildingId"], "House1");
    EXPECT_EQ(state["BuildingStates"][1]["LoadedResources"]["ResWood"], 0);
    EXPECT_TRUE(state["BuildingStates"][1]["LoadedResources"]["BuildAfter"].is_null());

    std::ofstream(dir / "state.json") << exported.Output;
    const fs::path copy = dir / "copy.bin";
    ASSERT_EQ(RunGame("save import " + (dir / "state.json").string() + " " + copy.string()).Exit, 0);
    EXPECT_EQ(Slurp(copy), Slurp(save));
}

TEST_F(SaveTool, DamagedOrForeignInputFailsAndLeavesTheSaveAsItWas) {
    const std::string before = Slurp(save);
    std::ofstream(dir / "garbage.bin") << "not a save";
    std::ofstream(dir / "bad.json") << R"({"ResWood": "lots"})";
    std::ofstream(dir / "broken.json") << R"({"ResWood": )";
    const std::string cases[] = {
        "save export " + (dir / "garbage.bin").string(),
        "save export " + (dir / "missing.bin").string(),
        "--data-dir " + dir.string() + " save import " + (dir / "bad.json").string(),
        "--data-dir " + dir.string() + " save import " + (dir / "broken.json").string(),
        "--data-dir " + dir.string() + " save import " + (dir / "missing.json").string(),
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_NE(RunGame(arguments, false).Exit, 0);
    }
    EXPECT_EQ(Slurp(save), before);
}

}  // namespace
