// The tribe's test scene from the game's assets, loaded headless with a fresh data
// directory, optionally from a save written first (so a test picks the crowd and
// the buildings it starts with).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneFiles.h"
#include "engine/nav/NavMeshAgent.h"
#include "app/GameTypes.h"
#include "framework/IReceive.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/GameStateFormat.h"
#include "state/Signals.h"
#include "tests/support/TempDataDir.h"

namespace OmbraskTests {

/// Counts the signals of one type while alive.
template <class Signal>
class SignalCounter : public Velkor::Common::IReceive<Signal> {
public:
    SignalCounter() { Velkor::Common::ToolBox::Signals().Add<Signal>(*this); }
    ~SignalCounter() override { Velkor::Common::ToolBox::Signals().Remove<Signal>(*this); }
    void HandleSignal(Signal signal) override { Heard.push_back(signal); }
    std::vector<Signal> Heard;
};

class TribeFixture : public ::testing::Test {
protected:
    using DataGameState = Template::Data::DataGameState;

    TribeFixture() {
        Engine::Debug::SetEchoToStderr(false);
        Engine::Random::InitState(20261223);  // the same wander targets and throws in every run
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        Velkor::Common::ToolBox::Clear();
        Velkor::Common::ToolSaver::Instance().IsUseCash = false;
        Velkor::Common::ToolSaver::Instance().cash.clear();
        runtime.SetSceneSource(&scenes);
    }
    ~TribeFixture() override { Engine::Debug::SetEchoToStderr(true); }

    /// A copy of the designer's starting state whose buildings and their tallies are
    /// copies too, so a test may change it freely.
    static std::shared_ptr<DataGameState> DesignersState() {
        auto config = Engine::AssetDatabase::Instance().Load<Template::Configs::ConfigMain>("configs/ConfigMain.json");
        if (!config || !config->InitGameState) throw std::runtime_error("no ConfigMain");
        auto state = std::make_shared<DataGameState>(*config->InitGameState);
        state->BuildingStates.clear();
        for (const auto& building : config->InitGameState->BuildingStates) {
            auto copy = std::make_shared<Template::Data::BuildingState>(*building);
            copy->LoadedResources = std::make_shared<Ombrask::Controllers::BuildingRequirements>();
            state->BuildingStates.push_back(copy);
        }
        return state;
    }
    static void SetLevel(DataGameState& state, const std::string& id, int level) {
        for (auto& building : state.BuildingStates)
            if (building->BuildingId == id) building->BuildingLevel = level;
    }

    /// The designer's starting state with `crowd` as the saved members and the first
    /// house built (room for ten), written as the game's save.
    std::shared_ptr<DataGameState> SaveStart(std::vector<int> crowd) {
        auto state = DesignersState();
        SetLevel(*state, "Campfire", 1);
        SetLevel(*state, "House1", 1);
        state->Crowd = std::move(crowd);
        Velkor::Common::ToolSaver::Instance().Save("/saves", state);
        return state;
    }

    /// The designer's starting state with every neutral caveman joined and a tribe of
    /// five, then `change`, written as the game's save.
    std::shared_ptr<DataGameState> SaveGathered(const std::function<void(DataGameState&)>& change) {
        auto state = DesignersState();
        state->NeutralUnitsState.assign(state->NeutralUnitsState.size(), true);
        state->Crowd = {0, 1, 2, 3, 4};
        change(*state);
        Velkor::Common::ToolSaver::Instance().Save("/saves", state);
        return state;
    }

    void Load(const std::string& scene = "TribeScene") {
        if (!runtime.LoadScene(scene)) throw std::runtime_error(scene + " did not load");
        runtime.Frame();
    }

    static Engine::GameObject& Find(const std::string& path) {
        Engine::GameObject* found = Engine::SceneManager::GetActiveScene()->Find(path);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    static Ombrask::Controllers::CrowdController& Crowd() {
        auto* crowd = Engine::FindObjectOfType<Ombrask::Controllers::CrowdController>();
        if (!crowd) throw std::runtime_error("no crowd");
        return *crowd;
    }
    static Ombrask::Controllers::CavemanCharacterController& Member(int index) {
        return *Crowd().Members.at(static_cast<std::size_t>(index));
    }
    static DataGameState& State() { return *Velkor::Common::ToolBox::Get<DataGameState>(); }
    /// Puts the chief at `where` at once (and the formation with it on the next frame).
    static void PutChief(Engine::Vector3 where) { Member(0).Agent()->Warp(where); }

    void Seconds(float seconds) { runtime.RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    TempDataDir data;
    Engine::LogCapture log;
    Engine::Runtime runtime;
    Engine::SceneFiles scenes;
};

}  // namespace OmbraskTests
