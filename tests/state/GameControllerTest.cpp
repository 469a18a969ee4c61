// The game controller in the shipped set-up (the bootstrap with the shipped
// GameSettings and ConfigMain, then the controller and its session data on one
// object): which state a scene starts from, when it is written, how it travels to
// the next scene, what is registered, and the time the player was away. Then what
// becomes of a save that does not read or cannot be opened, and of progress whose
// save fails (a full disk, a read-only folder), with the notice the player sees.
// Then the session's counters and its level timer.
#include <gtest/gtest.h>

#include "tests/support/FailingDisk.h"
#include "tests/support/TempDataDir.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "engine/core/DateTime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Interface.h"
#include "engine/ui/Text.h"
#include "app/GameTypes.h"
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

// Runs each test against the real bootstrap and a temporary data directory. Scenes are started and
// ended through StartScene and EndScene, and since a controller saves when its scene ends, those
// two calls are also save points.
class GameControllerTest : public ::testing::Test {
protected:
    // The registry, the asset database, ToolBox, ToolSaver and the clock are shared by the whole
    // process. They are put into a known state here so that the order of the tests doesn't matter.
    GameControllerTest() {
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        ToolBox::Clear();
        ToolBox::Signals().Dispose();
        ToolSaver::Instance().IsUseCash = false;
        ToolSaver::Instance().cash.clear();
        // Puts the clock at a known instant, from which the time-away cases count back.
        LocalClock::Fix({kNowTicks, DateTimeKind::Local});
        settingsAsset = Engine::AssetDatabase::Instance().Load<GameSettings>("configs/GameSettings.json");
        configAsset = Engine::AssetDatabase::Instance().Load<ConfigMain>("configs/ConfigMain.json");
    }
    // The body runs before the members are destroyed, so the save made by the last scene comes
    // after the clock has been released. No test can check that final stamp.
    ~GameControllerTest() override { LocalClock::Release(); }

    // Fatal assertions can't be used in a constructor, so the loaded assets are checked here. A
    // failure skips the test body, which would otherwise use null pointers.
    void SetUp() override {
        ASSERT_TRUE(settingsAsset);
        ASSERT_TRUE(configAsset);
        ASSERT_TRUE(configAsset->InitGameState);
        ASSERT_TRUE(configAsset->DebugGameState);
    }

    /// A copy of the shipped settings (the shared asset stays as shipped).
    std::shared_ptr<GameSettings> Settings() const {
        // The static cast is enough because the clone has the type of the asset it was made from.
        return std::static_pointer_cast<GameSettings>(Engine::TypeRegistry::Instance().CloneAsset(*settingsAsset));
    }
    // The order counts: the bootstrap registers its tools in this order, which the registration
    // test checks.
    Assets Shipped() const { return {settingsAsset, configAsset}; }

    /// Ends the running scene (its controller saves) and makes a new one with the
    /// bootstrap, then the controller and its session data on one object.
    GameController& StartScene(const std::string& name, Assets tools) {
        rt.CreateScene(name);
        Engine::GameObject& bootstrap = Engine::GameObject::Create("Bootstrap");
        // Kept inactive until Tools is filled, so the starter doesn't wake with an empty list.
        bootstrap.SetActive(false);
        bootstrap.AddComponent<Velkor::Common::SceneStarter>().Tools = std::move(tools);
        // Activated before the controller's object is made, because the controller expects the
        // settings and the config to be registered when it starts.
        bootstrap.SetActive(true);
        Engine::GameObject& game = Engine::GameObject::Create("GameController");
        // Both components are attached before the object is activated, so the controller finds its
        // session data beside it when it wakes.
        game.SetActive(false);
        GameController& controller = game.AddComponent<GameController>();
        game.AddComponent<SessionData>();
        game.SetActive(true);
        // The reference is good until the next StartScene or EndScene. A test that needs the state
        // for longer keeps the shared pointer from GameState.
        return controller;
    }
    /// Ends the running scene, as a scene change does before the next one loads.
    void EndScene() { rt.CreateScene("Loading"); }

    fs::path SavePath() const { return ToolSaver::PathFor<DataGameState>(settingsAsset->PathSaves); }
    std::shared_ptr<DataGameState> ReadSave() const {
        return ToolSaver::Instance().Load<DataGameState>(settingsAsset->PathSaves);
    }
    // This is the copy registered for the running scene, not configAsset, which stays as shipped.
    static ConfigMain& SceneConfig() { return *ToolBox::Get<ConfigMain>(); }

    /// The message of the notice about the save on screen; empty when none is shown.
    static std::string Notice() {
        Engine::Button* close = Engine::Interface::FindButton("SaveNoticePanel/Close");
        // A notice that exists but is hidden counts as no notice, so closing one makes this return
        // an empty string.
        if (!close || !close->IsShown()) return "";
        // The message is looked up as a sibling of the close button, under the panel they share.
        Engine::Transform* message = close->GetTransform().Parent()->Find("Message");
        Engine::Text* text = message ? message->GetGameObject().GetComponent<Engine::Text>() : nullptr;
        // A panel without its text returns a visible phrase, so it can't be mistaken for having no
        // notice.
        return text ? text->Value : "(a notice without its message)";
    }
    /// The files in the data directory whose names start with `prefix`.
    std::vector<fs::path> FilesLike(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir.Root))
            if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
        // Directory iteration has no fixed order. Sorting by name makes comparisons repeatable and
        // lets a test take the last name as the newest.
        std::sort(found.begin(), found.end());
        return found;
    }
    static std::string Bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the next step. It bypasses ToolSaver and therefore makes no backup.
    void WriteSave(const std::string& bytes) const { std::ofstream(SavePath(), std::ios::binary) << bytes; }
    /// A save with a little progress in it: `wood` wood, two members, mission 3.
    static std::shared_ptr<DataGameState> Progress(int wood) {
        // The amount of wood is what tells one save from another in the tests that write several.
        auto state = std::make_shared<DataGameState>();
        state->ResWood = wood;
        state->Crowd = {0, 2};
        state->CurrentMission = 3;
        return state;
    }

    TempDataDir dir;   // outlives the runtime, whose last scene saves as it ends
    Engine::Runtime rt;
    std::shared_ptr<GameSettings> settingsAsset;
    std::shared_ptr<ConfigMain> configAsset;
};

TEST_F(GameControllerTest, AFirstStartPlaysTheInitialStateOfTheScenesOwnConfigCopy) {
    GameController& controller = StartScene("CampScene", Shipped());
    ASSERT_NE(&SceneConfig(), configAsset.get());
    // Compares pointers: the controller plays the very object held by the scene's config, not
    // another copy of it.
    EXPECT_EQ(controller.GameState, SceneConfig().InitGameState);
    EXPECT_EQ(controller.GameState->Crowd, configAsset->InitGameState->Crowd);
    EXPECT_FALSE(fs::exists(SavePath())) << "loading writes nothing";

    // The changes reach different depths: a counter, a list, a building's level and the resources
    // nested in a building. A shallow copy of the config would let at least one of them through to
    // the shipped asset.
    controller.GameState->WoodTransaction(9);
    controller.GameState->AddMember(2, true);
    controller.GameState->UpgradeBuildingLevel("Campfire");
    controller.GameState->BuildingStates[1]->LoadedResources->ResWood = 4;

    // Read from the shared asset, which must still hold its designed values after all four
    // changes.
    const DataGameState& designed = *configAsset->InitGameState;
    EXPECT_EQ(designed.ResWood, 0);
    EXPECT_EQ(designed.Crowd, std::vector<int>{0});
    EXPECT_EQ(designed.GetBuildingLevel("Campfire"), 0);
    EXPECT_EQ(designed.BuildingStates[1]->LoadedResources->ResWood, 0);

    // Nothing had been written before this, so the file can only come from the pause.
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
        // The previous case's scene has to end before the files are deleted, because its
        // controller saves as it ends and would put a file back.
        EndScene();
        fs::remove(SavePath());
        fs::remove(SavePath().string() + ".bak");  // the file of each case alone decides
        if (c.file == File::Saved) {
            auto saved = std::make_shared<DataGameState>();
            saved->ResWood = 7;
            saved->Crowd = {0, 1};
            ToolSaver::Instance().Save(settingsAsset->PathSaves, saved);
        } else if (c.file == File::Damaged) {
            std::ofstream(SavePath(), std::ios::binary) << "not a save";
        }
        // The debug flag is set on a copy, so the other cases and the shared asset are unaffected.
        auto settings = Settings();
        settings->IsDebugGameState = c.debug;

        Engine::LogCapture log;
        GameController& controller = StartScene("CampScene", {settings, configAsset});
        const ConfigMain& config = SceneConfig();
        switch (c.state) {
            // The initial and debug states are recognised by identity. A loaded save is a new
            // object, so that case compares values instead.
            case Expect::Initial: EXPECT_EQ(controller.GameState, config.InitGameState); break;
            case Expect::Debug: EXPECT_EQ(controller.GameState, config.DebugGameState); break;
            case Expect::Saved:
                EXPECT_EQ(controller.GameState->ResWood, 7);
                EXPECT_EQ(controller.GameState->Crowd, (std::vector<int>{0, 1}));
                break;
        }
        // Whatever the state came from, other code reaches it through ToolBox and must get the
        // same object the controller plays.
        EXPECT_EQ(ToolBox::GetShared<DataGameState>(), controller.GameState);
        EXPECT_EQ(log.Count("saves_DataGameState"), c.file == File::Saved ? 0 : 1) << "one line for a failed load";
        EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    }
}

TEST_F(GameControllerTest, WithSavingOffNothingIsWrittenButTheClosingTimeIsStamped) {
    auto settings = Settings();
    settings->IsSaveGame = false;
    GameController& camp = StartScene("CampScene", {settings, configAsset});
    // Holding the shared pointer keeps the state alive after its scene has ended, so the second
    // stamp can still be read.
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

    // The 5 wood earned in the camp is gone here: with saving off, nothing carries it to the next
    // scene.
    GameController& next = StartScene("MissionScene", {settings, configAsset});
    EXPECT_EQ(next.GameState, SceneConfig().InitGameState) << "every scene starts again from the initial state";
    EXPECT_EQ(next.GameState->ResWood, 0);

    EndScene();
    auto older = std::make_shared<DataGameState>();
    older->ResFood = 21;
    // Written directly through ToolSaver, which doesn't depend on the controller's setting.
    ToolSaver::Instance().Save(settings->PathSaves, older);
    GameController& later = StartScene("CampScene", {settings, configAsset});
    EXPECT_EQ(later.GameState->ResFood, 21) << "a save file is still loaded";
}

TEST_F(GameControllerTest, PausingSavesAndResumingOnlyLogs) {
    GameController& controller = StartScene("CampScene", Shipped());
    controller.GameState->ResSkins = 4;

    Engine::LogCapture log;
    // A resume without a pause before it, so any file or stamp found afterwards would have to come
    // from the resume itself.
    rt.SetPaused(false);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"OnApplicationPause False"});
    EXPECT_FALSE(fs::exists(SavePath()));
    // Zero ticks means that the state has never been stamped.
    EXPECT_EQ(controller.GameState->AppClosedDateTime.Ticks, 0);

    rt.Frame();
    log.Clear();
    rt.SetPaused(true);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"OnApplicationPause True"});
    const auto saved = ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ResSkins, 4);
    EXPECT_EQ(saved->AppClosedDateTime, LocalClock::Now());
    // The stamp goes into the state in memory as well as into the file, so the two can't disagree
    // about when play stopped.
    EXPECT_EQ(saved->AppClosedDateTime, controller.GameState->AppClosedDateTime);
}

TEST_F(GameControllerTest, TheStateTravelsToTheNextSceneThroughTheSave) {
    {
        // The block limits the reference to the camp, which is no longer valid once the next scene
        // starts.
        GameController& camp = StartScene("CampScene", Shipped());
        camp.GameState->WoodTransaction(12);
        camp.GameState->AddMember(3, true);
        camp.GameState->UpgradeBuildingLevel("House1");
        camp.GameState->CurrentMission = 2;
    }
    rt.Frame();
    // Read just before StartScene ends the camp, with no frame in between, so it must equal the
    // stamp made at that moment.
    const DateTime closing = LocalClock::Now();

    GameController& mission = StartScene("MissionScene", Shipped());
    const auto& state = mission.GameState;
    // A different object from the initial state shows that the save was loaded and the initial
    // state not reused.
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
    // The two assets come first because the bootstrap is activated first. The controller follows
    // with what it registers, and the game state is last.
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
    // The bootstrap gets only the settings, so there is no config to take an initial state from
    // and no save to load.
    GameController& controller = StartScene("CampScene", {settingsAsset});
    ASSERT_TRUE(controller.GameState);
    EXPECT_TRUE(controller.GameState->BuildingStates.empty());
    EXPECT_TRUE(controller.GameState->Crowd.empty());
    EXPECT_EQ(ToolBox::GetShared<DataGameState>(), controller.GameState);
    EXPECT_FALSE(log.Lines(LogLevel::Error).empty());
    EXPECT_EQ(log.Count("no save and no initial state"), 1);
}

TEST_F(GameControllerTest, AFailedSaveIsToldOnceAndLeavesTheStampedStateInMemory) {
    GameController& controller = StartScene("CampScene", Shipped());
    rt.Frame();
    // A regular file standing where a folder is needed makes the save fail for every user,
    // including one who may ignore permissions.
    std::ofstream(dir.Root / "blocker") << "a file, not a folder";
    Engine::DataDirectory::SetOverride(dir.Root / "blocker" / "data");
    controller.GameState->ResFood = 3;

    Engine::LogCapture log;
    // The save fails inside this call, but the exception must not reach the caller.
    EXPECT_NO_THROW(controller.SaveGameState());
    EXPECT_EQ(controller.GameState->AppClosedDateTime, LocalClock::Now());
    EXPECT_EQ(controller.GameState->ResFood, 3);

    // The pause is the next save point, and its save fails for the same reason.
    rt.SetPaused(true);  // a second failure in a row is not told again
    EXPECT_TRUE(log.Lines(LogLevel::Exception).empty());
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty()) << "a folder that cannot be written is not a fault of the game";
    ASSERT_EQ(log.Lines(LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(log.Lines(LogLevel::Warning)[0].starts_with("GameController: Progress can't be saved: cannot save: "))
        << log.Lines(LogLevel::Warning)[0];
    EXPECT_TRUE(Notice().starts_with("Progress can't be saved: ")) << Notice();
    // Put back before the test ends, because the running scene still saves when the runtime is
    // destroyed.
    Engine::DataDirectory::SetOverride(dir.Root);
}

TEST_F(GameControllerTest, ADamagedSaveIsMovedAsideAndANewGameStartsWithANotice) {
    const std::string valid = Template::Data::EncodeGameState(*Progress(40));
    std::string flipped = valid;
    // XOR with a non-zero value always changes the byte, whatever it was.
    flipped[0] = static_cast<char>(flipped[0] ^ 0x41);  // the header's record type
    std::string renamed = valid;
    const std::size_t member = renamed.find("ResWood");
    ASSERT_NE(member, std::string::npos);
    // The new name is as long as the old one, so a length stored beside it would still be right
    // and only the name itself is unknown.
    renamed.replace(member, 7, "ResWool");  // a member the reader does not know
    const std::vector<std::pair<const char*, std::string>> cases{
        {"one byte changed", flipped},
        {"a renamed member", renamed},
        {"cut short", valid.substr(0, 20)},
        {"one byte changed, again", flipped},  // within the same second as the first
    };
    // The files moved aside stay in the folder from case to case, so the expected number grows
    // from 1 to 4.
    std::size_t kept = 0;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EndScene();
        // Clears the save left by the previous case. Each case saves once, into an empty place, so
        // no backup arises that could be loaded in place of a new game.
        fs::remove(SavePath());
        WriteSave(bytes);
        Engine::LogCapture log;
        GameController& controller = StartScene("CampScene", Shipped());
        EXPECT_EQ(controller.GameState, SceneConfig().InitGameState) << "a new game";

        const std::vector<fs::path> aside = FilesLike("saves_DataGameState.unreadable-");
        // Fatal because the next check reads the last entry. The fourth case repeats the first
        // one's bytes, so it needs a name of its own even though the clock has hardly moved.
        ASSERT_EQ(aside.size(), ++kept) << "every damaged save is kept, none over an earlier one";
        EXPECT_EQ(Bytes(aside.back()), bytes) << aside.back();
        EXPECT_FALSE(fs::exists(SavePath())) << "moved, not copied";

        // The notice is looked for after a frame has run, not straight after the scene starts.
        rt.Frame();
        const std::string notice = Notice();
        EXPECT_NE(notice.find("could not be read"), std::string::npos) << notice;
        EXPECT_NE(notice.find(aside.back().string()), std::string::npos) << "where it was kept: " << notice;
        EXPECT_NE(notice.find("A new game starts"), std::string::npos) << notice;
        EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 1u);
        EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
        // Closed in every case, so a notice seen in the next one must be new.
        ASSERT_TRUE(Engine::Interface::PressButton("SaveNoticePanel/Close"));
        EXPECT_EQ(Notice(), "") << "closed";

        controller.GameState->WoodTransaction(5);
        // Read before the scene ends, since the controller is gone afterwards.
        const int wood = controller.GameState->ResWood;
        EndScene();
        const auto saved = ReadSave();
        ASSERT_TRUE(saved) << "the new game saves as usual";
        EXPECT_EQ(saved->ResWood, wood);
    }
}

TEST_F(GameControllerTest, ADamagedSaveWithAGoodBackupGoesOnFromTheBackup) {
    ToolSaver::Instance().Save(settingsAsset->PathSaves, Progress(40));
    // The second save turns the first into the backup, so the file now holds 55 wood and the
    // backup 40.
    ToolSaver::Instance().Save(settingsAsset->PathSaves, Progress(55));
    std::string damaged = Bytes(SavePath());
    damaged[0] = static_cast<char>(damaged[0] ^ 0x7f);
    // Written straight to the file. Going through ToolSaver would move the good 55 into the backup
    // and lose the 40 the test expects.
    WriteSave(damaged);

    GameController& controller = StartScene("CampScene", Shipped());
    EXPECT_EQ(controller.GameState->ResWood, 40) << "the last good save";
    EXPECT_EQ(controller.GameState->CurrentMission, 3);
    // The damaged file is kept even though the backup could take its place.
    ASSERT_EQ(FilesLike("saves_DataGameState.unreadable-").size(), 1u);
    rt.Frame();
    EXPECT_NE(Notice().find("The last good save was loaded"), std::string::npos) << Notice();

    // 40 from the backup and 2 more give the 42 expected in the next scene.
    controller.GameState->WoodTransaction(2);
    EndScene();
    GameController& next = StartScene("MissionScene", Shipped());
    EXPECT_EQ(next.GameState->ResWood, 42) << "and goes on from there";
    // The save loaded here is a good one, so even after a frame there is nothing to tell.
    rt.Frame();
    EXPECT_EQ(Notice(), "") << "told once";
}

TEST_F(GameControllerTest, ASaveThatCannotBeOpenedIsLeftAloneAndTheGamePlaysWithoutSaving) {
    ToolSaver::Instance().Save(settingsAsset->PathSaves, Progress(40));
    const std::string theirs = Bytes(SavePath());
    fs::permissions(SavePath(), fs::perms::none);  // another user's save, say
    // The folder is open to everyone, so the other user could rename the file or add another. That
    // the folder stays unchanged is then the game's own choice and not forced by permissions.
    fs::permissions(dir.Root, fs::perms::all);
    // Permissions don't stop an administrator, and the tests may run as one, so the scenes are
    // played as a user who really is refused.
    OmbraskTests::RunAsAnotherUser([&] {
        Engine::LogCapture log;
        GameController& camp = StartScene("CampScene", Shipped());
        EXPECT_EQ(camp.GameState, SceneConfig().InitGameState);
        rt.Frame();
        EXPECT_NE(Notice().find("can't be opened"), std::string::npos) << Notice();
        EXPECT_NE(Notice().find("will not be saved"), std::string::npos) << Notice();
        camp.GameState->WoodTransaction(7);
        // A pause is a save point, so it would write over the file if the controller still tried
        // to save.
        rt.SetPaused(true);
        rt.Frame();
        EndScene();
        GameController& mission = StartScene("MissionScene", Shipped());
        EXPECT_EQ(mission.GameState->ResWood, SceneConfig().InitGameState->ResWood + 7) << "progress goes on in memory";
        // Ended inside the function, so that this last save point is also met as the other user.
        EndScene();
        EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
        // One warning covers two scenes, a pause and several scene ends.
        EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 1u);
    });
    // Makes the file readable again so that the test can compare its bytes.
    fs::permissions(SavePath(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Bytes(SavePath()), theirs) << "never written over";
    // The prefix also matches a backup and a file moved aside, so finding the save alone rules out
    // both.
    EXPECT_EQ(FilesLike("saves_DataGameState"), std::vector<fs::path>{SavePath()}) << "nor moved, nor copied";
}

// A full disk and a read-only folder, each a small file system over the data directory.
TEST_F(GameControllerTest, ProgressWhoseSaveFailsGoesOnToTheNextSceneAndIsToldOnce) {
    enum class Fault { Full, ReadOnly };
    for (Fault fault : {Fault::Full, Fault::ReadOnly}) {
        SCOPED_TRACE(fault == Fault::Full ? "a full disk" : "a read-only folder");
        // Ends the previous scene before the disk is mounted, so its save doesn't land on the disk
        // of this case.
        EndScene();
        // A small disk is quick to fill.
        OmbraskTests::FailingDisk disk(dir.Root, 64 * 1024);
        // Mounting may not be possible on the machine, and then the test is skipped with the
        // reason given.
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
        // Saved while the disk still works, so there is an older save that the failed ones must
        // leave whole.
        ToolSaver::Instance().Save(settingsAsset->PathSaves, Progress(40));
        const std::string older = Bytes(SavePath());
        // Breaks the disk the way of this case, or mends it.
        auto broken = [&](bool on) {
            if (fault == Fault::ReadOnly) return disk.SetReadOnly(on);
            // The comma makes the function return true whatever Empty gives back.
            if (!on) return disk.Empty(), true;
            fs::remove(SavePath().string() + ".bak");  // a save that replaces the backup frees its room
            disk.Fill();
            return true;
        };
        ASSERT_TRUE(broken(true));

        Engine::LogCapture log;
        GameController& camp = StartScene("CampScene", Shipped());
        ASSERT_EQ(camp.GameState->ResWood, 40);
        // 40 and 12 make the 52 wood expected later, and member 3 joins the saved 0 and 2.
        camp.GameState->WoodTransaction(12);
        camp.GameState->AddMember(3, true);
        camp.GameState->CurrentMission = 4;  // a mission won
        rt.Frame();

        // Each StartScene ends the scene before it, whose save then fails. The loop crosses two
        // scene changes, so the state has to be handed on in memory twice and not just once.
        for (const char* scene : {"MissionScene", "CampScene"}) {
            SCOPED_TRACE(scene);
            GameController& next = StartScene(scene, Shipped());
            EXPECT_EQ(next.GameState->ResWood, 52);
            EXPECT_EQ(next.GameState->Crowd, (std::vector<int>{0, 2, 3}));
            EXPECT_EQ(next.GameState->CurrentMission, 4);
            EXPECT_EQ(ToolBox::GetShared<DataGameState>(), next.GameState);
            rt.Frame();
        }
        // A save that fails halfway must not have cut short or replaced the file that was there.
        EXPECT_EQ(Bytes(SavePath()), older) << "the older save is still whole";
        ASSERT_EQ(log.Count("Progress can't be saved"), 1) << "told once";
        EXPECT_TRUE(log.Lines(LogLevel::Error).empty());

        // Room again: the next save point writes the newest state, and a later failure is told again.
        ASSERT_TRUE(broken(false));
        // Starting this scene ends the camp, which now saves to the working disk. The file read
        // next must hold the 52 wood that had lived only in memory.
        StartScene("MissionScene", Shipped());
        const auto saved = ReadSave();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->ResWood, 52);
        EXPECT_EQ(saved->CurrentMission, 4);
        ASSERT_TRUE(broken(true));
        // The successful save in between makes this a new run of failures, so the count of
        // warnings goes from 1 to 2.
        StartScene("CampScene", Shipped());
        EXPECT_EQ(log.Count("Progress can't be saved"), 2);
        ASSERT_TRUE(broken(false));
        EndScene();  // saved: nothing is kept in memory for the next case
    }
}

TEST_F(GameControllerTest, TimeAwayCountsWholeSecondsFromAMinuteUp) {
    GameController& controller = StartScene("CampScene", Shipped());
    struct Case {
        const char* name;
        std::int64_t closedTicks;
        int seconds;
    };
    // A second is 10,000,000 ticks. 599,000,000 ticks are 59.9 s, below the minute, and give 0.
    // 617,000,000 are 61.7 s and give 61, cut and not rounded. A closing time in the future gives
    // 0, and so does a zero stamp. Spans longer than an int can hold stop at INT_MAX. With
    // INT64_MIN a plain subtraction would overflow, and 0 is expected.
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
        // The stamp is set directly, so no save or pause is needed to reach these times.
        controller.GameState->AppClosedDateTime = {c.closedTicks, DateTimeKind::Local};
        EXPECT_EQ(controller.TimeFromLastSessionInSeconds(), c.seconds) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Session data

SessionData& Session(Engine::Runtime& rt) {
    // The session data stands alone here, without a bootstrap, a controller or a save.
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
    // A level without objects counts as complete, and so does one with more collected than its
    // total: 4 of 3 passes just as 3 of 3 does.
    for (const Case& c : std::vector<Case>{{0, 0, true}, {3, 2, false}, {3, 3, true}, {3, 4, true}}) {
        session.TotalObjects = c.total;
        session.CollectedObjects = c.collected;
        // A value that is neither 0 nor 1 shows whether CheckLevelComplete touched the timer. It
        // must jump to 1 for a complete level and stay at 0.25 otherwise.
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
    // Larger than 32 bits can hold, so a reset that cleared just the lower half would leave it
    // non-zero.
    session.Money = 1LL << 40;
    session.SetNormalizedTimer(0.5f);
    session.ResetState();
    EXPECT_EQ(session.TotalObjects, 0);
    EXPECT_EQ(session.CollectedObjects, 0);
    EXPECT_EQ(session.Money, 0);
    EXPECT_EQ(session.NormalizedTimer(), 0.0f);
}

TEST(SessionData, ALevelTimerOfTwoSecondsAtThirtyFramesASecondRisesBySixtiethsAndStopsAboveOne) {
    // Without a window each frame advances by a fixed thirtieth of a second, so the steps don't
    // depend on the speed of the machine.
    Engine::Runtime rt(Engine::RuntimeSettings{.Headless = true, .HeadlessStep = 1.0f / 30});
    // The time scale is shared by the whole process, so a value left by another test is
    // overwritten.
    Engine::Time::SetTimeScale(1);
    SessionData& session = Session(rt);
    rt.Frame();  // a frame has run, so the first step sees a whole frame's time
    // Starting at 0.7 proves that the routine begins again from 0: otherwise the first sample
    // would be near 0.717 and not 1/60.
    session.SetNormalizedTimer(0.7f);

    // The first step runs inside this call, so the sample taken on the next line, before any
    // frame, already shows it.
    session.StartCoroutine(session.StartLevelTimer(2));
    std::vector<float> timer{session.NormalizedTimer()};
    // The limit of 200 samples ends the loop should the routine never finish, and the assertion
    // after it then reports that.
    while (rt.Routines().PendingCount() > 0 && timer.size() < 200) {
        rt.Frame();
        timer.push_back(session.NormalizedTimer());
    }
    ASSERT_EQ(rt.Routines().PendingCount(), 0u) << "the routine ends";

    // The first step raised it from 0; every frame after it by another sixtieth; the
    // frame after the step that passed 1 found it above 1 and ended the routine.
    ASSERT_GE(timer.size(), 3u);
    // A thirtieth of a second out of two seconds is a sixtieth of the timer.
    EXPECT_NEAR(timer[0], 1.0f / 60, 1e-6f);
    // The last sample repeats the one before it, because the final frame ended the routine without
    // raising the timer. The step that passed 1 is therefore second from the end.
    const std::size_t crossing = timer.size() - 2;
    // The tolerance is wider than for the first sample, since each step adds its own rounding
    // error as the sum nears 1.
    for (std::size_t i = 1; i <= crossing; ++i) EXPECT_NEAR(timer[i] - timer[i - 1], 1.0f / 60, 1e-5f) << i;
    EXPECT_GT(timer[crossing], 1.0f);
    EXPECT_LE(timer[crossing - 1], 1.0f);
    EXPECT_EQ(timer.back(), timer[crossing]);
    // Sixty sixtieths added as floats may land just above 1 or not quite pass it. In the second
    // case one more step is needed, so 60.5 with a margin of 0.5 accepts both.
    EXPECT_NEAR(static_cast<float>(crossing + 1), 60.5f, 0.5f) << "sixty or sixty-one steps";

    // Further frames must not move the timer, which shows that nothing keeps running after the
    // routine has ended.
    rt.RunFrames(5);
    EXPECT_EQ(session.NormalizedTimer(), timer.back());
}

}  // namespace
