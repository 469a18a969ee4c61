// The local ad network: events come on a later frame, loads answer after their
// latency with the outcome the settings draw, the same seed repeats a run, and an
// ad on screen is data (countdown, may-close) that stops play until it closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/standins/AdNetwork.h"
#include "tests/engine/standins/VendorTestSupport.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::Time;
using Engine::Vendor::AdError;
using Engine::Vendor::AdErrorCode;
using Engine::Vendor::AdInfo;
using Engine::Vendor::AdKind;
using Engine::Vendor::AdNetwork;
using Engine::Vendor::AdNetworkSettings;
using Engine::Vendor::AdReward;
using Engine::Vendor::Subscription;
using VendorTests::FramesIn;
using VendorTests::RunSeconds;

// Records every event of the network as "<I|R>.<event>[:<error code>]".
class Recorder {
public:
    // Revenue and reward are subscribed for rewarded ads alone, so revenue on an interstitial
    // would leave no entry in the lists compared below. The handlers capture this, so a recorder
    // must stay where it was built and never be copied or moved.
    Recorder() {
        Watch("I", AdNetwork::Interstitial());
        Watch("R", AdNetwork::Rewarded());
        auto& rewarded = AdNetwork::Rewarded();
        _subscriptions.push_back(rewarded.OnRevenuePaid.Subscribe(
            [this](const std::string&, const AdInfo&) { Events.push_back("R.revenue"); }));
        _subscriptions.push_back(rewarded.OnReceivedReward.Subscribe(
            [this](const std::string&, const AdReward&, const AdInfo&) { Events.push_back("R.reward"); }));
        _subscriptions.push_back(AdNetwork::OnSdkInitialized().Subscribe([this] { Events.push_back("initialised"); }));
    }
    std::vector<std::string> Events;

    // back() on an empty vector is undefined, so the empty case is handled first. LoadNow relies
    // on this when no answer comes within its frame limit.
    std::string Last() const { return Events.empty() ? "" : Events.back(); }
    // Hands over the entries and leaves the list empty, so each expectation sees just what arrived
    // since the previous Take.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(Events);
        return taken;
    }

private:
    // Interstitial() and Rewarded() may return different types, hence the template. The lambdas
    // outlive this call, so they copy kind; capturing it by reference would leave them with a
    // dangling string.
    template <class E>
    void Watch(const std::string& kind, E& events) {
        _subscriptions.push_back(
            events.OnLoaded.Subscribe([this, kind](const std::string&, const AdInfo&) { Events.push_back(kind + ".loaded"); }));
        _subscriptions.push_back(events.OnLoadFailed.Subscribe([this, kind](const std::string&, const AdError& error) {
            // The code is written as its number, so an expectation such as "I.load_failed:-5" pins
            // the numeric value and not just the enumerator.
            Events.push_back(kind + ".load_failed:" + std::to_string(static_cast<int>(error.Code)));
        }));
        _subscriptions.push_back(events.OnDisplayed.Subscribe(
            [this, kind](const std::string&, const AdInfo&) { Events.push_back(kind + ".displayed"); }));
        _subscriptions.push_back(events.OnClicked.Subscribe(
            [this, kind](const std::string&, const AdInfo&) { Events.push_back(kind + ".clicked"); }));
        _subscriptions.push_back(
            events.OnHidden.Subscribe([this, kind](const std::string&, const AdInfo&) { Events.push_back(kind + ".hidden"); }));
        _subscriptions.push_back(
            events.OnDisplayFailed.Subscribe([this, kind](const std::string&, const AdError& error, const AdInfo&) {
                Events.push_back(kind + ".display_failed:" + std::to_string(static_cast<int>(error.Code)));
            }));
    }
    // Declared after Events, so it is destroyed first, while the list the handlers write to still
    // exists.
    std::vector<Subscription> _subscriptions;
};

// Short, round times that turn into whole frame counts: at 60 frames a second the load latency is
// 30 frames and the skip delay 120. The fill, failure and display rates keep their defaults, and
// tests that depend on a rate set it themselves.
AdNetworkSettings QuickSettings() {
    AdNetworkSettings settings;
    settings.InitSeconds = 0;
    settings.LoadLatencySeconds = 0.5f;
    settings.InterstitialSeconds = 5;
    settings.RewardedSeconds = 10;
    settings.SkipDelaySeconds = 2;
    return settings;
}

class AdNetworkTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the recorder already listens when the key
    // and settings are set. The SDK is left uninitialised here because some tests load before it
    // starts or change InitSeconds first.
    explicit AdNetworkTest(Engine::RuntimeSettings runtimeSettings = {}) : runtime(runtimeSettings) {
        runtime.CreateScene("Ads");
        AdNetwork::SetSdkKey(VendorTests::TestSdkKey());
        AdNetwork::SetSettings(QuickSettings());
    }
    // One frame is enough because InitSeconds is 0. The "initialised" event is dropped so that
    // tests begin with an empty list. A failed ASSERT_TRUE leaves this helper only; the calling
    // test carries on.
    void Initialise() {
        AdNetwork::InitializeSdk();
        runtime.Frame();
        ASSERT_TRUE(AdNetwork::IsInitialized());
        recorder.Take();
    }
    /// Loads and waits for the answer; returns the answer's event.
    std::string LoadNow(AdKind kind, const std::string& unit) {
        // Older entries must go first, or the wait below would end at once and return a stale
        // event as the answer.
        recorder.Take();
        if (kind == AdKind::Interstitial)
            AdNetwork::LoadInterstitial(unit);
        else
            AdNetwork::LoadRewardedAd(unit);
        // The limit of 600 frames is 10 s at 60 frames a second, far beyond the 0.5 s latency, so
        // a load that never answers fails the test instead of hanging it.
        for (int i = 0; i < 600 && recorder.Events.empty(); ++i) runtime.Frame();
        const std::string answer = recorder.Last();
        recorder.Take();
        return answer;
    }

    // Order matters: the directory exists before the runtime starts and outlasts it, and the
    // recorder is built after the runtime and destroyed before it.
    OmbraskTests::TempDataDir dir;
    Engine::Runtime runtime;
    Recorder recorder;
};

TEST_F(AdNetworkTest, EveryEventArrivesOnALaterFrameNeverInsideTheCallThatCausedIt) {
    AdNetwork::LoadInterstitial("early");
    EXPECT_TRUE(recorder.Events.empty());
    AdNetwork::InitializeSdk();
    EXPECT_TRUE(recorder.Events.empty());
    EXPECT_FALSE(AdNetwork::IsInitialized());
    runtime.Frame();
    // Both events come in the same frame, in the order they were caused. The load stays failed
    // although InitializeSdk followed it before the frame ran: its outcome is settled at the call,
    // and only the report waits.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"I.load_failed:-5", "initialised"}))
        << "a load before InitializeSdk fails, on the next frame";

    AdNetwork::ShowInterstitial("nothing-loaded");
    EXPECT_TRUE(recorder.Events.empty());
    runtime.Frame();
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"I.display_failed:-24"});

    ASSERT_EQ(LoadNow(AdKind::Rewarded, "rw"), "R.loaded");
    AdNetwork::ShowRewardedAd("rw");
    EXPECT_TRUE(recorder.Events.empty());
    // The click is accepted before "R.displayed" has been delivered, because showing changes the
    // screen state at once while the events wait for the next frame.
    EXPECT_TRUE(AdNetwork::Click());
    EXPECT_TRUE(recorder.Events.empty());
    runtime.Frame();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"R.displayed", "R.revenue", "R.clicked"}));
}

TEST_F(AdNetworkTest, ALoadAnswersAfterItsLatencyCountedFromTheEndOfInitialisation) {
    AdNetworkSettings settings = QuickSettings();
    settings.InitSeconds = 1;
    settings.LoadLatencySeconds = 0.5f;
    AdNetwork::SetSettings(settings);
    AdNetwork::InitializeSdk();
    AdNetwork::LoadInterstitial("unit");
    // Initialisation takes 1 s and the latency 0.5 s, so the answer is due at 1.5 s, frame 90 at
    // 60 frames a second. After 88 frames it must still be missing, and after 91 it must be there.
    // A latency counted from the call would have ended at frame 30, before initialisation did.
    runtime.RunFrames(FramesIn(1.5) - 2);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"initialised"});
    EXPECT_FALSE(AdNetwork::IsInterstitialReady("unit"));
    runtime.RunFrames(3);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"I.loaded"});
    EXPECT_TRUE(AdNetwork::IsInterstitialReady("unit"));
    EXPECT_FALSE(AdNetwork::IsRewardedAdReady("unit")) << "kinds have their own ads";

    // No second latency applies: one frame brings the answer where a fresh load would need about
    // 30.
    AdNetwork::LoadInterstitial("unit");
    runtime.Frame();
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"I.loaded"}) << "a ready unit reports loaded again at once";
}

TEST_F(AdNetworkTest, TheSettingsRatesAndTheKeyDecideALoadsOutcome) {
    struct Case {
        const char* name;
        float fill;
        float failure;
        bool wellFormedKey;
        const char* outcome;
    };
    // The third row sets fill and failure both to 1 and expects the failure, so the failure rate
    // outranks the fill rate.
    const std::vector<Case> cases{
        {"always filled", 1, 0, true, "R.loaded"},
        {"never filled", 0, 0, true, "R.load_failed:204"},
        {"the network always fails", 1, 1, true, "R.load_failed:-1009"},
        {"a key of the wrong form", 1, 0, false, "R.load_failed:-6"},
    };
    Initialise();
    int unit = 0;
    for (const Case& c : cases) {
        AdNetworkSettings settings = QuickSettings();
        settings.FillRate = c.fill;
        settings.LoadFailureRate = c.failure;
        // Settings and key are replaced on a network that is already initialised, so each load has
        // to follow the values in force at that time, without a new InitializeSdk.
        AdNetwork::SetSettings(settings);
        AdNetwork::SetSdkKey(c.wellFormedKey ? VendorTests::TestSdkKey() : "too-short");
        // Each case needs a fresh unit. The first one leaves "unit0" ready, and a ready unit
        // reports loaded again whatever the rates say.
        const std::string name = "unit" + std::to_string(unit++);
        EXPECT_EQ(LoadNow(AdKind::Rewarded, name), c.outcome) << c.name;
        // Wrapping the outcome in std::string makes == compare the text; two char pointers would
        // compare addresses.
        EXPECT_EQ(AdNetwork::IsRewardedAdReady(name), std::string(c.outcome) == "R.loaded") << c.name;
    }
}

TEST_F(AdNetworkTest, TheSameSeedRepeatsTheSameOutcomesAndAnotherSeedDoesNot) {
    Initialise();
    int runs = 0;
    // Plays 24 loads one after another and writes them as a string of F for filled and - for not.
    // The prefix changes with every run so that units left ready by an earlier run cannot answer
    // for this one.
    auto run = [&](std::uint64_t seed) {
        const std::string prefix = "run" + std::to_string(runs++) + "-";
        AdNetworkSettings settings = QuickSettings();
        settings.Seed = seed;
        settings.FillRate = 0.5f;
        settings.LoadLatencySeconds = 0;
        // Setting the settings has to restart the draws even when the seed is unchanged, since
        // run(7) is called twice in a row and must give the same string.
        AdNetwork::SetSettings(settings);
        std::string outcomes;
        for (int i = 0; i < 24; ++i)
            outcomes += LoadNow(AdKind::Interstitial, prefix + std::to_string(i)) == "I.loaded" ? 'F' : '-';
        return outcomes;
    };
    const std::string first = run(7);
    EXPECT_NE(first.find('F'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos) << "a fill rate of one half both fills and does not: " << first;
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

TEST_F(AdNetworkTest, AnInterstitialCountsDownAndMayBeClosedOnlyAfterItsSkipDelay) {
    Initialise();
    ASSERT_EQ(LoadNow(AdKind::Interstitial, "inter"), "I.loaded");
    AdNetwork::ShowInterstitial("inter");
    EXPECT_FALSE(AdNetwork::IsInterstitialReady("inter")) << "an ad is shown once";
    // A reference to the live state, not a snapshot: the later checks read new values through it
    // as frames pass.
    const auto& screen = AdNetwork::Screen();
    ASSERT_TRUE(screen.Showing);
    EXPECT_EQ(screen.Kind, AdKind::Interstitial);
    EXPECT_EQ(screen.AdUnitId, "inter");
    EXPECT_NEAR(screen.SecondsLeft, 5.0f, 1e-4);
    EXPECT_FALSE(screen.MayClose);

    RunSeconds(runtime, 1);
    EXPECT_NEAR(screen.SecondsLeft, 4.0f, 1e-3);
    EXPECT_FALSE(AdNetwork::Close()) << "the skip delay has not passed";
    EXPECT_TRUE(screen.Showing);

    // This brings the total to 2 s, which equals the skip delay, so closing is allowed from that
    // moment on and not only after it.
    RunSeconds(runtime, 1);
    EXPECT_TRUE(screen.MayClose);
    ASSERT_TRUE(AdNetwork::Close());
    EXPECT_FALSE(screen.Showing);
    runtime.Frame();
    // Nothing was taken since the show, so the list holds the whole life of the ad, with the
    // display from its first frame and the hide from the last.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"I.displayed", "I.hidden"}));
    EXPECT_FALSE(AdNetwork::Close()) << "nothing left to close";
}

TEST_F(AdNetworkTest, PlayStandsStillWhileAnAdShowsAndTheEarlierTimeScaleReturns) {
    Initialise();
    ASSERT_EQ(LoadNow(AdKind::Interstitial, "inter"), "I.loaded");
    // A scale other than 1 shows that closing restores the earlier value and does not simply reset
    // it.
    Time::SetTimeScale(0.5f);
    AdNetwork::ShowInterstitial("inter");
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    const float gameTime = Time::GameTime();
    // The ad must count in real time, not game time: with the scale at 0, three seconds still
    // carry it past its 2 s skip delay, or the Close below would be refused.
    RunSeconds(runtime, 3);
    EXPECT_EQ(Time::GameTime(), gameTime) << "no game time passes under an ad";
    ASSERT_TRUE(AdNetwork::Close());
    EXPECT_EQ(Time::TimeScale(), 0.5f);
    runtime.Frame();
    EXPECT_GT(Time::GameTime(), gameTime);
}

TEST_F(AdNetworkTest, HeadlessAdsCloseThemselvesAndPayOnlyWhenPlayedToTheEnd) {
    struct Case {
        const char* name;
        AdKind kind;
        float closeAfter;
        double closesAtSeconds;
        std::vector<std::string> events;
    };
    // A closeAfter of -1 lets the ad play to its end. A value below an interstitial's skip delay
    // is held back to it, so 0.5 closes at 2 s. A rewarded video has no such delay and closes at 3
    // s as asked, without the reward.
    const std::vector<Case> cases{
        {"rewarded watched to the end", AdKind::Rewarded, -1, 10,
         {"R.displayed", "R.revenue", "R.reward", "R.hidden"}},
        {"rewarded closed after 3 s", AdKind::Rewarded, 3, 3, {"R.displayed", "R.revenue", "R.hidden"}},
        {"interstitial watched to the end", AdKind::Interstitial, -1, 5, {"I.displayed", "I.hidden"}},
        {"interstitial closed as soon as it may be", AdKind::Interstitial, 0.5f, 2, {"I.displayed", "I.hidden"}},
    };
    Initialise();
    for (const Case& c : cases) {
        AdNetworkSettings settings = QuickSettings();
        settings.HeadlessCloseAfterSeconds = c.closeAfter;
        AdNetwork::SetSettings(settings);
        // Accepts "I.loaded" and "R.loaded" alike; "load_failed" does not contain "loaded", so a
        // failed load stops the test here.
        ASSERT_NE(LoadNow(c.kind, c.name).find("loaded"), std::string::npos) << c.name;
        recorder.Take();
        if (c.kind == AdKind::Rewarded)
            AdNetwork::ShowRewardedAd(c.name);
        else
            AdNetwork::ShowInterstitial(c.name);
        // Pins the closing to one frame: for 3 s the ad is still up after 179 frames and gone
        // after the 180th, and its closing events are delivered in that same frame.
        runtime.RunFrames(FramesIn(c.closesAtSeconds) - 1);
        EXPECT_TRUE(AdNetwork::Screen().Showing) << c.name;
        runtime.Frame();
        EXPECT_FALSE(AdNetwork::Screen().Showing) << c.name;
        EXPECT_EQ(recorder.Take(), c.events) << c.name;
        EXPECT_EQ(Time::TimeScale(), 1.0f) << c.name;
    }
}

TEST_F(AdNetworkTest, ASecondShowWhileAnAdIsOnScreenFailsToDisplay) {
    Initialise();
    ASSERT_EQ(LoadNow(AdKind::Interstitial, "a"), "I.loaded");
    ASSERT_EQ(LoadNow(AdKind::Rewarded, "b"), "R.loaded");
    AdNetwork::ShowInterstitial("a");
    // The refused show must not disturb the ad already up: "a" keeps the screen, and the error is
    // reported under the kind of the second ad.
    AdNetwork::ShowRewardedAd("b");
    runtime.Frame();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"I.displayed", "R.display_failed:-23"}));
    EXPECT_EQ(AdNetwork::Screen().AdUnitId, "a");
}

TEST_F(AdNetworkTest, ADisplayFailureUsesTheAdUpAndLeavesPlayRunning) {
    Initialise();
    AdNetworkSettings settings = QuickSettings();
    settings.DisplayFailureRate = 1;
    AdNetwork::SetSettings(settings);
    // The load succeeds although the display failure rate is 1, because that rate applies only
    // when the ad is shown.
    ASSERT_EQ(LoadNow(AdKind::Rewarded, "rw"), "R.loaded");
    AdNetwork::ShowRewardedAd("rw");
    EXPECT_FALSE(AdNetwork::Screen().Showing);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(AdNetwork::IsRewardedAdReady("rw"));
    runtime.Frame();
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"R.display_failed:-4205"});
}

TEST_F(AdNetworkTest, ANewRunStartsWithANetworkThatKnowsNothing) {
    Initialise();
    ASSERT_EQ(LoadNow(AdKind::Interstitial, "inter"), "I.loaded");
    AdNetwork::ShowInterstitial("inter");
    // Quitting in the middle of an ad covers the hardest case: an initialised network with a key
    // set and an ad on screen, none of which may reach the next run.
    runtime.Quit();
    EXPECT_FALSE(AdNetwork::IsInitialized());
    EXPECT_FALSE(AdNetwork::Screen().Showing);
    EXPECT_EQ(AdNetwork::MaskedSdkKey(), "");
}

// With a window the player closes the ad: a rewarded video that has played out
// waits for the close, and pays before it.
class WindowedAdNetworkTest : public AdNetworkTest {
protected:
    WindowedAdNetworkTest() : AdNetworkTest(Engine::RuntimeSettings{.Headless = false}) {}
    // Passes a fixed length of 1/60 s for each frame, so that the counts from FramesIn hold with a
    // window too.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) runtime.Frame(1.0 / 60.0);
    }
};

TEST_F(WindowedAdNetworkTest, ARewardedVideoWaitsAtItsEndForThePlayerAndPaysOnlyIfPlayedOut) {
    AdNetwork::InitializeSdk();
    // Unlike a load before InitializeSdk, one made after the call but before initialisation ends
    // is accepted. Both units are ready after 31 frames, the latency plus one frame.
    AdNetwork::LoadRewardedAd("early");
    AdNetwork::LoadRewardedAd("late");
    Step(FramesIn(0.5) + 1);
    recorder.Take();

    AdNetwork::ShowRewardedAd("early");
    // Four of the ten seconds have played, so the close leaves out "R.reward", while revenue is
    // still paid for the display.
    Step(FramesIn(4));
    EXPECT_TRUE(AdNetwork::Screen().MayClose) << "a rewarded video may be closed at any time";
    ASSERT_TRUE(AdNetwork::Close());
    Step(1);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"R.displayed", "R.revenue", "R.hidden"}));

    AdNetwork::ShowRewardedAd("late");
    // Two seconds beyond the video's length show that the countdown stops at 0 instead of running
    // negative, and that the ad does not close itself.
    Step(FramesIn(12));
    EXPECT_TRUE(AdNetwork::Screen().Showing) << "with a window the ad waits for its close";
    EXPECT_TRUE(AdNetwork::Screen().RewardEarned);
    EXPECT_EQ(AdNetwork::Screen().SecondsLeft, 0.0f);
    ASSERT_TRUE(AdNetwork::Close());
    Step(1);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"R.displayed", "R.revenue", "R.reward", "R.hidden"}));
}

}  // namespace
