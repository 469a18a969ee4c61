// The hunting and war scenes' content, headless, for every hunting and war mission
// of the campaign: the scene loads from a save at that mission without an error
// line; only the mission's own level is left; the goal shows on the progress bar
// and the mission-complete dialog is wired; the tribe starts out of reach of every
// animal but a short walk from the first; and the level holds, where the tribe can
// walk, well more than the goal. Then the first hunt is played to its end.
//
// Resources counted as the game credits them: an animal's food is its ResFood (its
// meat pickups are tagged "meat", which gathering credits with nothing), its skins
// are its ResSkins pickups, a tree's wood is its WoodCapacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "camp/MissionCompleteDialog.h"
#include "camp/ProgressBarController.h"
#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneFiles.h"
#include "engine/nav/NavMeshAgent.h"
#include "app/GameTypes.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/GameStateFormat.h"
#include "tests/support/TempDataDir.h"
#include "world/AnimalController.h"
#include "world/HuntingController.h"
#include "world/TreeController.h"

namespace OmbraskTests {
namespace {

using Engine::Vector3;
using Ombrask::Controllers::AnimalController;
using Template::Configs::Mission;
using Template::Configs::MissionType;
using Template::Configs::ResType;
using _0_Project::Scripts::Controllers::HuntingController;
using _0_Project::Scripts::Controllers::TreeController;

/// How much more than the goal a level must hold: room for missed spears and
/// pickups left lying.
constexpr float kGoalMargin = 1.3f;
/// The farthest the nearest source of the goal may stand from the start, in world
/// units: a few seconds' walk at the chief's pace.
constexpr float kFirstSourceWithin = 30;

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class MissionScenesContentTest : public ::testing::Test {
protected:
    MissionScenesContentTest() {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        Velkor::Common::ToolSaver::Instance().IsUseCash = false;
        Velkor::Common::ToolSaver::Instance().cash.clear();
        config = Engine::AssetDatabase::Instance().Load<Template::Configs::ConfigMain>("configs/ConfigMain.json");
        if (!config || !config->InitGameState || config->MissionsList.empty())
            throw std::runtime_error("no ConfigMain with a starting state and missions");
    }
    ~MissionScenesContentTest() override {
        _runtime.reset();
        Velkor::Common::ToolBox::Clear();
        Engine::Debug::SetEchoToStderr(true);
    }

    static bool IsFought(const Mission& mission) {
        return mission.MissionType == MissionType::HUNTING || mission.MissionType == MissionType::WAR;
    }
    static std::string SceneOf(const Mission& mission) {
        return mission.MissionType == MissionType::WAR ? "WarScene" : "HuntingScene";
    }
    int IndexOf(const std::string& name) const {
        for (std::size_t i = 0; i < config->MissionsList.size(); ++i)
            if (config->MissionsList[i].MissionName == name) return static_cast<int>(i);
        throw std::runtime_error("no mission " + name);
    }

    /// Ends the running game, saves a campaign standing at mission `index` with as
    /// many members as the mission asks (the camp's first houses built), loads the
    /// mission's scene and runs its first frame.
    void Play(int index) {
        _runtime.reset();  // the last scene saves as it goes: the new save comes after
        Velkor::Common::ToolBox::Clear();
        const Mission& mission = config->MissionsList.at(static_cast<std::size_t>(index));
        auto state = std::make_shared<Template::Data::DataGameState>(*config->InitGameState);
        state->BuildingStates.clear();
        for (const auto& building : config->InitGameState->BuildingStates) {
            auto copy = std::make_shared<Template::Data::BuildingState>(*building);
            if (copy->BuildingId == "Campfire" || copy->BuildingId.starts_with("House")) copy->BuildingLevel = 1;
            state->BuildingStates.push_back(copy);
        }
        state->CurrentMission = index;
        const int templates = std::max<int>(2, static_cast<int>(config->CharacterPrefabs.size()));
        state->Crowd = {0};
        for (int i = 1; i < mission.Requirements.ResPeople; ++i) state->Crowd.push_back(1 + (i - 1) % (templates - 1));
        Velkor::Common::ToolSaver::Instance().Save("/saves", state);

        log.Clear();
        _runtime = std::make_unique<Engine::Runtime>();
        _runtime->SetSceneSource(&scenes);
        Engine::Random::InitState(20261223);  // the same wander targets and throws in every run
        if (!_runtime->LoadScene(SceneOf(mission))) throw std::runtime_error(SceneOf(mission) + " did not load");
        _runtime->Frame();
    }
    Engine::Runtime& Runtime() { return *_runtime; }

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
    static Ombrask::Controllers::CavemanCharacterController& Chief() { return *Crowd().Members.at(0); }
    static Template::Data::DataGameState& State() {
        auto* state = Velkor::Common::ToolBox::Get<Template::Data::DataGameState>();
        if (!state) throw std::runtime_error("no game state");
        return *state;
    }

    /// True when an agent of the chief's size finds a whole path from the chief to
    /// within 0.3 of `target`.
    bool Reachable(Engine::NavMeshAgent& probe, const Vector3& target) {
        if (!probe.SetDestination(target)) return false;
        for (int frame = 0; frame < 30 && probe.PathPending(); ++frame) Runtime().Frame();
        return probe.HasPath() && !probe.PathPartial() && Flat(probe.Destination(), target) < 0.3f;
    }
    /// An agent standing where the chief stands, kept still.
    Engine::NavMeshAgent& Probe() {
        Engine::GameObject& object = Engine::GameObject::Create("Probe");
        object.GetTransform().SetPosition(Chief().GetTransform().Position());
        auto& probe = object.AddComponent<Engine::NavMeshAgent>();
        probe.Radius = Chief().Agent()->Radius;
        Runtime().Frame();
        probe.SetIsStopped(true);
        return probe;
    }

    TempDataDir data;
    Engine::LogCapture log;
    Engine::SceneFiles scenes;
    std::shared_ptr<Template::Configs::ConfigMain> config;

private:
    std::unique_ptr<Engine::Runtime> _runtime;
};

TEST_F(MissionScenesContentTest, EveryHuntingAndWarMissionGetsItsOwnLevelWithMoreThanEnoughWithinReach) {
    int checked = 0;
    for (std::size_t index = 0; index < config->MissionsList.size(); ++index) {
        const Mission& mission = config->MissionsList[index];
        if (!IsFought(mission)) continue;
        SCOPED_TRACE(mission.MissionName + " in " + SceneOf(mission));
        ++checked;
        Play(static_cast<int>(index));
        const std::vector<std::string> errors = log.Lines(Engine::LogLevel::Error);
        EXPECT_TRUE(errors.empty()) << errors.front();

        // The chosen variant alone is left, and it is the mission's.
        Engine::Transform& levels = Find("Levels").GetTransform();
        ASSERT_EQ(levels.ChildCount(), 1);
        Engine::GameObject& level = levels.GetChild(0).GetGameObject();
        EXPECT_EQ(level.Name(), "Level (" + std::to_string(mission.IndexOnScene) + ")");
        EXPECT_TRUE(level.ActiveInHierarchy());

        // The goal is shown from nothing, and the win has a dialog to open.
        auto* controller = Engine::FindObjectOfType<HuntingController>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->CurrentMission().MissionName, mission.MissionName);
        EXPECT_EQ(controller->MissionCompleteDialog.Get(),
                  Find("MissionComplete/MissionComplete").GetComponent<_0_Project::Scripts::Controllers::UI::MissionCompleteDialog>());
        auto* bar = Engine::FindObjectOfType<_0_Project::Scripts::Controllers::UI::ProgressBarController>();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->Text.Get(), nullptr);
        EXPECT_EQ(bar->Text->Value, "0/" + std::to_string(mission.MissionTask.Value));
        ASSERT_EQ(static_cast<int>(Crowd().Members.size()), mission.Requirements.ResPeople);

        // Every animal of the scene is the level's own, and none of them can see the
        // tribe or be reached by its spears before the player moves: not even by
        // wandering to the edge of its area towards the farthest member's slot.
        std::vector<AnimalController*> animals;
        level.GetComponentsInChildren(animals);
        EXPECT_EQ(Engine::FindObjectsOfType<AnimalController>().size(), animals.size());
        const Vector3 start = Chief().GetTransform().Position();
        float slotReach = 0;
        Engine::Transform& formation = Find("Formation").GetTransform();
        for (int slot = 0; slot < mission.Requirements.ResPeople && slot < formation.ChildCount(); ++slot)
            slotReach = std::max(slotReach, Flat(formation.GetChild(slot).Position(), formation.Position()));
        for (AnimalController* animal : animals) {
            const float seen = std::max(config->SpearShotRadius, animal->LookForEnemiesRadius) + animal->IdleMoveRadius + slotReach;
            EXPECT_GT(Flat(animal->GetTransform().Position(), start), seen)
                << animal->GetGameObject().Name() << " meets the tribe where it starts";
        }

        // What the level holds of the goal, counting only what the tribe can walk up to.
        Engine::NavMeshAgent& probe = Probe();
        int held = 0;
        float nearest = 1e9f;
        for (AnimalController* animal : animals) {
            const Vector3 at = animal->GetTransform().Position();
            if (!Reachable(probe, at)) {
                ADD_FAILURE() << animal->GetGameObject().Name() << " stands where the tribe cannot walk";
                continue;
            }
            const int yield = mission.MissionTask.Type == ResType::Food    ? animal->ResFood
                              : mission.MissionTask.Type == ResType::Skins ? animal->ResSkins
                                                                           : 0;
            held += yield;
            if (yield > 0) nearest = std::min(nearest, Flat(at, start));
        }
        if (mission.MissionTask.Type == ResType::Wood) {
            std::vector<TreeController*> trees;
            level.GetComponentsInChildren(trees);
            for (TreeController* tree : trees) {
                // The chief chops from within the tree's radius; some side of it must be open.
                const Vector3 at = tree->GetTransform().Position();
                bool open = false;
                for (int side = 0; side < 8 && !open; ++side) {
                    const float angle = static_cast<float>(side) * 0.785398f;
                    open = Reachable(probe, at + Vector3(std::sin(angle), 0, std::cos(angle)) * (tree->Radius - 0.4f));
                }
                if (!open) continue;
                held += static_cast<int>(tree->WoodCapacity);
                nearest = std::min(nearest, Flat(at, start));
            }
        }
        EXPECT_GE(static_cast<float>(held), kGoalMargin * static_cast<float>(mission.MissionTask.Value))
            << "the level holds " << held << " for a goal of " << mission.MissionTask.Value;
        EXPECT_LE(nearest, kFirstSourceWithin) << "the first of the goal's sources is far from the start";
    }
    EXPECT_GT(checked, 0);
}

TEST_F(MissionScenesContentTest, FirstHuntIsWonByLeadingTheTribeUpToTheDeer) {
    const int index = IndexOf("First hunt");
    Play(index);
    ASSERT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << log.Lines(Engine::LogLevel::Error).front();
    ASSERT_EQ(State().CurrentMission, index);

    // Again and again the chief is set down beside the nearest living deer, inside
    // the tribe's throw but outside the deer's notice, and the tribe gathers round
    // and throws; a deer that runs is followed to wherever it stopped.
    constexpr int kLimitFrames = 180 * 60;
    int frames = 0;
    while (frames < kLimitFrames && !log.Contains("mission complete")) {
        AnimalController* prey = nullptr;
        const Vector3 chief = Chief().GetTransform().Position();
        for (AnimalController* animal : Engine::FindObjectsOfType<AnimalController>())
            if (!animal->Dead() && (!prey || Flat(animal->GetTransform().Position(), chief) <
                                                 Flat(prey->GetTransform().Position(), chief)))
                prey = animal;
        ASSERT_NE(prey, nullptr) << "every deer is dead and the mission is not won";
        Vector3 away = chief - prey->GetTransform().Position();
        away.y = 0;
        away = glm::length(away) > 0.1f ? glm::normalize(away) : Vector3(0, 0, -1);
        const float stand = 0.5f * (prey->LookForEnemiesRadius + config->SpearShotRadius) + 0.3f;
        Chief().Agent()->Warp(prey->GetTransform().Position() + away * stand);
        for (int wait = 0; wait < 4 * 60 && !prey->Dead() && !log.Contains("mission complete"); ++wait, ++frames)
            Runtime().Frame();
    }
    ASSERT_TRUE(log.Contains("mission complete")) << "not won in three minutes; food earned: " << State().ResFood;
    RecordProperty("SimulatedSecondsToWin", std::to_string(static_cast<float>(frames) / 60.0f));
    EXPECT_EQ(State().CurrentMission, index + 1);
    EXPECT_GE(State().ResFood, config->MissionsList[static_cast<std::size_t>(index)].MissionTask.Value);

    // A second later the mission-complete dialog is up, and the stick no longer leads.
    Runtime().RunFrames(75);
    EXPECT_TRUE(Find("MissionComplete/MissionComplete").ActiveInHierarchy());
    EXPECT_EQ(Crowd().Joystick.Get(), nullptr);
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << log.Lines(Engine::LogLevel::Error).front();
}

}  // namespace
}  // namespace OmbraskTests
