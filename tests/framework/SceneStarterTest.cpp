// The scene bootstrap: per-scene copies of the configuration assets, initialised
// and registered in list order, failures skipped; cleanup at the scene's end.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/ScriptableObject.h"
#include "engine/data/TypeRegistry.h"
#include "framework/ConfigBundle.h"
#include "framework/INeedDestroy.h"
#include "framework/INeedInitialization.h"
#include "framework/SceneStarter.h"
#include "framework/ToolBox.h"

namespace SceneStarterTests {

using Engine::LogLevel;
using Engine::ScriptableObject;
using Velkor::Common::ConfigBundle;
using Velkor::Common::SceneStarter;
using Velkor::Common::ToolBox;
using Lines = std::vector<std::string>;
using Assets = std::vector<std::shared_ptr<ScriptableObject>>;

// Runs the scene bootstrap in a live runtime and reads the outcome from three places: the journal
// the sample assets write to, the process-wide ToolBox registry and a captured log. Start hands a
// bundle and a loose list to a SceneStarter and returns once it has woken, so a test can check at
// once which copies were registered and in what order. Registry and journal outlive a test, so
// SetUp empties both before the test body runs. The last three tests go on to create a second
// scene, which ends the first and sets off the cleanup.
Lines& Journal() {
    static Lines journal;
    return journal;
}

// Writes "<Name>.Initialize" when initialised and remembers whether it was.
class Settings : public ScriptableObject, public Velkor::Common::INeedInitialization {
public:
    int Value = 0;
    bool Initialized = false;  // not designer-set: a fresh copy starts without it
    void Initialize() override {
        Initialized = true;
        Journal().push_back(Name() + ".Initialize");
    }
    template <class B>
    static void Describe(B& type) {
        // Value is described and Initialized is not. The first test relies on both: its copy
        // arrives with Value 7, and the flag becomes true through Initialize alone.
        type.Field("Value", &Settings::Value);
    }
};

// Plain data, no initialisation.
class Sounds : public ScriptableObject {
public:
    float Volume = 1;
    template <class B>
    static void Describe(B& type) {
        type.Field("Volume", &Sounds::Volume);
    }
};

// Inherits the field, the description and the journal line of Settings, yet counts as a type of
// its own in the registry. That is why a Settings and a TestPool can be registered side by side.
class TestPool : public Settings {};

// Like the common pool, it needs the TestPool asset while it initialises.
class TestCommonPool : public ScriptableObject, public Velkor::Common::INeedInitialization {
public:
    // Stays -1 if Initialize never ran and is set to -1 if the pool was missing. A test that
    // expects -1 therefore also checks the log for the failed lookup.
    int SeenPoolValue = -1;
    void Initialize() override {
        const TestPool* pool = ToolBox::Get<TestPool>();
        SeenPoolValue = pool ? pool->Value : -1;
    }
};

class Broken : public ScriptableObject, public Velkor::Common::INeedInitialization {
public:
    // Throws a std::exception, so the log can carry its text, "broken asset".
    void Initialize() override { throw std::runtime_error("broken asset"); }
};

// Fails with something that is not a std::exception.
class Odd : public ScriptableObject, public Velkor::Common::INeedInitialization {
public:
    void Initialize() override { throw 42; }
};

// Missing from the registrations in SetUp, so the bootstrap is expected to log this asset as not
// registered and carry on with the next one.
class Unregistered : public ScriptableObject {};

// Writes "<Name>.OnDestroy" at the scene's end, noting whether it was still registered.
class Cleanup : public ScriptableObject, public Velkor::Common::INeedDestroy {
public:
    bool Throws = false;
    void OnDestroy() override {
        // The line is written before the possible throw, so a failing cleanup still leaves its
        // trace in the journal.
        Journal().push_back(Name() + (ToolBox::Has<Cleanup>() ? ".OnDestroy" : ".OnDestroy(unregistered)"));
        if (Throws) throw std::runtime_error("cleanup failed");
    }
    template <class B>
    static void Describe(B& type) {
        type.Field("Throws", &Cleanup::Throws);
    }
};

// The name matters beyond the asset itself: journal lines are written by the registered copies,
// and the tests expect them to carry the name given here.
template <class T>
std::shared_ptr<T> Asset(const std::string& name) {
    auto asset = std::make_shared<T>();
    asset->SetName(name);
    return asset;
}

class SceneStarterTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& types = Engine::TypeRegistry::Instance();
        types.RegisterAsset<ConfigBundle>();
        types.RegisterAsset<Settings>();
        types.RegisterAsset<Sounds>();
        types.RegisterAsset<TestPool>();
        types.RegisterAsset<TestCommonPool>();
        types.RegisterAsset<Broken>();
        types.RegisterAsset<Odd>();
        types.RegisterAsset<Cleanup>();
        ToolBox::Clear();
        ToolBox::Signals().Dispose();
        Journal().clear();
        // Starts from a rate other than the 60 the tests expect, so finding 60 afterwards proves
        // that the bootstrap set it.
        Engine::Application::SetTargetFrameRate(30);
    }
    // Runs before the fixture's runtime is destroyed, so the registry lets go of its entries while
    // the scene still exists.
    void TearDown() override { ToolBox::Clear(); }

    // Builds the bootstrap on an inactive object, so that its lists are set before it wakes.
    SceneStarter& Start(std::shared_ptr<ConfigBundle> bundle, Assets tools) {
        Engine::GameObject& object = Engine::GameObject::Create("Bootstrap");
        object.SetActive(false);
        SceneStarter& starter = object.AddComponent<SceneStarter>();
        starter.CommonTools = std::move(bundle);
        starter.Tools = std::move(tools);
        // Waking happens inside this call. Had the component been added to an active object, it
        // would have woken with both lists still empty.
        object.SetActive(true);
        return starter;
    }
    static std::shared_ptr<ConfigBundle> Bundle(Assets tools) {
        auto bundle = std::make_shared<ConfigBundle>();
        bundle->Tools = std::move(tools);
        return bundle;
    }
    static std::vector<std::string> RegisteredTypes() {
        std::vector<std::string> names;
        // Lists the entries in the order they were registered, with the namespace left off:
        // SceneStarterTests.Settings becomes "Settings".
        for (const ToolBox::Entry* entry : ToolBox::Instance().EntriesInOrder())
            names.push_back(Engine::SimpleTypeName(*entry->Type));
        return names;
    }

    // Must be declared before scene, because members are built in declaration order and the
    // scene's initialiser calls into the runtime.
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("CampScene");
};

TEST_F(SceneStarterTest, RegistersAnInitialisedCopyOfEachAssetAndLeavesTheSharedAssetAlone) {
    auto settings = Asset<Settings>("ConfigMain");
    settings->Value = 7;
    auto sounds = Asset<Sounds>("ConfigSounds");
    sounds->Volume = 0.5f;
    Start(Bundle({settings}), {sounds});

    Settings* copy = ToolBox::Get<Settings>();
    ASSERT_NE(copy, nullptr);
    // A different address with the same Value means a copy was registered. Had the shared asset
    // itself gone in, the pointers would match and the 99 written below would show up in it.
    EXPECT_NE(copy, settings.get());
    EXPECT_EQ(copy->Value, 7);
    EXPECT_TRUE(copy->Initialized);
    EXPECT_FALSE(settings->Initialized);
    ASSERT_NE(ToolBox::Get<Sounds>(), nullptr);
    EXPECT_NE(ToolBox::Get<Sounds>(), sounds.get());
    EXPECT_EQ(ToolBox::Get<Sounds>()->Volume, 0.5f);

    copy->Value = 99;  // a scene's change stays in its copy
    EXPECT_EQ(settings->Value, 7);
    EXPECT_EQ(Engine::Application::TargetFrameRate(), 60);
}

TEST_F(SceneStarterTest, BundleAssetsComeFirstSoThatLaterAssetsCanFetchEarlierOnes) {
    auto pool = Asset<TestPool>("TestPool");
    pool->Value = 40;
    Start(Bundle({Asset<Settings>("ConfigMain"), pool}), {Asset<TestCommonPool>("TestCommonPool"), Asset<Sounds>("Sounds")});

    // Only two of the four assets write to the journal, so it proves the order for those two. The
    // full order is read from the registry on the next line.
    EXPECT_EQ(Journal(), (Lines{"ConfigMain.Initialize", "TestPool.Initialize"}));
    EXPECT_EQ(RegisteredTypes(), (Lines{"Settings", "TestPool", "TestCommonPool", "Sounds"}));
    ASSERT_NE(ToolBox::Get<TestCommonPool>(), nullptr);
    // The 40 travels from the shared asset to its registered copy, and from there into
    // SeenPoolValue while the common pool initialises. This works only if an asset is registered
    // before the next one is initialised; initialising the whole list first and registering
    // afterwards would give -1.
    EXPECT_EQ(ToolBox::Get<TestCommonPool>()->SeenPoolValue, 40);
}

TEST_F(SceneStarterTest, AnAssetListedBeforeWhatItNeedsFindsNothing) {
    Engine::LogCapture capture;
    Start(nullptr, {Asset<TestCommonPool>("TestCommonPool"), Asset<TestPool>("TestPool")});
    ASSERT_NE(ToolBox::Get<TestCommonPool>(), nullptr);
    // The failed lookup is no failure of the asset: it got a null pointer, noted -1 and was still
    // registered.
    EXPECT_EQ(ToolBox::Get<TestCommonPool>()->SeenPoolValue, -1);
    EXPECT_TRUE(capture.Contains("ToolBox : not found SceneStarterTests.TestPool"));
}

TEST_F(SceneStarterTest, AFailingOrEmptyEntryIsLoggedAndSkippedAndTheRestAreRegistered) {
    Engine::LogCapture capture;
    Start(Bundle({Asset<Broken>("Broken"), nullptr}),
          {Asset<Unregistered>("Stray"), Asset<Odd>("Odd"), Asset<Settings>("ConfigMain")});

    EXPECT_EQ(RegisteredTypes(), (Lines{"Settings"}));
    const Lines failures = capture.Lines(LogLevel::Exception);
    // Five entries go in: Broken throws, the null has nothing to copy, Stray's type is unknown,
    // Odd throws an int, and only ConfigMain succeeds. That makes four logged failures, in list
    // order with the bundle first.
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_EQ(failures[0], "broken asset");
    // Entries are counted from zero, so the null in the second place of the bundle is entry 1.
    EXPECT_NE(failures[1].find("entry 1 is empty"), std::string::npos);
    EXPECT_NE(failures[2].find("SceneStarterTests.Unregistered is not registered"), std::string::npos);
    EXPECT_NE(failures[3].find("Odd"), std::string::npos);
}

TEST_F(SceneStarterTest, ASecondAssetOfARegisteredTypeIsInitialisedButDropped) {
    auto first = Asset<Settings>("ConfigMain");
    first->Value = 1;
    auto second = Asset<Settings>("ConfigMainAgain");
    second->Value = 2;
    Engine::LogCapture capture;
    Start(Bundle({first}), {second, Asset<Sounds>("Sounds")});

    // Both names appear because an asset is initialised before the registry is asked to take it.
    // The duplicate is refused only after its Initialize has run, so any side effect of that call
    // remains.
    EXPECT_EQ(Journal(), (Lines{"ConfigMain.Initialize", "ConfigMainAgain.Initialize"}));
    EXPECT_EQ(ToolBox::Get<Settings>()->Value, 1);
    EXPECT_EQ(RegisteredTypes(), (Lines{"Settings", "Sounds"}));
    // The message names ScriptableObject, the type the asset was added through, and not its exact
    // type Settings.
    EXPECT_EQ(capture.Count("Toolbox ADD PROBLEM Engine.ScriptableObject"), 1);
}

TEST_F(SceneStarterTest, AnEmptyBootstrapRegistersNothingAndStillSetsTheFrameRate) {
    Start(nullptr, {});
    EXPECT_TRUE(ToolBox::Instance().Box().empty());
    EXPECT_EQ(Engine::Application::TargetFrameRate(), 60);
}

TEST_F(SceneStarterTest, TheSceneEndCleansUpThenEmptiesTheRegistry) {
    Start(nullptr, {Asset<Cleanup>("Cleanup"), Asset<Sounds>("Sounds")});
    Engine::LogCapture capture;
    // Creating the next scene ends CampScene and with it the bootstrap, which is when the cleanup
    // runs.
    runtime.CreateScene("HuntingScene");

    EXPECT_EQ(Journal(), (Lines{"Cleanup.OnDestroy"}));  // still registered when called
    EXPECT_TRUE(capture.Contains("Toolbox Clear"));
    capture.Clear();
    EXPECT_EQ(ToolBox::Get<Sounds>(), nullptr);
    EXPECT_EQ(capture.Lines(LogLevel::Error), (Lines{"ToolBox : not found SceneStarterTests.Sounds"}));
}

TEST_F(SceneStarterTest, AFailingCleanupLeavesTheRegistryAsItIs) {
    auto cleanup = Asset<Cleanup>("Cleanup");
    // Set on the shared asset, but it is the copy that throws: Throws is a described field and is
    // carried over.
    cleanup->Throws = true;
    Start(nullptr, {cleanup, Asset<Sounds>("Sounds")});
    Engine::LogCapture capture;
    runtime.CreateScene("HuntingScene");

    // The exception is logged and ends the cleanup before the registry is emptied. Sounds
    // therefore stays registered, and no "Toolbox Clear" is logged, until TearDown clears it.
    EXPECT_EQ(capture.Lines(LogLevel::Exception), (Lines{"cleanup failed"}));
    EXPECT_FALSE(capture.Contains("Toolbox Clear"));
    EXPECT_TRUE(ToolBox::Has<Sounds>());
}

// A scene component that registers itself and wants to clean up at the scene's end.
class Dialogs : public Engine::Component, public Velkor::Common::INeedDestroy {
public:
    void Awake() override { ToolBox::Add(*this); }
    void OnDestroy() override {
        if (ToolBox::Has<Dialogs>()) Journal().push_back("Dialogs.OnDestroy");
    }
};

// Takes another object out of the registry while cleaning up.
class Remover : public ScriptableObject, public Velkor::Common::INeedDestroy {
public:
    void OnDestroy() override {
        Journal().push_back("Remover.OnDestroy");
        // Changes the registry in the middle of the cleanup, so the pass has to check that an
        // object is still registered before calling it.
        ToolBox::Remove<Cleanup>();
    }
};

TEST_F(SceneStarterTest, CleanupSkipsWhatIsNoLongerThere) {
    // SetUp does not register this type. Without this line the bootstrap would skip the Remover as
    // an unregistered asset.
    Engine::TypeRegistry::Instance().RegisterAsset<Remover>();
    // The order matters: the Remover comes first and takes Cleanup out before its turn. Listed the
    // other way round, Cleanup would have been called already.
    Start(nullptr, {Asset<Remover>("Remover"), Asset<Cleanup>("Cleanup")});
    Engine::GameObject& dialogs = Engine::GameObject::Create("Dialogs");
    dialogs.AddComponent<Dialogs>();
    Engine::Destroy(dialogs);
    runtime.Frame();
    // Drops whatever the start and the destruction of the dialogs wrote, so the list below shows
    // the scene's end alone.
    Journal().clear();

    runtime.CreateScene("HuntingScene");
    // Two objects are passed over for different reasons: the Dialogs component was registered but
    // has died, and Cleanup is alive until the Remover takes it out.
    EXPECT_EQ(Journal(), (Lines{"Remover.OnDestroy"}));
    EXPECT_TRUE(ToolBox::Instance().Box().empty());
}

}  // namespace SceneStarterTests
