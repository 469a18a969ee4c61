// The engine modules and the game folders build on each other in one order, written
// once: the USES line of each folder's `ombrask_library(<target> <folder> ...)` in its
// CMakeLists.txt. The compiler holds every source file to it (a library sees only the
// headers of what it uses). This check holds the headers too: a header that only the
// folders above it read is compiled with their wider view, so an include in it against
// the order would otherwise build. It names the file and the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempAssets.h"

namespace {

namespace fs = std::filesystem;

struct Library {
    std::string Target;
    std::string Folder;
    std::vector<std::string> Uses;
    std::string File;  // the CMakeLists.txt that declares it, relative to the root
};

struct Layers {
    std::vector<Library> Libraries;
    std::vector<std::string> Problems;
};

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// Every `ombrask_library(...)` of the CMakeLists.txt files under `root`, outside the
/// build trees and the tests.
Layers ReadLibraries(const fs::path& root) {
    Layers layers;
    std::vector<fs::path> lists;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "build" || name == "tests" || name.starts_with("."))) {
            it.disable_recursion_pending();
            continue;
        }
        if (name == "CMakeLists.txt") lists.push_back(it->path());
    }
    std::sort(lists.begin(), lists.end());
    for (const fs::path& list : lists) {
        const std::string text = ReadText(list);
        const std::string file = fs::relative(list, root).generic_string();
        for (std::size_t at = text.find("ombrask_library("); at != std::string::npos;
             at = text.find("ombrask_library(", at + 1)) {
            if (at > 0 && text[at - 1] != '\n') continue;  // a call starts its line
            const std::size_t open = at + std::string("ombrask_library(").size();
            const std::size_t close = text.find(')', open);
            std::istringstream words(text.substr(open, close - open));
            Library library;
            library.File = file;
            words >> library.Target >> library.Folder;
            std::string word, section;
            while (words >> word) {
                if (word == "USES" || word == "LIBS" || word == "SOURCES") section = word;
                else if (section == "USES") library.Uses.push_back(word);
            }
            layers.Libraries.push_back(library);
        }
    }
    return layers;
}

/// The folders `target` may include: its own and, through its uses, those below it.
/// `${OMBRASK_ENGINE_MODULES}` stands for every engine module.
std::set<std::string> VisibleFolders(Layers& layers, const std::string& target, int depth = 0) {
    std::set<std::string> visible;
    auto found = std::find_if(layers.Libraries.begin(), layers.Libraries.end(),
                              [&](const Library& library) { return library.Target == target; });
    if (found == layers.Libraries.end() || depth > 64) return visible;
    const Library library = *found;
    visible.insert(library.Folder);
    for (const std::string& used : library.Uses) {
        std::vector<std::string> targets;
        if (used == "${OMBRASK_ENGINE_MODULES}") {
            for (const Library& other : layers.Libraries)
                if (other.Target.starts_with("ombrask_engine_")) targets.push_back(other.Target);
        } else if (std::none_of(layers.Libraries.begin(), layers.Libraries.end(),
                                [&](const Library& other) { return other.Target == used; })) {
            layers.Problems.push_back(library.File + ": " + library.Target + " uses " + used + ", which no folder declares");
        } else {
            targets.push_back(used);
        }
        for (const std::string& next : targets) {
            if (next == library.Target) continue;
            const std::set<std::string> below = VisibleFolders(layers, next, depth + 1);
            visible.insert(below.begin(), below.end());
        }
    }
    return visible;
}

/// The path of a `#include "..."` line, or "" for any other line.
std::string IncludedPath(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"') return "";
    const std::size_t end = line.find('"', at + 1);
    return end == std::string::npos ? "" : line.substr(at + 1, end - at - 1);
}

/// Every include of a project folder, in every header and source of every library,
/// that the library may not see.
std::vector<std::string> IncludesAgainstTheOrder(const fs::path& root) {
    Layers layers = ReadLibraries(root);
    // The first part of a path that names project code: an include of another part of
    // the project must go through a folder the library sees.
    std::set<std::string> projectTops = {"app", "tests"};
    for (const Library& library : layers.Libraries) projectTops.insert(library.Folder.substr(0, library.Folder.find('/')));

    for (const Library& library : layers.Libraries) {
        const std::set<std::string> visible = VisibleFolders(layers, library.Target);
        std::ostringstream seen;
        for (const std::string& folder : visible) seen << ' ' << folder;
        std::vector<fs::path> files;
        if (!fs::is_directory(root / library.Folder)) {
            layers.Problems.push_back(library.File + ": " + library.Target + " names the folder " + library.Folder +
                                      ", which does not exist");
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / library.Folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string path = IncludedPath(line);
                if (path.empty() || !projectTops.contains(path.substr(0, path.find('/'))) || path.find('/') == std::string::npos)
                    continue;
                const bool allowed = std::any_of(visible.begin(), visible.end(), [&](const std::string& folder) {
                    return path.starts_with(folder + "/");
                });
                if (!allowed)
                    layers.Problems.push_back(fs::relative(file, root).generic_string() + ":" + std::to_string(number) +
                                              ": includes " + path + ", but " + library.Target + " (" + library.File +
                                              ") sees only" + seen.str());
            }
        }
    }
    return layers.Problems;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(Layers, EveryHeaderAndSourceIncludesOnlyTheFoldersItsLibraryUses) {
    const fs::path root = fs::path(OMBRASK_TEST_SOURCE_DIR).parent_path();
    ASSERT_TRUE(fs::exists(root / "engine/core/CMakeLists.txt"));
    const std::vector<std::string> problems = IncludesAgainstTheOrder(root);
    EXPECT_TRUE(problems.empty()) << Lines(problems);
}

TEST(Layers, TheGameFoldersAndTheEngineModulesAreAllDeclared) {
    const fs::path root = fs::path(OMBRASK_TEST_SOURCE_DIR).parent_path();
    const Layers layers = ReadLibraries(root);
    std::set<std::string> folders;
    for (const Library& library : layers.Libraries) folders.insert(library.Folder);
    for (const char* folder : {"framework", "state", "services", "crowd", "camp", "world"})
        EXPECT_TRUE(folders.contains(folder)) << folder << " has no library";
    for (const auto& entry : fs::directory_iterator(root / "engine")) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(folders.contains("engine/" + entry.path().filename().string()))
            << "engine/" << entry.path().filename().string() << " has no library";
    }
}

// A small tree of its own: the engine module "engine/base", and the game folders
// "low" (on the engine), "mid" (on low), "top" (on mid) and "side" (on the engine).
struct LayersCase {
    const char* Name;
    const char* File;
    const char* Text;
    const char* Expected;  // the start of the one problem expected, or "" for none
};

class LayersFixture : public ::testing::TestWithParam<LayersCase> {};

TEST_P(LayersFixture, AnIncludeAgainstTheOrderIsNamedWithItsFileAndLine) {
    OmbraskTests::TempAssets tree("ombrask-layers");
    tree.Write("engine/base/CMakeLists.txt", "ombrask_library(ombrask_engine_base engine/base\n  SOURCES\n    Base.cpp)\n");
    tree.Write("engine/base/Base.h", "#pragma once\n");
    tree.Write("low/CMakeLists.txt",
               "ombrask_library(ombrask_low low\n  USES ${OMBRASK_ENGINE_MODULES}\n  SOURCES\n    Low.cpp)\n");
    tree.Write("mid/CMakeLists.txt",
               "ombrask_library(ombrask_mid mid\n  USES ombrask_low ${OMBRASK_ENGINE_MODULES}\n  SOURCES)\n");
    tree.Write("top/CMakeLists.txt", "ombrask_library(ombrask_top top\n  USES ombrask_mid\n  LIBS fmt::fmt\n  SOURCES)\n");
    tree.Write("side/CMakeLists.txt", "ombrask_library(ombrask_side side\n  USES ${OMBRASK_ENGINE_MODULES})\n");
    tree.Write("low/Low.h", "#pragma once\n");
    tree.Write("mid/Mid.h", "#pragma once\n");
    tree.Write("top/Top.h", "#pragma once\n");
    tree.Write("side/Side.h", "#pragma once\n");
    tree.Write(GetParam().File, GetParam().Text);

    const std::vector<std::string> problems = IncludesAgainstTheOrder(tree.Root);
    const std::string expected = GetParam().Expected;
    if (expected.empty()) {
        EXPECT_TRUE(problems.empty()) << Lines(problems);
    } else {
        ASSERT_EQ(problems.size(), 1u) << Lines(problems);
        EXPECT_TRUE(problems[0].starts_with(expected)) << problems[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layers, LayersFixture,
    ::testing::Values(
        LayersCase{"AFolderIncludesItsOwn", "low/A.cpp", "#include \"low/Low.h\"\n", ""},
        LayersCase{"AFolderIncludesTheOneBelow", "mid/A.cpp", "#include \"low/Low.h\"\n", ""},
        LayersCase{"AFolderIncludesTwoBelowThroughTheMiddle", "top/A.h",
                   "#pragma once\n#include \"low/Low.h\"\n#include \"engine/base/Base.h\"\n", ""},
        LayersCase{"AGameFolderIncludesAnEngineModule", "side/A.cpp", "#include \"engine/base/Base.h\"\n", ""},
        LayersCase{"OutsideAndLocalHeadersAreNotTheOrdersBusiness", "low/A.cpp",
                   "#include <vector>\n#include \"Local.h\"\n#include \"fmt/format.h\"\n", ""},
        LayersCase{"AHeaderIncludesTheFolderAboveIt", "low/Deep.h",
                   "#pragma once\n// a line\n#include \"mid/Mid.h\"\n", "low/Deep.h:3: includes mid/Mid.h, but ombrask_low"},
        LayersCase{"ASourceIncludesAFolderBesideIt", "mid/A.cpp", "#include \"side/Side.h\"\n",
                   "mid/A.cpp:1: includes side/Side.h"},
        LayersCase{"AnEngineModuleIncludesTheGame", "engine/base/Base.cpp", "#include \"low/Low.h\"\n",
                   "engine/base/Base.cpp:1: includes low/Low.h"},
        LayersCase{"ALibraryIncludesTheProgram", "top/A.cpp", "  #  include \"app/Main.h\"\n",
                   "top/A.cpp:1: includes app/Main.h"},
        LayersCase{"AFileInASubfolderIsHeldToItsFoldersOrder", "low/pool/A.h", "#include \"top/Top.h\"\n",
                   "low/pool/A.h:1: includes top/Top.h"},
        LayersCase{"AUseOfAnUndeclaredLibraryIsNamed", "side/CMakeLists.txt",
                   "ombrask_library(ombrask_side side\n  USES ombrask_nowhere)\n",
                   "side/CMakeLists.txt: ombrask_side uses ombrask_nowhere, which no folder declares"}),
    [](const ::testing::TestParamInfo<LayersCase>& layersCase) { return std::string(layersCase.param.Name); });

}  // namespace
