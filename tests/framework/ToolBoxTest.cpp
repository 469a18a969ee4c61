// The service registry: one object per exact run-time type, found only under that
// type; duplicates, removal, clearing, and components that die before the scene ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/ScriptableObject.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/INeedDestroy.h"
#include "framework/IReceive.h"
#include "framework/ToolBox.h"
#include "state/Signals.h"

namespace ToolBoxTests {

using Engine::LogLevel;
using Engine::ScriptableObject;
using Velkor::Common::ToolBox;
using Lines = std::vector<std::string>;

// Adds objects to the registry, asks for them by type and checks the answers together with what
// was logged. An entry can be a shared object, in which the registry holds a share, or a component
// it merely refers to and must stop returning once that component dies. Registry and signal bus
// belong to the process, so the fixture empties both around the tests. The last test leaves the
// entries aside and wipes stored preferences in a temporary directory.
class Settings : public ScriptableObject {
public:
    int Value = 0;
};
class SoundSettings : public Settings {};

// The asset base is not the first base, so its address differs from the object's.
class TestPool : public Velkor::Common::INeedDestroy, public ScriptableObject {
public:
    int Size = 0;
    void OnDestroy() override {}
};

class ToolBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ToolBox::Clear();
        ToolBox::Signals().Dispose();
    }
    void TearDown() override {
        ToolBox::Clear();
        ToolBox::Signals().Dispose();
    }
};

TEST_F(ToolBoxTest, AnObjectAddedThroughItsBaseIsFoundUnderItsOwnType) {
    auto pool = std::make_shared<TestPool>();
    pool->Size = 12;
    // The explicit type argument hides the exact type from the call, as when assets come from a
    // list of base pointers. The registry has to take the key from the object itself.
    ToolBox::Add<ScriptableObject>(pool);

    // The base pointer handed in points to a different address than the pool does, so the registry
    // must convert back to TestPool. Returning the stored address unchanged would fail here.
    ASSERT_EQ(ToolBox::Get<TestPool>(), pool.get());
    EXPECT_EQ(ToolBox::Get<TestPool>()->Size, 12);
    EXPECT_TRUE(ToolBox::Has<TestPool>());
    EXPECT_FALSE(ToolBox::Has<ScriptableObject>());
    EXPECT_EQ(ToolBox::GetShared<TestPool>(), pool);
}

TEST_F(ToolBoxTest, AnObjectIsNotFoundUnderABaseOrADerivedType) {
    ToolBox::Add<Settings>(std::make_shared<SoundSettings>());
    ToolBox::Add(std::make_shared<Settings>());  // a different type: no clash

    Engine::LogCapture capture;
    // Two registered objects derive from ScriptableObject, but a lookup matches the exact type and
    // does not search for a relative.
    EXPECT_EQ(ToolBox::Get<ScriptableObject>(), nullptr);
    EXPECT_NE(ToolBox::Get<Settings>(), nullptr);
    EXPECT_NE(ToolBox::Get<SoundSettings>(), nullptr);
    ASSERT_TRUE(ToolBox::Remove<SoundSettings>());
    EXPECT_EQ(ToolBox::Get<SoundSettings>(), nullptr);
    EXPECT_TRUE(ToolBox::Has<Settings>());
    // Two lines for the two failed lookups: the base type, and SoundSettings after its removal.
    // The successful lookups, Remove and Has logged no error.
    EXPECT_EQ(capture.Lines(LogLevel::Error),
              (Lines{"ToolBox : not found Engine.ScriptableObject", "ToolBox : not found ToolBoxTests.SoundSettings"}));
}

TEST_F(ToolBoxTest, ASecondObjectOfARegisteredTypeIsDroppedWithTheProblemLogged) {
    auto first = std::make_shared<Settings>();
    auto second = std::make_shared<Settings>();
    ToolBox::Add<ScriptableObject>(first);

    Engine::LogCapture capture;
    ToolBox::Add<ScriptableObject>(second);
    EXPECT_EQ(ToolBox::Get<Settings>(), first.get());
    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(capture.Entries()[0].Level, LogLevel::Info);
    // This entry names the type used in the call, ScriptableObject. The warning after it names the
    // exact type, which is the one that tells what clashed.
    EXPECT_EQ(capture.Entries()[0].Text, "Toolbox ADD PROBLEM Engine.ScriptableObject");
    EXPECT_EQ(capture.Entries()[1].Level, LogLevel::Warning);
    EXPECT_NE(capture.Entries()[1].Text.find("ToolBoxTests.Settings"), std::string::npos);
}

TEST_F(ToolBoxTest, RemoveAnswersWhetherAnEntryWasThereAndLogsNothing) {
    ToolBox::Add(std::make_shared<Settings>());
    Engine::LogCapture capture;
    EXPECT_TRUE(ToolBox::Remove<Settings>());
    EXPECT_FALSE(ToolBox::Remove<Settings>());
    EXPECT_FALSE(ToolBox::Remove<TestPool>());
    EXPECT_FALSE(ToolBox::Has<Settings>());
    EXPECT_TRUE(capture.Entries().empty());

    ToolBox::Add(std::make_shared<Settings>());  // the type is free again
    EXPECT_TRUE(ToolBox::Has<Settings>());
}

class GameOverListener : public Velkor::Common::IReceive<Template::SignalGameOver> {
public:
    int Received = 0;
    void HandleSignal(Template::SignalGameOver) override { ++Received; }
};

TEST_F(ToolBoxTest, ClearEmptiesTheRegistryButLeavesSignalReceiversRegistered) {
    auto settings = std::make_shared<Settings>();
    ToolBox::Add(settings);
    ToolBox::Add(std::make_shared<TestPool>());
    GameOverListener listener;
    ToolBox::Signals().Add(listener);

    Engine::LogCapture capture;
    ToolBox::Clear();
    EXPECT_TRUE(ToolBox::Instance().Box().empty());
    EXPECT_EQ(ToolBox::Get<Settings>(), nullptr);
    // The second line comes from the Get just above, not from Clear.
    EXPECT_EQ(capture.Lines(), (Lines{"Toolbox Clear", "ToolBox : not found ToolBoxTests.Settings"}));
    // There were two owners, the local pointer and the registry. A count of 1 shows that Clear
    // gave up its share.
    EXPECT_EQ(settings.use_count(), 1);  // the registry let go of its share

    ToolBox::Signals().Send(Template::SignalGameOver{});
    EXPECT_EQ(listener.Received, 1);
}

// A shared object whose destructor reaches into the registry, as a pool that
// hands its objects back would.
class Leaving : public ScriptableObject {
public:
    ~Leaving() override {
        // Reaches the registry while Clear is still at work, since Clear drops the last share of
        // this object. The entries must be in a usable state by then, or this call would change
        // them during the walk.
        ToolBox::Remove<Settings>();
        SawSettings = ToolBox::Has<Settings>();
    }
    static inline bool SawSettings = true;
};

TEST_F(ToolBoxTest, ClearingCopesWithAnObjectThatUsesTheRegistryAsItGoes) {
    ToolBox::Add(std::make_shared<Leaving>());
    ToolBox::Add(std::make_shared<Settings>());
    ToolBox::Add(std::make_shared<TestPool>());
    // Set to true first, so that false afterwards proves the destructor ran and found no Settings.
    // The flag is static and could hold an earlier result.
    Leaving::SawSettings = true;
    ToolBox::Clear();
    EXPECT_FALSE(Leaving::SawSettings);
    EXPECT_TRUE(ToolBox::Instance().Box().empty());
}

class Dialogs : public Engine::Component {};

TEST_F(ToolBoxTest, AComponentIsFoundOnlyWhileItLives) {
    Engine::Runtime runtime;
    runtime.CreateScene("CampScene");
    Dialogs& dialogs = Engine::GameObject::Create("dialogs").AddComponent<Dialogs>();
    ToolBox::Add(dialogs);
    EXPECT_EQ(ToolBox::Get<Dialogs>(), &dialogs);
    // The component was added by reference, so the registry has no shared ownership it could hand
    // out.
    EXPECT_EQ(ToolBox::GetShared<Dialogs>(), nullptr);  // not a shared object

    Engine::Destroy(dialogs.GetGameObject());
    runtime.Frame();
    // Nobody called Remove. The registry has to notice by itself that the component has died and
    // answer null instead of a stale pointer.
    EXPECT_EQ(ToolBox::Get<Dialogs>(), nullptr);
}

TEST_F(ToolBoxTest, ClearPreferencesEmptiesTheStoredPreferences) {
    const std::filesystem::path directory = std::filesystem::path(::testing::TempDir()) / "ombrask-toolbox-prefs";
    // Clears what an interrupted earlier run may have left, so the test starts without stored
    // values.
    std::filesystem::remove_all(directory);
    Engine::DataDirectory::SetOverride(directory);
    // Drops the values already held in memory, so that the preferences now come from the new
    // directory.
    Engine::PlayerPrefs::Reload();
    Engine::PlayerPrefs::SetInt("isVibroOn", 1);
    Engine::PlayerPrefs::Save();

    Engine::LogCapture capture;
    ToolBox::Instance().ClearPreferences();
    // Reading from disk again matters: without it the check would pass even if only the values in
    // memory had been wiped.
    Engine::PlayerPrefs::Reload();  // what a restart would read
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("isVibroOn"));
    EXPECT_TRUE(capture.Contains("Perform operation"));

    // The override is lifted and the preferences are reloaded before the directory is deleted, so
    // later tests do not go on with values from the temporary one.
    Engine::DataDirectory::SetOverride({});
    Engine::PlayerPrefs::Reload();
    std::filesystem::remove_all(directory);
}

}  // namespace ToolBoxTests
