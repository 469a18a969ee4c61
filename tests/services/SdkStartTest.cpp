// SDK start-up: the social SDK start-up component activates or initialises, once
// per run, again on resume, and stops play while the SDK's interface shows; a later
// one gives way to the run's. The remote configuration holds its defaults, fetches
// once per run and logs the fetch's outcome.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/standins/RemoteConfig.h"
#include "engine/standins/SocialSdk.h"
#include "services/RemoteConfigExample.h"
#include "services/SocialSdkStart.h"
#include "tests/engine/standins/VendorTestSupport.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::Time;
using Engine::Vendor::SocialSdk;
using Velkor::Helpers::RemoteConfigExample;
using Velkor::Helpers::SocialSdkStart;

// Both start-up components are exercised by adding them to a new game object, running frames until
// their asynchronous work completes, and looking at what it left: activate_app lines in the social
// SDK's file, log lines or configuration values. A count taken right after an action, and again
// after waiting, tells an immediate activation from one that follows an initialisation. Each
// component keeps one instance that outlives scene loads, so the tests load further scenes, create
// another and expect the first to remain. Static flags such as applicationIsQuitting and Fetched
// outlast a test, and the tests reset them.
class SocialSdkStartTest : public ::testing::Test {
protected:
    SocialSdkStartTest() {
        SocialSdkStart::applicationIsQuitting = false;  // set by the previous run's end
        runtime.CreateScene("CampScene");
    }
    // While an earlier instance lives, the component returned here is about to be removed, so a
    // caller must not hold on to it.
    SocialSdkStart& Create() { return Engine::GameObject::Create("SocialSdkStart").AddComponent<SocialSdkStart>(); }
    // Reads the file anew and skips lines of other kinds. The count runs from the start of the
    // test, so the expected values add up from step to step.
    int Activations() const {
        int count = 0;
        for (const auto& line : VendorTests::ReadJsonLines(dir.Root / SocialSdk::FileName))
            if (line["kind"] == "activate_app") ++count;
        return count;
    }
    /// Frames until every initialisation started now has completed.
    void AwaitInit() { runtime.RunFrames(Engine::Vendor::SocialSdkSettings{}.InitFrames); }

    // Declared before the runtime, so the directory exists first and is removed last.
    OmbraskTests::TempDataDir dir;
    Engine::Runtime runtime;
};

TEST_F(SocialSdkStartTest, TheFirstStartInitialisesTheSdkAndItsCompletionLogsAnActivation) {
    SocialSdkStart& start = Create();
    EXPECT_EQ(SocialSdkStart::Instance(), &start);
    // Creation has merely begun the initialisation, and the activation waits for its completion
    // some frames later.
    EXPECT_EQ(Activations(), 0);
    AwaitInit();
    EXPECT_TRUE(SocialSdk::IsInitialized());
    EXPECT_EQ(Activations(), 1);

    runtime.CreateScene("HuntingScene");
    EXPECT_EQ(SocialSdkStart::Instance(), &start) << "it survives the scene load";
}

TEST_F(SocialSdkStartTest, WithTheSdkAlreadyInitialisedANewStartOnlyActivates) {
    Engine::GameObject& first = Create().GetGameObject();
    AwaitInit();
    Engine::Destroy(first);  // the run's start-up is gone; the SDK stays initialised
    // The destroyed start-up is gone once a frame has run; while it lived, the next one would give
    // way to it and activate nothing.
    runtime.Frame();
    Engine::LogCapture log;
    // With failure configured, a second initialisation would log the message whose absence is
    // checked at the end. AwaitInit takes its frame count from default settings, not from these.
    SocialSdk::SetSettings({.InitFrames = 1, .InitSucceeds = false});  // a second initialisation would show
    runtime.CreateScene("HuntingScene");
    Create();
    // One activation from the first start's initialisation plus one from this creation, before any
    // frame has run.
    EXPECT_EQ(Activations(), 2) << "at once";
    AwaitInit();
    EXPECT_EQ(Activations(), 2);
    EXPECT_FALSE(log.Contains("Failed to initialise the social SDK"));
}

TEST_F(SocialSdkStartTest, AStartCreatedWhileTheRunsLivesGivesWayAndReportsNothing) {
    SocialSdkStart& first = Create();
    AwaitInit();
    ASSERT_EQ(Activations(), 1);
    // The count is checked before and after waiting, which rules out both an immediate activation
    // by the later component and one at the end of an initialisation it began.
    for (const char* scene : {"HuntingScene", "CampScene", "WarScene"}) {
        SCOPED_TRACE(scene);
        runtime.CreateScene(scene);
        Create();
        EXPECT_EQ(Activations(), 1) << "a scene load is no activation";
        AwaitInit();
        EXPECT_EQ(Activations(), 1);
        EXPECT_EQ(Engine::FindObjectsOfType<SocialSdkStart>(true).size(), 1u) << "the later one is gone";
        EXPECT_EQ(SocialSdkStart::Instance(), &first);
    }
    // Leftover components would each react to the resume and push the count past 2.
    runtime.SetPaused(true);
    runtime.SetPaused(false);
    EXPECT_EQ(Activations(), 2) << "one activation for one return from the background";
}

TEST_F(SocialSdkStartTest, ResumingBeforeTheSdkIsReadyStartsOneMoreInitialisationThatActivates) {
    Create();
    runtime.SetPaused(true);
    runtime.SetPaused(false);  // back from the background within the first frames
    // The SDK is not ready yet, so the resume begins an initialisation of its own instead of
    // activating.
    EXPECT_EQ(Activations(), 0);
    AwaitInit();
    // One frame beyond AwaitInit's count leaves room for the initialisation that the resume began.
    runtime.Frame();
    EXPECT_EQ(Activations(), 2) << "one from the start, one from the resume";

    runtime.SetPaused(true);
    EXPECT_EQ(Activations(), 2) << "pausing reports nothing";
    runtime.SetPaused(false);
    EXPECT_EQ(Activations(), 3) << "resuming a ready SDK activates at once";
}

TEST_F(SocialSdkStartTest, AFailedInitialisationIsLoggedAndActivatesNothing) {
    // The settings have to be in place before Create, which begins the initialisation. The two
    // frames run below match InitFrames here.
    SocialSdk::SetSettings({.InitFrames = 2, .InitSucceeds = false});
    Engine::LogCapture log;
    Create();
    runtime.RunFrames(2);
    EXPECT_TRUE(log.Contains("Failed to initialise the social SDK"));
    EXPECT_EQ(Activations(), 0);
}

TEST_F(SocialSdkStartTest, PlayStandsStillWhileTheSdksInterfaceHidesTheGame) {
    Create();
    AwaitInit();
    SocialSdk::ShowInterface();
    // The component reacts to the interface's change during a frame, so the time scale is read
    // after one has run.
    runtime.Frame();
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    // Exact comparison of floats works here because at a time scale of 0 the frames add nothing.
    const float gameTime = Time::GameTime();
    runtime.RunFrames(30);
    EXPECT_EQ(Time::GameTime(), gameTime);
    SocialSdk::HideInterface();
    runtime.Frame();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    // The previous frame brought the scale back to 1; this further frame is the one relied on to
    // move game time forward.
    runtime.Frame();
    EXPECT_GT(Time::GameTime(), gameTime);
}

TEST(RemoteConfigExample, HoldsItsDefaultsInOrderAndLogsTheOutcomeOfAFetch) {
    OmbraskTests::TempDataDir dir;
    Engine::Runtime runtime;
    runtime.CreateScene("CampScene");
    RemoteConfigExample& example =
        Engine::GameObject::Create("RemoteConfig").AddComponent<RemoteConfigExample>();
    // Compares order and value types too: the first default is a string, the second a double.
    const Engine::Vendor::OrderedValues expected{{"test_value", std::string("default test value")},
                                                 {"money_animation_speed", 1.0}};
    EXPECT_EQ(example.configDefaults, expected);
    EXPECT_FALSE(RemoteConfigExample::Available);

    // Cleared so that the later check shows that RemoteConfigFetched sets it.
    RemoteConfigExample::Fetched = false;
    Engine::Vendor::RemoteConfig::SetDefaults(example.configDefaults);
    Engine::Task<void> task = Engine::Vendor::RemoteConfig::FetchAsync();
    // Lets the fetch complete. The capture opens after this frame, so it holds just the three
    // lines written by the direct call below.
    runtime.Frame();
    Engine::LogCapture log;
    example.RemoteConfigFetched(task);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Task IsCanceled: False", "Task IsCompleted: True",
                                                     "Task IsFaulted: False"}));
    EXPECT_TRUE(RemoteConfigExample::Fetched);
    // No answer was served in this directory, so the fetch leaves the default standing.
    EXPECT_EQ(Engine::Vendor::RemoteConfig::GetValue("test_value").StringValue(), "default test value");
}

// Fetched is static, so it is cleared before and after each test here, whatever the outcome of the
// fetch.
class RemoteConfigExampleTest : public ::testing::Test {
protected:
    RemoteConfigExampleTest() {
        RemoteConfigExample::Fetched = false;
        runtime.CreateScene("CampScene");
    }
    ~RemoteConfigExampleTest() override { RemoteConfigExample::Fetched = false; }
    static RemoteConfigExample& Create() {
        return Engine::GameObject::Create("RemoteConfig").AddComponent<RemoteConfigExample>();
    }
    /// The server's answer for the next fetch.
    void Serve(const std::string& json) const {
        // The temporary stream closes at the end of the statement, so the answer is complete on
        // disk when the fetch reads it. Call this before Create, which begins the fetch.
        std::ofstream(dir.Root / Engine::Vendor::RemoteConfig::FileName) << json;
    }

    OmbraskTests::TempDataDir dir;
    Engine::Runtime runtime;
    Engine::LogCapture log;
};

TEST_F(RemoteConfigExampleTest, TheRunsConfigurationIsFetchedOnceAtItsStart) {
    Serve(R"({ "test_value": "from the server" })");
    RemoteConfigExample& first = Create();
    EXPECT_EQ(RemoteConfigExample::Instance(), &first);
    // No frame has run yet, so this value can come from the defaults alone. The served answer does
    // not name this key.
    EXPECT_EQ(Engine::Vendor::RemoteConfig::GetValue("money_animation_speed").DoubleValue(), 1.0)
        << "the defaults are given before the answer";
    EXPECT_FALSE(RemoteConfigExample::Fetched);
    runtime.RunFrames(3);
    EXPECT_TRUE(RemoteConfigExample::Fetched);
    EXPECT_EQ(log.Count("Task IsCompleted: True"), 1);
    EXPECT_EQ(log.Count("Task IsFaulted: False"), 1);
    EXPECT_EQ(Engine::Vendor::RemoteConfig::GetValue("test_value").StringValue(), "from the server");

    // The later components find the first one alive, so they neither fetch nor stay.
    for (const char* scene : {"HuntingScene", "CampScene"}) {
        runtime.CreateScene(scene);
        Create();
        runtime.RunFrames(3);
    }
    // The text stops before the value, so a second fetch would be counted whether it reported True
    // or False.
    EXPECT_EQ(log.Count("Task IsCompleted: "), 1) << "one fetch for the run";
    EXPECT_EQ(Engine::FindObjectsOfType<RemoteConfigExample>(true).size(), 1u);
    EXPECT_EQ(RemoteConfigExample::Instance(), &first) << "it survives the scene loads";
}

TEST_F(RemoteConfigExampleTest, AFailedFetchIsLoggedAsFaultedAndTheDefaultsStay) {
    // Valid JSON, but an array and not an object of named values, so the fetch ends as faulted.
    Serve("[1, 2, 3]");
    Create();
    runtime.RunFrames(3);
    // Fetched marks a fetch that has ended, not one that succeeded.
    EXPECT_TRUE(RemoteConfigExample::Fetched);
    EXPECT_EQ(log.Count("Task IsFaulted: True"), 1);
    EXPECT_EQ(log.Lines(Engine::LogLevel::Error).size(), 0u) << "a failed fetch stops nothing";
    EXPECT_EQ(Engine::Vendor::RemoteConfig::GetValue("test_value").StringValue(), "default test value");
}

}  // namespace
