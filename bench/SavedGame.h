// A benchmark's game: the game's types registered, the assets found, a fresh data
// directory holding a save made from the initial state with every neutral caveman
// joined, shaped further by the benchmark; all of it taken away again at the end.
// LoadedScene then runs a scene of it from its file on a phone's screen.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

#include "app/GameTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneFiles.h"
#include "engine/input/Input.h"
#include "engine/data/AssetDatabase.h"
#include "engine/platform/DataDirectory.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"

class SavedGame {
public:
    explicit SavedGame(const std::function<void(Template::Data::DataGameState&)>& shape) {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        std::string pattern = (std::filesystem::temp_directory_path() / "ombrask-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) _root = pattern;
        Engine::DataDirectory::SetOverride(_root);
        Velkor::Common::ToolBox::Clear();
        auto config = Engine::AssetDatabase::Instance().Load<Template::Configs::ConfigMain>("configs/ConfigMain.json");
        auto state = std::make_shared<Template::Data::DataGameState>(*config->InitGameState);
        state->NeutralUnitsState.assign(state->NeutralUnitsState.size(), true);
        shape(*state);
        Velkor::Common::ToolSaver::Instance().IsUseCash = false;
        Velkor::Common::ToolSaver::Instance().Save("/saves", state);
    }
    ~SavedGame() {
        Velkor::Common::ToolBox::Clear();
        Engine::DataDirectory::SetOverride({});
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
        Engine::Debug::SetEchoToStderr(true);
    }
    SavedGame(const SavedGame&) = delete;
    SavedGame& operator=(const SavedGame&) = delete;

private:
    std::filesystem::path _root;
};

// A runtime with one scene loaded from its file on a 1080 x 1920 screen. When the
// scene does not load, the benchmark is skipped saying so and Loaded is false.
struct LoadedScene {
    Engine::Runtime Runtime;
    Engine::SceneFiles Scenes;
    bool Loaded = false;

    LoadedScene(benchmark::State& state, const std::string& scene) {
        Runtime.SetSceneSource(&Scenes);
        Engine::Input::SetScreenSize({1080, 1920});
        Loaded = Runtime.LoadScene(scene);
        if (!Loaded) state.SkipWithError((scene + " did not load").c_str());
    }
};
