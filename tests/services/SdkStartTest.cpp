// SDK start-up: the social SDK start-up component activates or initialises, once
// per run, again on resume, and stops play while the SDK's interface shows; the
// remote-configuration example holds its defaults and logs a fetch's outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/vendor/RemoteConfig.h"
#include "engine/vendor/SocialSdk.h"
#include "services/RemoteConfigExample.h"
#include "services/SocialSdkStart.h"
#include "tests/engine/vendor/VendorTestSupport.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::Time;
using Engine::Vendor::SocialSdk;
using Velkor::Helpers::RemoteConfigExample;
using Velkor::Helpers::SocialSdkStart;

class SocialSdkStartTest : public ::testing::Test {
protected:
    SocialSdkStartTest() {
        SocialSdkStart::applicationIsQuitting = false;  // set by the previous run's end
        runtime.CreateScene("CampScene");
    }
    SocialSdkStart& Create() { return Engine::GameObject::Create("SocialSdkStart").AddComponent<SocialSdkStart>(); }
    int Activations() const {
        int count = 0;
        for (const auto& line : VendorTests::ReadJsonLines(dir.Root / SocialSdk::FileName))
            if (line["kind"] == "activate_app") ++count;
        return count;
    }
    /// Frames until every initialisation started now has completed.
    void AwaitInit() { runtime.RunFrames(Engine::Vendor::SocialSdkSettings{}.InitFrames); }

    OmbraskTests::TempDataDir dir;
    Engine::Runtime runtime;
};

TEST_F(SocialSdkStartTest, TheFirstStartInitialisesTheSdkAndItsCompletionLogsAnActivation) {
    SocialSdkStart& start = Create();
    EXPECT_EQ(SocialSdkStart::Instance(), &start);
    EXPECT_EQ(Activations(), 0);
    AwaitInit();
    EXPECT_TRUE(SocialSdk::IsInitialized());
    EXPECT_EQ(Activations(), 1);

    runtime.CreateScene("HuntingScene");
    EXPECT_EQ(SocialSdkStart::Instance(), &start) << "it survives the scene load";
}

TEST_F(SocialSdkStartTest, WithTheSdkAlreadyInitialisedASecondStartOnlyActivates) {
    Create();
    AwaitInit();
    Engine::LogCapture log;
    SocialSdk::SetSettings({.InitFrames = 1, .InitSucceeds = false});  // a second initialisation would show
    runtime.CreateScene("HuntingScene");
    Create();
    EXPECT_EQ(Activations(), 2) << "at once";
    AwaitInit();
    EXPECT_EQ(Activations(), 2);
    EXPECT_FALSE(log.Contains("Failed to initialise the social SDK"));
}

TEST_F(SocialSdkStartTest, ResumingBeforeTheSdkIsReadyStartsOneMoreInitialisationThatActivates) {
    Create();
    runtime.SetPaused(true);
    runtime.SetPaused(false);  // back from the background within the first frames
    EXPECT_EQ(Activations(), 0);
    AwaitInit();
    runtime.Frame();
    EXPECT_EQ(Activations(), 2) << "one from the start, one from the resume";

    runtime.SetPaused(true);
    EXPECT_EQ(Activations(), 2) << "pausing reports nothing";
    runtime.SetPaused(false);
    EXPECT_EQ(Activations(), 3) << "resuming a ready SDK activates at once";
}

TEST_F(SocialSdkStartTest, AFailedInitialisationIsLoggedAndActivatesNothing) {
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
    runtime.Frame();
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    const float gameTime = Time::GameTime();
    runtime.RunFrames(30);
    EXPECT_EQ(Time::GameTime(), gameTime);
    SocialSdk::HideInterface();
    runtime.Frame();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    runtime.Frame();
    EXPECT_GT(Time::GameTime(), gameTime);
}

TEST(RemoteConfigExample, HoldsItsDefaultsInOrderAndLogsTheOutcomeOfAFetch) {
    OmbraskTests::TempDataDir dir;
    Engine::Runtime runtime;
    runtime.CreateScene("CampScene");
    RemoteConfigExample& example =
        Engine::GameObject::Create("RemoteConfig").AddComponent<RemoteConfigExample>();
    const Engine::Vendor::OrderedValues expected{{"test_value", std::string("default test value")},
                                                 {"money_animation_speed", 1.0}};
    EXPECT_EQ(example.configDefaults, expected);
    EXPECT_FALSE(RemoteConfigExample::Available);

    RemoteConfigExample::Fetched = false;
    Engine::Vendor::RemoteConfig::SetDefaults(example.configDefaults);
    Engine::Task<void> task = Engine::Vendor::RemoteConfig::FetchAsync();
    runtime.Frame();
    Engine::LogCapture log;
    example.RemoteConfigFetched(task);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Task IsCanceled: False", "Task IsCompleted: True",
                                                     "Task IsFaulted: False"}));
    EXPECT_TRUE(RemoteConfigExample::Fetched);
    EXPECT_EQ(Engine::Vendor::RemoteConfig::GetValue("test_value").StringValue(), "default test value");
}

}  // namespace
