// The asset files as a designer writes them: comments are skipped when a file is
// read, and every file under assets/ keeps the one layout that
// scripts/format_assets.py writes (which keeps the comments too).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetDatabase.h"
#include "tests/support/TempAssets.h"

namespace {

const std::filesystem::path kSource = std::filesystem::path(OMBRASK_TEST_SOURCE_DIR).parent_path();

// Runs a command and answers what it printed, and its exit status.
std::pair<std::string, int> RunCommand(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
    if (!pipe) return {"cannot run: " + command, -1};
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe.get())) output += buffer.data();
    const int status = ::pclose(pipe.release());
    return {output, status};
}

std::string Formatter() { return "python3 " + (kSource / "scripts" / "format_assets.py").string(); }

const char* const kCommented = R"(// The test's tree.
{
  "name": "Tree", /* the name the copies take */
  "components": [
    // how much wood it holds
    { "type": "Nothing", "WoodCapacity": 10 }
  ]
}
)";

TEST(AssetFilesTest, CommentsInAFileAreSkippedWhenItIsRead) {
    OmbraskTests::TempAssets assets("ombrask-comments");
    assets.Write("templates/Tree.json", kCommented);
    std::string error;
    const std::optional<Engine::Json> json = Engine::AssetDatabase::Instance().ReadJson("templates/Tree.json", error);
    ASSERT_TRUE(json) << error;
    EXPECT_EQ((*json)["name"], "Tree");
    EXPECT_EQ((*json)["components"][0]["WoodCapacity"], 10);
}

TEST(AssetFilesTest, EveryAssetFileIsInTheAssetsLayout) {
    const auto [output, status] = RunCommand(Formatter() + " --check");
    EXPECT_EQ(status, 0) << "run scripts/format_assets.py to rewrite these:\n" << output;
    EXPECT_EQ(output, "");
}

// The layout the script writes: short values on one line, long ones open with their
// members packed side by side, numbers as written, comments kept in their places.
TEST(AssetFilesTest, TheFormatterWritesTheLayoutAndKeepsNumbersAndComments) {
    struct Case {
        const char* Name;
        std::string Given;
        std::string Written;
    };
    const std::string longList = "[" + std::string(60, '1') + ", " + std::string(60, '2') + "]";
    const Case cases[] = {
        {"short values on one line", "{\n\"a\":[1,2.50,3e2],\n\"b\":{}}", "{ \"a\": [1, 2.50, 3e2], \"b\": {} }\n"},
        {"a long value opens, its members side by side",
         "{\"name\": \"X\", \"list\": " + longList + "}",
         "{\n  \"name\": \"X\",\n  \"list\": [\n    " + std::string(60, '1') + ",\n    " + std::string(60, '2') +
             "\n  ]\n}\n"},
        {"comments keep their places", kCommented,
         "// The test's tree.\n{\n  \"name\": \"Tree\",\n  /* the name the copies take */\n  \"components\": [\n"
         "    // how much wood it holds\n    { \"type\": \"Nothing\", \"WoodCapacity\": 10 }\n  ]\n}\n"},
    };
    OmbraskTests::TempAssets folder("ombrask-format");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        folder.Write("File.json", c.Given);
        const std::string file = (folder.Root / "File.json").string();
        EXPECT_EQ(RunCommand(Formatter() + " --check " + file).second == 0, c.Given == c.Written);
        const auto [output, status] = RunCommand(Formatter() + " " + file);
        EXPECT_EQ(status, 0) << output;
        std::stringstream written;
        written << std::ifstream(file).rdbuf();
        EXPECT_EQ(written.str(), c.Written);
        // What it wrote is already in the layout.
        EXPECT_EQ(RunCommand(Formatter() + " --check " + file).second, 0);
    }
    folder.Write("Broken.json", "{ \"a\": [1, 2 }");
    const auto [output, status] = RunCommand(Formatter() + " --check " + (folder.Root / "Broken.json").string());
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("Broken.json: line 1: expected ',' or ']'"), std::string::npos) << output;
}

}  // namespace
