// Reachability from the interfaces, and the ICMP echo: to this machine only, and the
// time-out with a pinger that never answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Network.h"
#include "tests/engine/platform/FakeNetwork.h"

namespace {

using Engine::InterfaceInfo;
using FakeNetwork::FakePinger;
using FakeNetwork::FakeReachability;
using FakeNetwork::ScopedNetwork;

// Holds the interface rule and the ICMP echo to their results, from the bare pinger up to the task
// that Network::Echo returns. Such a task starts a ping through the pinger it is given, or the
// installed one, and ends on a later Runtime frame: true once the ping is done, false when it
// failed, could not start or ran out of time. The echo task tests therefore make a Runtime first
// and step its frames by hand. Answers come from the kernel over loopback, where a refused socket
// skips the test, or from a fake that the test switches.
TEST(NetworkTest, ReachabilityNeedsAnInterfaceThatIsUpNotLoopbackAndAddressed) {
    const InterfaceInfo wifi{true, false, true};
    const InterfaceInfo loopback{true, true, true};
    const InterfaceInfo down{false, false, true};
    const InterfaceInfo linkOnly{true, false, false};  // a link-layer entry, no IP address
    struct Case {
        const char* Name;
        std::vector<InterfaceInfo> Interfaces;
        bool Reachable;
    };
    // In the mixed row loopback is up and addressed and linkOnly is not loopback, yet no single
    // entry meets all three conditions. A check that gathered the conditions over the whole list
    // would wrongly give true there.
    const std::vector<Case> cases = {
        {"no interfaces", {}, false},
        {"loopback only", {loopback}, false},
        {"down", {down}, false},
        {"no address", {linkOnly}, false},
        {"all but one condition each", {loopback, down, linkOnly}, false},
        {"one good", {wifi}, true},
        {"one good among others", {loopback, linkOnly, wifi, down}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Engine::AnyReachableInterface(c.Interfaces), c.Reachable) << c.Name;
}

TEST(NetworkTest, TheSystemSourcesComeBackWhenTheFakesAreRemoved) {
    FakePinger pinger;
    FakeReachability reachability;
    reachability.Reachable = false;
    {
        // The inner block ends the scope before the checks below, because its destructor is what
        // takes the fakes out.
        ScopedNetwork scope(&pinger, &reachability);
        EXPECT_EQ(&Engine::Network::Pinger(), &pinger);
        EXPECT_FALSE(Engine::Network::IsReachable());
        EXPECT_EQ(Engine::Network::Settings().PingHost, "127.0.0.1");
    }
    EXPECT_NE(dynamic_cast<Engine::IcmpPinger*>(&Engine::Network::Pinger()), nullptr);
    // The one call is the one made inside the scope; neither installing nor removing the fake asks
    // it.
    EXPECT_EQ(reachability.Calls, 1);
}

TEST(NetworkTest, TheEchoRefusesAHostThatIsNotANumericAddress) {
    Engine::IcmpPinger pinger;
    // An empty text, a name that would need a lookup, three parts instead of four, an IPv6 address
    // and a part above 255. Each gives a ping that has failed with a reason, not a null pointer.
    for (const char* host : {"", "localhost", "127.0.0", "::1", "300.0.0.1"}) {
        const std::unique_ptr<Engine::IPing> ping = pinger.Start(host);
        ASSERT_NE(ping, nullptr);
        EXPECT_TRUE(ping->IsFailed()) << host;
        EXPECT_FALSE(ping->IsDone()) << host;
        EXPECT_FALSE(ping->Failure().empty()) << host;
    }
}

TEST(NetworkTest, AnEchoToThisMachineIsAnswered) {
    Engine::IcmpPinger pinger;
    const std::unique_ptr<Engine::IPing> ping = pinger.Start("127.0.0.1");
    if (ping->IsFailed()) GTEST_SKIP() << "unprivileged ICMP is not allowed here: " << ping->Failure();
    EXPECT_TRUE(ping->Wait(5.0)) << ping->Failure();
    EXPECT_TRUE(ping->IsDone());
}

// Forwards to the system's pinger and keeps the last ping, so the test can wait for
// the kernel's answer instead of sleeping. The ping belongs to the echo task: it is
// used only while the task runs.
class KeepingPinger final : public Engine::IPinger {
public:
    Engine::IPing* Last = nullptr;
    std::string Failure;  // why the last ping failed at its start
    std::unique_ptr<Engine::IPing> Start(std::string_view host) override {
        auto ping = _system.Start(host);
        Last = ping.get();
        // Copied, because the test still prints it after the frame that ends the task, when the
        // ping may be gone.
        Failure = std::string(ping->Failure());
        return ping;
    }

private:
    Engine::IcmpPinger _system;
};

TEST(NetworkTest, TheEchoTaskToThisMachineGivesTrueOnALaterFrame) {
    Engine::Runtime runtime;
    KeepingPinger pinger;
    Engine::Task<bool> echo = Engine::Network::Echo(pinger, "127.0.0.1", 5.0f);
    EXPECT_FALSE(echo.IsCompleted());  // never inside the call, even for a refused socket
    if (!pinger.Failure.empty()) {
        runtime.Frame();
        ASSERT_TRUE(echo.IsCompleted());
        EXPECT_FALSE(echo.Result());
        GTEST_SKIP() << "unprivileged ICMP is not allowed here: " << pinger.Failure;
    }
    // Blocks until the kernel has answered, so that the single frame below is enough for the task
    // to see it.
    ASSERT_TRUE(pinger.Last->Wait(5.0));
    runtime.Frame();
    ASSERT_TRUE(echo.IsCompleted());
    EXPECT_TRUE(echo.Result());
}

TEST(NetworkTest, AnEchoThatIsNeverAnsweredGivesFalseAtTheTimeOut) {
    struct Case {
        float TimeoutSeconds;
        int Frames;  // frames of 0.25 s of real time until the answer false
    };
    // 1.0 s takes 1.0 / 0.25 = 4 frames and 0.5 s takes 2; a zero or negative time-out still needs
    // one frame.
    for (const Case& c : {Case{1.0f, 4}, Case{0.5f, 2}, Case{0.0f, 1}, Case{-3.0f, 1}}) {
        Engine::Runtime runtime(Engine::RuntimeSettings{true, 0.25f});
        // With game time stopped, a time-out counted in scaled time would never end.
        Engine::Time::SetTimeScale(0);  // the time-out is in real time
        // Declared before the task so that it outlives it: each FakePing keeps a reference to its
        // pinger and counts itself out there.
        FakePinger silent;
        Engine::Task<bool> echo = Engine::Network::Echo(silent, "127.0.0.1", c.TimeoutSeconds);
        for (int frame = 1; frame < c.Frames; ++frame) {
            runtime.Frame();
            ASSERT_FALSE(echo.IsCompleted()) << c.TimeoutSeconds << " s, frame " << frame;
        }
        runtime.Frame();
        ASSERT_TRUE(echo.IsCompleted()) << c.TimeoutSeconds;
        EXPECT_FALSE(echo.Result());
        // The task object is still in scope here, so the ping must go when the echo completes, not
        // when the task is destroyed.
        EXPECT_EQ(silent.LivePings, 0) << "the ping was not released";
    }
}

TEST(NetworkTest, AnEchoAnsweredInTimeGivesTrueOnTheFrameTheAnswerIsSeen) {
    Engine::Runtime runtime(Engine::RuntimeSettings{true, 0.25f});
    FakePinger pinger;
    Engine::Task<bool> echo = Engine::Network::Echo(pinger, "127.0.0.1", 1.0f);
    // Two frames make 0.5 s and the third 0.75 s, still inside the time-out of 1 s.
    runtime.RunFrames(2);
    EXPECT_FALSE(echo.IsCompleted());
    // The ping already under way reads this flag through its pinger, so setting it now answers
    // that ping.
    pinger.Answered = true;
    runtime.Frame();
    ASSERT_TRUE(echo.IsCompleted());
    EXPECT_TRUE(echo.Result());
}

TEST(NetworkTest, AFailedOrBrokenPingGivesFalseOnTheNextFrame) {
    Engine::Runtime runtime;
    Engine::LogCapture capture;
    FakePinger refusing;
    // Has to be set before Echo, as a FakePing reads Refuse once, when it is made.
    refusing.Refuse = true;
    FakePinger throwing;
    throwing.Throw = true;
    Engine::Task<bool> refused = Engine::Network::Echo(refusing, "127.0.0.1", 5.0f);
    Engine::Task<bool> thrown = Engine::Network::Echo(throwing, "127.0.0.1", 5.0f);
    EXPECT_FALSE(refused.IsCompleted());
    EXPECT_FALSE(thrown.IsCompleted());
    runtime.Frame();
    ASSERT_TRUE(refused.IsCompleted());
    ASSERT_TRUE(thrown.IsCompleted());
    EXPECT_FALSE(refused.Result());
    EXPECT_FALSE(thrown.Result());
    EXPECT_TRUE(capture.Contains("the fake pinger is broken"));
}

TEST(NetworkTest, TheEchoWithoutArgumentsUsesTheSettingsAndTheCurrentPinger) {
    Engine::Runtime runtime;
    FakePinger pinger;
    pinger.Answered = true;
    Engine::NetworkSettings settings = ScopedNetwork::LoopbackSettings();
    // Differs from the address in LoopbackSettings, so the host seen below can only come from
    // these settings.
    settings.PingHost = "127.0.0.2";
    ScopedNetwork scope(&pinger, nullptr, settings);
    Engine::Task<bool> echo = Engine::Network::Echo();
    runtime.Frame();
    EXPECT_TRUE(echo.Result());
    EXPECT_EQ(pinger.Hosts, (std::vector<std::string>{"127.0.0.2"}));
}

}  // namespace
