// The internet check: no ping without reachability, the 5 s of frame time, and the
// answer as it stands when something fails. Pings go only to fakes.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/Tools.h"
#include "framework/ToolsAsync.h"
#include "tests/engine/platform/FakeNetwork.h"

namespace {

using FakeNetwork::FakePinger;
using FakeNetwork::FakeReachability;
using FakeNetwork::ScopedNetwork;
using Velkor::Common::Tools;
using Velkor::Common::ToolsAsync;

// Runs the internet check against a fake pinger and a fake reachability, stepping frames by hand
// to fix the moment at which the answer comes. A test sets the flags of the fakes, starts the
// check and then looks at the task and at the number of pings started. Where timing matters, the
// runtime is built with a fixed number of seconds per frame, so that five seconds become a known
// count of frames. The last test goes through Tools and expects the same outcomes.
class CheckInternetTest : public ::testing::Test {
protected:
    FakePinger pinger;
    FakeReachability reachability;
    // Declared last, so it is built after the two fakes whose addresses it takes and destroyed
    // before them.
    ScopedNetwork scope{&pinger, &reachability};
};

TEST_F(CheckInternetTest, WithoutReachabilityGivesFalseAtOnceWithoutAPing) {
    Engine::Runtime runtime;
    reachability.Reachable = false;
    // An answer is ready on purpose: if the check pinged at all, the result would be true.
    pinger.Answered = true;
    Engine::Task<bool> check = ToolsAsync::CheckInternet();
    ASSERT_TRUE(check.IsCompleted());
    EXPECT_FALSE(check.Result());
    EXPECT_EQ(pinger.Starts, 0);
}

TEST_F(CheckInternetTest, ASilentPingGivesFalseOnTheFirstFrameWithFiveSecondsOfFrameTime) {
    struct Case {
        float Step;
        // The first frame at which the total reaches 5 s. With steps of 2 s that is frame 3 (4 s,
        // then 6 s), and with 4.75 s frame 2 (9.5 s). The steps are exact in binary, so 20 frames
        // of 0.25 s sum to exactly 5.
        int Frames;
    };
    for (const Case& c : {Case{1.0f, 5}, Case{0.5f, 10}, Case{2.0f, 3}, Case{0.25f, 20}, Case{4.75f, 2}}) {
        Engine::Runtime runtime(Engine::RuntimeSettings{true, c.Step});
        Engine::Task<bool> check = ToolsAsync::CheckInternet();
        // Covers the frames before the last one, each of which must leave the check waiting.
        for (int frame = 1; frame < c.Frames; ++frame) {
            runtime.Frame();
            ASSERT_FALSE(check.IsCompleted()) << c.Step << " s frames, ended at frame " << frame;
        }
        runtime.Frame();
        ASSERT_TRUE(check.IsCompleted()) << c.Step;
        EXPECT_FALSE(check.Result());
        // The pinger is shared by all the cases, so a ping kept by one of them would show up here.
        EXPECT_EQ(pinger.LivePings, 0) << "the ping was not released";
    }
    EXPECT_EQ(pinger.Hosts.front(), "127.0.0.1");
}

TEST_F(CheckInternetTest, AnAnswerGivesTrueOnTheFrameItIsSeen) {
    Engine::Runtime runtime(Engine::RuntimeSettings{true, 1.0f});
    Engine::Task<bool> check = ToolsAsync::CheckInternet();
    runtime.RunFrames(2);
    EXPECT_FALSE(check.IsCompleted());
    pinger.Answered = true;
    runtime.Frame();
    ASSERT_TRUE(check.IsCompleted());
    EXPECT_TRUE(check.Result());
    EXPECT_EQ(pinger.Starts, 1);
}

TEST_F(CheckInternetTest, AnAnswerSeenOnTheLastFrameCounts) {
    Engine::Runtime runtime(Engine::RuntimeSettings{true, 1.0f});
    Engine::Task<bool> check = ToolsAsync::CheckInternet();
    runtime.RunFrames(4);
    pinger.Answered = true;  // seen on the frame that brings 5 s
    // The answer and the time limit fall on the same frame, and the answer wins.
    runtime.Frame();
    ASSERT_TRUE(check.IsCompleted());
    EXPECT_TRUE(check.Result());
}

TEST_F(CheckInternetTest, AnAnsweredPingBeforeAnyFrameGivesTrueAtOnce) {
    Engine::Runtime runtime;
    pinger.Answered = true;
    Engine::Task<bool> check = ToolsAsync::CheckInternet();
    // No frame has run, so the ping must be looked at once before the first wait.
    ASSERT_TRUE(check.IsCompleted());
    EXPECT_TRUE(check.Result());
}

TEST_F(CheckInternetTest, AFailingPingEndsTheCheckWithFalse) {
    Engine::Runtime runtime;
    FakePinger refusing;
    refusing.Refuse = true;
    // Set along with Refuse so that the false result comes from the refusal and not from a silent
    // ping.
    refusing.Answered = true;
    FakePinger throwing;
    throwing.Throw = true;
    for (FakePinger* broken : {&refusing, &throwing}) {
        Engine::Network::SetPinger(broken);
        Engine::Task<bool> check = ToolsAsync::CheckInternet();
        ASSERT_TRUE(check.IsCompleted());
        EXPECT_FALSE(check.Result());
        // One start means that a failed ping is not tried again.
        EXPECT_EQ(broken->Starts, 1);
    }
}

TEST_F(CheckInternetTest, APausedGameStillEndsTheCheck) {
    Engine::Runtime runtime(Engine::RuntimeSettings{true, 1.0f});
    // With a scale of 0 scaled time stands still, so the limit has to count unscaled frame time or
    // the check would never end. The fifth frame of 1 s still ends it.
    Engine::Time::SetTimeScale(0);
    Engine::Task<bool> check = ToolsAsync::CheckInternet();
    runtime.RunFrames(4);
    EXPECT_FALSE(check.IsCompleted());
    runtime.Frame();
    ASSERT_TRUE(check.IsCompleted());
    EXPECT_FALSE(check.Result());
}

// The game calls the check through Tools, the library it belongs to.
TEST_F(CheckInternetTest, ToolsOffersTheCheckToTheGame) {
    struct Case {
        const char* name;
        bool reachable;
        bool answered;
        bool result;
        int pings;
    };
    const Case cases[] = {{"offline", false, true, false, 0}, {"answered", true, true, true, 1}, {"silent", true, false, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Runtime runtime(Engine::RuntimeSettings{true, 1.0f});
        reachability.Reachable = c.reachable;
        pinger.Answered = c.answered;
        // The pinger outlives the cases and its count adds up, so it is set back before each one.
        pinger.Starts = 0;
        Engine::Task<bool> check = Tools::CheckInternet();
        // Five frames of 1 s are enough for the silent case to run out of time; the other two are
        // decided earlier.
        runtime.RunFrames(5);
        ASSERT_TRUE(check.IsCompleted());
        EXPECT_EQ(check.Result(), c.result);
        EXPECT_EQ(pinger.Starts, c.pings);
    }
}

}  // namespace
