// The game controller in the shipped set-up (the bootstrap with the shipped
// GameSettings and ConfigMain, then the controller and its session data on one
// object): which state a scene starts from, when it is written, how it travels to
// the next scene, what is registered, and the time the player was away. Then the
// session's counters and its level timer.
#include <gtest/gtest.h>

#include "tests/support/TempDataDir.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/DateTime.h"
#include "framework/FrameworkTypes.h"
#include "framework/SceneStarter.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "state/ConfigMain.h"
#include "state/GameController.h"
#include "state/GameSettings.h"
#include "state/GameStateFormat.h"
#include "state/NumericalFormatter.h"
#include "state/SessionData.h"

namespace {

namespace fs = std::filesystem;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::LocalClock;
using Engine::LogLevel;
using Template::Configs::ConfigMain;
using Template::Configs::GameSettings;
using Template::Controllers::GameController;
using Template::Data::DataGameState;
using Template::Data::SessionData;
using Velkor::Common::ToolBox;
using Velkor::Common::ToolSaver;
using Assets = std::vector<std::shared_ptr<Engine::ScriptableObject>>;

// 2026-05-01 00:00 on the local clock.
constexpr std::int64_t kNowTicks = DateTime::UnixEpochTicks + 1'777'593'600LL * DateTime::TicksPerSecond;

using OmbraskTests::TempDataDir;

class GameControllerTest : public ::testing::Test {
protected:
    GameControllerTest() {
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        ToolBox::Clear();
        ToolBox::Signals().Dispose();
        ToolSaver::Instance().IsUseCash = false;
        ToolSaver::Instance().cash.clear();
        LocalClock::Fix({kNowTicks, DateTimeKind::Local});
        settingsAsset = Engine::AssetDatabase::Instance().Load<GameSettings>("configs/GameSettings.json");
        configAsset = Engine::AssetDatabase::Instance().Load<ConfigMain>("configs/ConfigMain.json");
    }
    ~GameControllerTest() override { LocalClock::Release(); }

    void SetUp() override {
        ASSERT_TRUE(settingsAsset);
        ASSERT_TRUE(configAsset);
        ASSERT_TRUE(configAsset->InitGameState);
        ASSERT_TRUE(configAsset->DebugGameState);
    }

    /// A copy of the shipped settings (the shared asset stays as shipped).
    std::shared_ptr<GameSettings> Settings() const {
        return std::static_pointer_cast<GameSettings>(Engine::TypeRegistry::Instance().CloneAsset(*settingsAsset));
    }
    Assets Shipped() const { return {settingsAsset, configAsset}; }

    /// Ends the running scene (its controller saves) and makes a new one with the
    /// bootstrap, then the controller and its session data on one object.
    GameController& StartScene(const std::string& name, Assets tools) {
        rt.CreateScene(name);
        Engine::GameObject& bootstrap = Engine::GameObject::Create("Bootstrap");
        bootstrap.SetActive(false);
        bootstrap.AddComponent<Velkor::Common::SceneStarter>().Tools = std::move(tools);
        bootstrap.SetActive(true);
        Engine::GameObject& game = Engine::GameObject::Create("GameController");
        game.SetActive(false);
        GameController& controller = game.AddComponent<GameController>();
        game.AddComponent<SessionData>();
        game.SetActive(true);
        return controller;
    }
    /// Ends the running scene, as a scene change does before the next one loads.
    void EndScene() { rt.CreateScene("Loading"); }

    fs::path SavePath() const { return ToolSaver::PathFor<DataGameState>(settingsAsset->PathSaves); }
    std::shared_ptr<DataGameState> ReadSave() const {
        return ToolSaver::Instance().Load<DataGameState>(settingsAsset->PathSaves);
    }
    static ConfigMain& SceneConfig() { return *ToolBox::Get<ConfigMain>(); }

    TempDataDir dir;   // outlives the runtime, whose last scene saves as it ends
    Engine::Runtime rt;
    std::shared_ptr<GameSettings> settingsAsset;
    std::shared_ptr<ConfigMain> configAsset;
};

TEST_F(GameControllerTest, AFirstStartPlaysTheInitialStateOfTheScenesOwnConfigCopy) {
    GameController& controller = StartScene("CampScene", Shipped());
    ASSERT_NE(&SceneConfig(), configAsset.get());
    EXPECT_EQ(controller.GameState, SceneConfig().InitGameState);
    EXPECT_EQ(controller.GameState->Crowd, configAsset->InitGameState->Crowd);
    EXPECT_FALSE(fs::exists(SavePath())) << "loading writes nothing";

    controller.GameState->WoodTransaction(9);
    controller.GameState->AddMember(2, true);
    controller.GameState->UpgradeBuildingLevel("Campfire");
    controller.GameState->BuildingStates[1]->LoadedResources->ResWood = 4;

    const DataGameState& designed = *configAsset->InitGameState;
    EXPECT_EQ(designed.ResWood, 0);
    EXPECT_EQ(designed.Crowd, std::vector<int>{0});
    EXPECT_EQ(designed.GetBuildingLevel("Campfire"), 0);
    EXPECT_EQ(designed.BuildingStates[1]->LoadedResources->ResWood, 0);

    rt.SetPaused(true);
    EXPECT_TRUE(fs::exists(SavePath())) << "the first pause writes the save";
}

TEST_F(GameControllerTest, ASaveFileWinsAndOnlyWithoutOneTheDebugFlagPicksTheDebugState) {
    enum class File { None, Saved, Damaged };
    enum class Expect { Initial, Debug, Saved };
    struct Case {
        const char* name;
        bool debug;
        File file;
        Expect state;
    };
    const std::vector<Case> cases{
        {"no save", false, File::None, Expect::Initial},
        {"no save, debug", true, File::None, Expect::Debug},
        {"a save", false, File::Saved, Expect::Saved},
        {"a save, debug", true, File::Saved, Expect::Saved},
        {"a damaged save", false, File::Damaged, Expect::Initial},
        {"a damaged save, debug", true, File::Damaged, Expect::Debug},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndScene();
        fs::remove(SavePath());
        if (c.file == File::Saved) {
            auto saved = std::make_shared<DataGameState>();
            saved->ResWood = 7;
            saved->Crowd = {0, 1};
            ToolSaver::Instance().Save(settingsAsset->PathSaves, saved);
        } else if (c.file == File::Damaged) {
            std::ofstream(SavePath(), std::ios::binary) << "not a save";
        }
        auto settings = Settings();
        settings->IsDebugGameState = c.debug;

        Engine::LogCapture log;
        GameController& controller = StartScene("CampScene", {settings, configAsset});
        const ConfigMain& config = SceneConfig();
        switch (c.state) {
            case Expect::Initial: EXPECT_EQ(controller.GameState, config.InitGameState); break;
            case Expect::Debug: EXPECT_EQ(controller.GameState, config.DebugGameState); break;
            case Expect::Saved:
                EXPECT_EQ(controller.GameState->ResWood, 7);
                EXPECT_EQ(controller.GameState->Crowd, (std::vector<int>{0, 1}));
                break;
        }
        EXPECT_EQ(ToolBox::GetShared<DataGameState>(), controller.GameState);
        EXPECT_EQ(log.Count("saves_DataGameState"), c.file == File::Saved ? 0 : 1) << "one line for a failed load";
        EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    }
}

TEST_F(GameControllerTest, WithSavingOffNothingIsWrittenButTheClosingTimeIsStamped) {
    auto settings = Settings();
    settings->IsSaveGame = false;
    GameController& camp = StartScene("CampScene", {settings, configAsset});
    const std::shared_ptr<DataGameState> played = camp.GameState;
    played->WoodTransaction(5);

    rt.Frame();
    rt.SetPaused(true);
    EXPECT_EQ(played->AppClosedDateTime, LocalClock::Now());
    rt.Frame();
    EndScene();
    EXPECT_EQ(played->AppClosedDateTime, LocalClock::Now()) << "stamped again at the scene's end";
    EXPECT_EQ(played->AppClosedDateTime.Kind, DateTimeKind::Local);
    EXPECT_FALSE(fs::exists(SavePath()));

    GameController& next = StartScene("MissionScene", {settings, configAsset});
    EXPECT_EQ(next.GameState, SceneConfig().InitGameState) << "every scene starts again from the initial state";
    EXPECT_EQ(next.GameState->ResWood, 0);

    EndScene();
    auto older = std::make_shared<DataGameState>();
    older->ResFood = 21;
    ToolSaver::Instance().Save(settings->PathSaves, older);
    GameController& later = StartScene("CampScene", {settings, configAsset});
    EXPECT_EQ(later.GameState->ResFood, 21) << "a save file is still loaded";
}

TEST_F(GameControllerTest, PausingSavesAndResumingOnlyLogs) {
    GameController& controller = StartScene("CampScene", Shipped());
    controller.GameState->ResSkins = 4;

    Engine::LogCapture log;
    rt.SetPaused(false);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"OnApplicationPause False"});
    EXPECT_FALSE(fs::exists(SavePath()));
    EXPECT_EQ(controller.GameState->AppClosedDateTime.Ticks, 0);

    rt.Frame();
    log.Clear();
    rt.SetPaused(true);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"OnApplicationPause True"});
    const auto saved = ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ResSkins, 4);
    EXPECT_EQ(saved->AppClosedDateTime, LocalClock::Now());
    EXPECT_EQ(saved->AppClosedDateTime, controller.GameState->AppClosedDateTime);
}

TEST_F(GameControllerTest, TheStateTravelsToTheNextSceneThroughTheSave) {
    {
        GameController& camp = StartScene("CampScene", Shipped());
        camp.GameState->WoodTransaction(12);
        camp.GameState->AddMember(3, true);
        camp.GameState->UpgradeBuildingLevel("House1");
        camp.GameState->CurrentMission = 2;
    }
    rt.Frame();
    const DateTime closing = LocalClock::Now();

    GameController& mission = StartScene("MissionScene", Shipped());
    const auto& state = mission.GameState;
    EXPECT_NE(state, SceneConfig().InitGameState);
    EXPECT_EQ(state->ResWood, 12);
    EXPECT_EQ(state->Crowd, (std::vector<int>{0, 3}));
    EXPECT_EQ(state->GetBuildingLevel("House1"), 1);
    EXPECT_EQ(state->CurrentMission, 2);
    EXPECT_EQ(state->AppClosedDateTime, closing) << "stamped when the camp ended";
    EXPECT_EQ(ToolBox::GetShared<DataGameState>(), state);
}

TEST_F(GameControllerTest, CreationAppliesTheFrameRateAndRegistersTheScenesServicesInOrder) {
    auto settings = Settings();
    settings->TargetFrameRate = 45;
    GameController& controller = StartScene("CampScene", {settings, configAsset});

    EXPECT_EQ(Engine::Application::TargetFrameRate(), 45);
    std::vector<std::string> registered;
    for (const ToolBox::Entry* entry : ToolBox::Instance().EntriesInOrder())
        registered.push_back(Engine::SimpleTypeName(*entry->Type));
    EXPECT_EQ(registered, (std::vector<std::string>{"GameSettings", "ConfigMain", "GameController",
                                                    "NumericalFormatter", "SessionData", "DataGameState"}));
    EXPECT_EQ(ToolBox::Get<GameController>(), &controller);
    EXPECT_EQ(ToolBox::Get<SessionData>(), controller.GetGameObject().GetComponent<SessionData>());
    EXPECT_TRUE(ToolBox::Get<Velkor::Numbers::NumericalFormatter>());
    EXPECT_EQ(ToolBox::GetShared<DataGameState>(), controller.GameState);
}

TEST_F(GameControllerTest, WithoutASaveOrAConfigMainTheGameStartsEmptyAfterAnError) {
    Engine::LogCapture log;
    GameController& controller = StartScene("CampScene", {settingsAsset});
    ASSERT_TRUE(controller.GameState);
    EXPECT_TRUE(controller.GameState->BuildingStates.empty());
    EXPECT_TRUE(controller.GameState->Crowd.empty());
    EXPECT_EQ(ToolBox::GetShared<DataGameState>(), controller.GameState);
    EXPECT_FALSE(log.Lines(LogLevel::Error).empty());
    EXPECT_EQ(log.Count("no save and no initial state"), 1);
}

TEST_F(GameControllerTest, AFailedSaveIsReportedAndLeavesTheStampedStateInMemory) {
    GameController& controller = StartScene("CampScene", Shipped());
    std::ofstream(dir.Root / "blocker") << "a file, not a folder";
    Engine::DataDirectory::SetOverride(dir.Root / "blocker" / "data");
    controller.GameState->ResFood = 3;

    EXPECT_THROW(controller.SaveGameState(), std::runtime_error);
    EXPECT_EQ(controller.GameState->AppClosedDateTime, LocalClock::Now());
    EXPECT_EQ(controller.GameState->ResFood, 3);

    Engine::LogCapture log;
    rt.SetPaused(true);  // the failure leaves the callback; the engine reports it and goes on
    EXPECT_EQ(log.Lines(LogLevel::Exception).size(), 1u);
    Engine::DataDirectory::SetOverride(dir.Root);
}

TEST_F(GameControllerTest, TimeAwayCountsWholeSecondsFromAMinuteUp) {
    GameController& controller = StartScene("CampScene", Shipped());
    struct Case {
        const char* name;
        std::int64_t closedTicks;
        int seconds;
    };
    const std::vector<Case> cases{
        {"59.9 s", kNowTicks - 599'000'000, 0},
        {"60 s", kNowTicks - 600'000'000, 60},
        {"61.7 s", kNowTicks - 617'000'000, 61},
        {"three days", kNowTicks - 3LL * 86'400 * DateTime::TicksPerSecond, 3 * 86'400},
        {"a clock set back", kNowTicks + 300 * DateTime::TicksPerSecond, 0},
        {"never saved", 0, 0},
        {"beyond the 32-bit range", kNowTicks - (INT_MAX + 100LL) * DateTime::TicksPerSecond, INT_MAX},
        {"the first tick of the calendar", 1, INT_MAX},
        {"a tick count no clock gives", INT64_MIN, 0},
    };
    for (const Case& c : cases) {
        controller.GameState->AppClosedDateTime = {c.closedTicks, DateTimeKind::Local};
        EXPECT_EQ(controller.TimeFromLastSessionInSeconds(), c.seconds) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Session data

SessionData& Session(Engine::Runtime& rt) {
    rt.CreateScene("Level");
    return Engine::GameObject::Create("Session").AddComponent<SessionData>();
}

TEST(SessionData, TheLevelIsCompleteOnceEveryObjectIsCollected) {
    Engine::Runtime rt;
    SessionData& session = Session(rt);
    struct Case {
        int total, collected;
        bool completed;
    };
    for (const Case& c : std::vector<Case>{{0, 0, true}, {3, 2, false}, {3, 3, true}, {3, 4, true}}) {
        session.TotalObjects = c.total;
        session.CollectedObjects = c.collected;
        session.SetNormalizedTimer(0.25f);
        EXPECT_EQ(session.LevelCompleted(), c.completed) << c.collected << " of " << c.total;
        session.CheckLevelComplete();
        EXPECT_EQ(session.NormalizedTimer(), c.completed ? 1.0f : 0.25f) << c.collected << " of " << c.total;
    }
}

TEST(SessionData, ResetStateZeroesTheCountersTheMoneyAndTheTimer) {
    Engine::Runtime rt;
    SessionData& session = Session(rt);
    session.TotalObjects = 5;
    session.CollectedObjects = 2;
    session.Money = 1LL << 40;
    session.SetNormalizedTimer(0.5f);
    session.ResetState();
    EXPECT_EQ(session.TotalObjects, 0);
    EXPECT_EQ(session.CollectedObjects, 0);
    EXPECT_EQ(session.Money, 0);
    EXPECT_EQ(session.NormalizedTimer(), 0.0f);
}

TEST(SessionData, ALevelTimerOfTwoSecondsAtThirtyFramesASecondRisesBySixtiethsAndStopsAboveOne) {
    Engine::Runtime rt(Engine::RuntimeSettings{.Headless = true, .HeadlessStep = 1.0f / 30});
    Engine::Time::SetTimeScale(1);
    SessionData& session = Session(rt);
    rt.Frame();  // a frame has run, so the first step sees a whole frame's time
    session.SetNormalizedTimer(0.7f);

    session.StartCoroutine(session.StartLevelTimer(2));
    std::vector<float> timer{session.NormalizedTimer()};
    while (rt.Routines().PendingCount() > 0 && timer.size() < 200) {
        rt.Frame();
        timer.push_back(session.NormalizedTimer());
    }
    ASSERT_EQ(rt.Routines().PendingCount(), 0u) << "the routine ends";

    // The first step raised it from 0; every frame after it by another sixtieth; the
    // frame after the step that passed 1 found it above 1 and ended the routine.
    ASSERT_GE(timer.size(), 3u);
    EXPECT_NEAR(timer[0], 1.0f / 60, 1e-6f);
    const std::size_t crossing = timer.size() - 2;
    for (std::size_t i = 1; i <= crossing; ++i) EXPECT_NEAR(timer[i] - timer[i - 1], 1.0f / 60, 1e-5f) << i;
    EXPECT_GT(timer[crossing], 1.0f);
    EXPECT_LE(timer[crossing - 1], 1.0f);
    EXPECT_EQ(timer.back(), timer[crossing]);
    EXPECT_NEAR(static_cast<float>(crossing + 1), 60.5f, 0.5f) << "sixty or sixty-one steps";

    rt.RunFrames(5);
    EXPECT_EQ(session.NormalizedTimer(), timer.back());
}

}  // namespace
