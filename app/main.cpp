// The ombrask executable: the game, its headless runner and its tools.
//   ombrask --headless --scene NAME_OR_PATH --frames N [--seed S] [--data-dir DIR]
//   ombrask save export [FILE]
//   ombrask save import JSON_FILE [FILE]
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/SaveTool.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneFiles.h"
#include "engine/platform/DataDirectory.h"
#include "framework/FrameworkTypes.h"

namespace {

struct Options {
    bool Headless = false;
    std::string Scene = "SampleScene";
    int Frames = 600;
    std::uint64_t Seed = 0;
    bool SeedGiven = false;
    std::string DataDir;
    std::string AssetsDir;
};

// assets/ is found where the build put it, else beside the executable's tree.
std::filesystem::path FindAssets(const std::string& given, const char* argv0) {
    if (!given.empty()) return given;
    if (std::filesystem::exists(std::filesystem::path(OMBRASK_DEFAULT_ASSETS_DIR) / "scenes.json"))
        return OMBRASK_DEFAULT_ASSETS_DIR;
    std::filesystem::path here = std::filesystem::absolute(argv0).parent_path();
    for (int up = 0; up < 4; ++up, here = here.parent_path())
        if (std::filesystem::exists(here / "assets" / "scenes.json")) return here / "assets";
    return OMBRASK_DEFAULT_ASSETS_DIR;
}

int RunHeadless(const Options& options) {
    Engine::Runtime runtime(Engine::RuntimeSettings{.Headless = true});
    Engine::SceneFiles scenes;
    runtime.SetSceneSource(&scenes);
    if (!runtime.LoadScene(options.Scene)) {
        std::fprintf(stderr, "ombrask: cannot start: the scene '%s' could not be loaded (see the lines above)\n",
                     options.Scene.c_str());
        return 1;
    }
    for (int frame = 0; frame < options.Frames && !runtime.HasQuit(); ++frame) runtime.Frame();
    runtime.Quit();
    std::fprintf(stderr, "ombrask: ran %d frames of '%s'\n", options.Frames, options.Scene.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"ombrask: lead a tribe of cavemen"};
    Options options;
    app.add_flag("--headless", options.Headless, "run without a window, at a fixed step of 1/60 s");
    app.add_option("--scene", options.Scene, "scene to start, by name or by path")->capture_default_str();
    app.add_option("--frames", options.Frames, "frames to run headless before quitting")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    auto* seed = app.add_option("--seed", options.Seed, "seed of the random generator");
    app.add_option("--data-dir", options.DataDir, "directory for saves and preferences");
    app.add_option("--assets", options.AssetsDir, "directory of the game's assets");

    CLI::App* save = app.add_subcommand("save", "tools for save files")->require_subcommand(1);
    std::string exportFile, importJson, importFile;
    CLI::App* saveExport = save->add_subcommand("export", "print a save as JSON (default: the game's save)");
    saveExport->add_option("FILE", exportFile, "the save file");
    CLI::App* saveImport = save->add_subcommand("import", "write a save from its JSON form");
    saveImport->add_option("JSON_FILE", importJson, "the JSON form")->required();
    saveImport->add_option("FILE", importFile, "the save file to write (default: the game's save)");
    CLI11_PARSE(app, argc, argv);

    if (!options.DataDir.empty()) Engine::DataDirectory::SetOverride(options.DataDir);
    if (saveExport->parsed()) return Ombrask::App::ExportSave(exportFile);
    if (saveImport->parsed()) return Ombrask::App::ImportSave(importJson, importFile);

    options.SeedGiven = seed->count() > 0;
    Engine::Random::InitState(options.SeedGiven ? options.Seed : std::random_device{}());
    Engine::AssetDatabase::Instance().SetRoot(FindAssets(options.AssetsDir, argv[0]));
    Velkor::Common::RegisterGameTypes();

    if (!options.Headless)
        std::fprintf(stderr, "ombrask: this build has no window yet; running headless instead\n");
    return RunHeadless(options);
}
