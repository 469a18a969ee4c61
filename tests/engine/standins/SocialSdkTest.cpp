// The social SDK stand-in: initialisation completes a few frames later, each Init
// runs its own callback, activations and app events become JSON lines, and its
// interface being shown or hidden reaches the hide handler on the next frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/standins/SocialSdk.h"
#include "tests/engine/standins/VendorTestSupport.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::Vendor::OrderedValues;
using Engine::Vendor::SocialSdk;
using Engine::Vendor::SocialSdkSettings;
using VendorTests::ReadJsonLines;

// Steps a headless runtime frame by frame to check when SocialSdk answers. Init finishes after a
// set number of frames and then runs its callback. Showing or hiding the interface is visible at
// once through InterfaceShown but reaches the hide handler only on the next frame. Activations and
// app events can be read back from the JSON lines file in a temporary data directory without any
// flush.
class SocialSdkTest : public ::testing::Test {
protected:
    SocialSdkTest() { runtime.CreateScene("Social"); }
    std::vector<nlohmann::ordered_json> Lines() const { return ReadJsonLines(dir.Root / SocialSdk::FileName); }

    OmbraskTests::TempDataDir dir;
    Engine::Runtime runtime;
};

TEST_F(SocialSdkTest, InitialisationCompletesAFewFramesLaterAndEveryInitRunsItsCallback) {
    std::vector<std::int64_t> completions;
    SocialSdk::Init([&] { completions.push_back(Engine::Time::FrameCount()); });
    // No frame has run since Init, so this is still the frame in which it was called.
    const std::int64_t start = Engine::Time::FrameCount();
    EXPECT_FALSE(SocialSdk::IsInitialized());
    runtime.Frame();
    SocialSdk::Init([&] { completions.push_back(Engine::Time::FrameCount()); });  // while the first runs
    // One frame has already run, so this brings the total to InitFrames - 1, the last moment at
    // which nothing may have completed.
    runtime.RunFrames(SocialSdkSettings{}.InitFrames - 2);
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(SocialSdk::IsInitialized());
    runtime.Frame();
    EXPECT_TRUE(SocialSdk::IsInitialized());
    ASSERT_EQ(completions.size(), 1u);
    // The callback runs inside the completing frame, so the recorded number is exactly InitFrames
    // after the start.
    EXPECT_EQ(completions[0], start + SocialSdkSettings{}.InitFrames);
    runtime.RunFrames(3);
    EXPECT_EQ(completions.size(), 2u) << "the second Init runs its own callback";
}

TEST_F(SocialSdkTest, AFailedInitialisationStillCallsBackAndLeavesTheSdkUninitialised) {
    // Success is switched off and the wait cut to one frame, so the two frames run below are
    // enough for the callback.
    SocialSdk::SetSettings({.InitFrames = 1, .InitSucceeds = false});
    int calls = 0;
    SocialSdk::Init([&] { ++calls; });
    runtime.RunFrames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(SocialSdk::IsInitialized());
}

TEST_F(SocialSdkTest, ActivationsAndAppEventsAreRecordedAsJsonLines) {
    SocialSdk::ActivateApp();
    // The event has no value, and its line must then lack the "value" key altogether and not hold
    // a null.
    SocialSdk::LogAppEvent("level_start", std::nullopt, OrderedValues{}.Set("level_number", 2).Set("level_name", "Hunt"));
    SocialSdk::LogAppEvent("purchase", 2.5f);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(VendorTests::KeysOf(lines[0]), (std::vector<std::string>{"time", "kind"}));
    EXPECT_EQ(lines[0]["kind"], "activate_app");
    EXPECT_EQ(lines[1]["kind"], "app_event");
    EXPECT_EQ(lines[1]["name"], "level_start");
    EXPECT_EQ(VendorTests::KeysOf(lines[1]["parameters"]), (std::vector<std::string>{"level_number", "level_name"}));
    EXPECT_FALSE(lines[1].contains("value"));
    // 2.5 has an exact binary form, so the float passed in equals the double read back.
    EXPECT_EQ(lines[2]["value"], 2.5);
}

TEST_F(SocialSdkTest, ItsInterfaceShownOrHiddenReachesTheHideHandlerOnTheNextFrame) {
    std::vector<bool> gameShown;
    // The handler is told whether the game is shown, the opposite of the interface: showing the
    // interface passes false and hiding it passes true.
    SocialSdk::Init({}, [&](bool shown) { gameShown.push_back(shown); });
    SocialSdk::ShowInterface();
    EXPECT_TRUE(SocialSdk::InterfaceShown());
    EXPECT_TRUE(gameShown.empty());
    runtime.Frame();
    SocialSdk::HideInterface();
    runtime.Frame();
    EXPECT_EQ(gameShown, (std::vector<bool>{false, true}));

    SocialSdk::Init({});  // no hide handler: the one given before stays
    SocialSdk::ShowInterface();
    runtime.Frame();
    // A third call shows that the first handler is still in place after an Init that gave none.
    EXPECT_EQ(gameShown.size(), 3u);
}

TEST_F(SocialSdkTest, ANewRunStartsUninitialisedAndDropsPendingCallbacks) {
    bool called = false;
    SocialSdk::Init([&] { called = true; });
    // Quitting before any frame has run leaves the initialisation unfinished, so its callback must
    // be dropped and not run on the way out.
    runtime.Quit();
    EXPECT_FALSE(called);
    EXPECT_FALSE(SocialSdk::IsInitialized());
}

}  // namespace
