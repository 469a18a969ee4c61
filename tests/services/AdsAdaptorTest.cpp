// The ads adaptor over the local ad network (scripted by its settings and the
// headless clock): the interstitial cool-down, retries with growing delays, the
// rewarded callbacks on reward, close and not-loaded, the analytics reports of
// every stage, the adaptor surviving scene loads while later ones give way, and
// the SDK key never written in full.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/standins/AdNetwork.h"
#include "engine/standins/SecretMask.h"
#include "app/GameTypes.h"
#include "framework/ToolBox.h"
#include "services/AdsAdaptor.h"
#include "services/Analytics.h"
#include "state/ConfigMain.h"
#include "tests/engine/platform/FakeNetwork.h"
#include "tests/engine/standins/VendorTestSupport.h"
#include "tests/support/TempDataDir.h"

namespace {

namespace fs = std::filesystem;
using _0_Project::Scripts::Controllers::AdsAdaptor;
using Engine::Time;
using Engine::Vendor::AdNetwork;
using Engine::Vendor::AdNetworkSettings;
using Template::Configs::ConfigMain;
using Template::Controllers::Analytics;
using Velkor::Common::ToolBox;
using VendorTests::FramesIn;
using VendorTests::RunSeconds;
using Strings = std::vector<std::string>;

constexpr const char* kInterUnit = "inter-unit";
constexpr const char* kRewardedUnit = "rewarded-unit";

// The run lengths in the tests follow from these numbers: one second is enough for a load of 0.5,
// six seconds cover a 5-second interstitial and the load after it, and eleven do the same for a
// 10-second rewarded video.
AdNetworkSettings TestNetwork() {
    AdNetworkSettings settings;
    settings.InitSeconds = 0;
    settings.LoadLatencySeconds = 0.5f;
    settings.InterstitialSeconds = 5;
    settings.RewardedSeconds = 10;
    settings.SkipDelaySeconds = 2;
    return settings;
}

// Runs the real adaptor against the scripted network, frame by frame, and observes it from three
// sides: the network's own state, the lines added to analytics.jsonl, and the order in which the
// callbacks ran. ToolBox, the network settings and Analytics::LogEvents are static, so the
// constructor sets them for each test.
class AdsAdaptorTest : public ::testing::Test {
protected:
    AdsAdaptorTest() {
        Engine::PlayerPrefs::Reload();
        runtime.CreateScene("CampScene");
        ToolBox::Clear();
        config = std::make_shared<ConfigMain>();
        config->InterCooldownS = 30;
        ToolBox::Add(config);
        AdNetwork::SetSettings(TestNetwork());
        Analytics::LogEvents = false;
    }
    ~AdsAdaptorTest() override {
        ToolBox::Clear();
        Analytics::LogEvents = true;
    }

    // The object stays inactive while the fields are filled in, so the adaptor starts with its ad
    // units and key in place. When an earlier adaptor already exists, the new one is gone after
    // the next frame, and the returned reference must not be used past that point.
    AdsAdaptor& Create(const std::string& key = VendorTests::TestSdkKey(), Engine::Transform* parent = nullptr) {
        Engine::GameObject& object =
            parent ? Engine::GameObject::Create("AdsAdaptor", *parent) : Engine::GameObject::Create("AdsAdaptor");
        object.SetActive(false);
        AdsAdaptor& adaptor = object.AddComponent<AdsAdaptor>();
        adaptor.InterstitialAdUnit = kInterUnit;
        adaptor.RewardedAdUnit = kRewardedUnit;
        adaptor.SdkKey = key;
        object.SetActive(true);
        return adaptor;
    }

    /// The analytics reports sent since the last call, as "<ad_type> <placement> <result>".
    Strings NewReports() {
        const auto lines = VendorTests::ReadJsonLines(dir.Root / "analytics.jsonl");
        Strings reports;
        // Starts where the last call stopped. The file only grows during a test, so the line count
        // serves as the position, and a call whose result is ignored discards the reports made so
        // far.
        for (std::size_t i = _reportsSeen; i < lines.size(); ++i) {
            const auto& parameters = lines[i]["parameters"];
            reports.push_back(parameters["ad_type"].get<std::string>() + " " +
                              parameters["placement"].get<std::string>() + " " + parameters["result"].get<std::string>());
        }
        _reportsSeen = lines.size();
        return reports;
    }

    /// Runs until game time reaches `seconds` (game time stands still under an ad).
    void RunUntilGameTime(double seconds) {
        while (Time::GameTimeExact() + 1e-6 < seconds) runtime.Frame();
    }

    // Members are destroyed in reverse order: the runtime ends while the network and the data
    // directory are still there, and the network goes before the reachability it points to.
    OmbraskTests::TempDataDir dir;
    FakeNetwork::FakeReachability reachability;
    FakeNetwork::ScopedNetwork network{nullptr, &reachability};
    Engine::Runtime runtime;
    std::shared_ptr<ConfigMain> config;
    Strings calls;  // the rewarded callbacks, in the order they ran
    std::function<void()> onReward = [this] { calls.push_back("reward"); };
    std::function<void()> onCancel = [this] { calls.push_back("cancel"); };
    std::function<void()> notLoaded = [this] { calls.push_back("not loaded"); };

private:
    std::size_t _reportsSeen = 0;
};

TEST_F(AdsAdaptorTest, TheCoolDownHoldsInterstitialsBackAfterCreationAndAfterEveryShownOne) {
    AdsAdaptor& ads = Create();
    RunUntilGameTime(10);
    // Creation at game time 0 started the cool-down, so only 10 of its 30 seconds have passed.
    ads.ShowInterstitial("building_upgrade", true);
    EXPECT_FALSE(AdNetwork::Screen().Showing);
    EXPECT_TRUE(NewReports().empty()) << "a cooled-down request reports nothing";

    RunUntilGameTime(30);
    ads.ShowInterstitial("building_upgrade", true);
    EXPECT_TRUE(AdNetwork::Screen().Showing);
    // Both reports are made inside the call, before a frame has run; the display itself is
    // answered a frame later.
    EXPECT_EQ(NewReports(), (Strings{"interstitial building_upgrade success", "interstitial building_upgrade started"}));
    runtime.Frame();
    EXPECT_EQ(NewReports(), Strings{"interstitial building_upgrade watched"}) << "when the service reports the display";

    RunSeconds(runtime, 6);  // the ad plays out in real time; game time stands still
    EXPECT_FALSE(AdNetwork::Screen().Showing);
    // With an ad ready, the silence of the next request can only come from the cool-down; a
    // missing ad would be reported as not_available.
    ASSERT_TRUE(AdNetwork::IsInterstitialReady(kInterUnit)) << "a new one was loaded after the close";
    ads.ShowInterstitial("raid_finish", true);
    EXPECT_TRUE(NewReports().empty()) << "the shown interstitial restarted the cool-down";
    // The second argument decides whether the cool-down applies. With false the ad is shown about
    // a second after the last one closed.
    ads.ShowInterstitial("on_revive_lose_btn", false);
    EXPECT_EQ(NewReports(), (Strings{"interstitial on_revive_lose_btn success", "interstitial on_revive_lose_btn started"}));
}

TEST_F(AdsAdaptorTest, ARequestThatFindsNoInterstitialReadyReportsItAndLeavesTheCoolDownAlone) {
    AdNetworkSettings slow = TestNetwork();
    // Longer than the cool-down, so at 35 seconds the cool-down is over but the ad is still
    // loading until about 40.
    slow.LoadLatencySeconds = 40;
    AdNetwork::SetSettings(slow);
    AdsAdaptor& ads = Create();
    RunUntilGameTime(35);
    ads.ShowInterstitial("raid_finish", true);
    EXPECT_EQ(NewReports(), Strings{"interstitial raid_finish not_available"});
    EXPECT_FALSE(AdNetwork::Screen().Showing);

    // Had the request at 35 restarted the cool-down, the next interstitial would have to wait
    // until 65.
    RunUntilGameTime(41);
    ads.ShowInterstitial("building_upgrade", true);
    EXPECT_TRUE(AdNetwork::Screen().Showing) << "the unanswered request did not restart the cool-down";
}

TEST_F(AdsAdaptorTest, ARewardedVideoWatchedToTheEndPaysThenCancelsOnCloseAndLoadsTheNextOne) {
    AdsAdaptor& ads = Create();
    RunSeconds(runtime, 1);
    ads.ShowRewarded(onReward, onCancel, notLoaded, "mission_complete_dialog");
    EXPECT_EQ(NewReports(),
              (Strings{"rewarded mission_complete_dialog success", "rewarded mission_complete_dialog started"}));
    EXPECT_TRUE(calls.empty());

    runtime.RunFrames(FramesIn(10));
    // The cancel callback runs on every close, after the reward if there was one, so a caller must
    // not take it to mean that the video was not paid out.
    EXPECT_EQ(calls, (Strings{"reward", "cancel"}));
    EXPECT_EQ(NewReports(),
              (Strings{"rewarded mission_complete_dialog watched", "rewarded mission_complete_dialog not_watched"}))
        << "every close reports not watched, also after a paid-out video";
    // The network stops game time under an ad and has to give it back on close.
    EXPECT_EQ(Time::TimeScale(), 1.0f);

    RunSeconds(runtime, 1);
    EXPECT_TRUE(AdNetwork::IsRewardedAdReady(kRewardedUnit));
    EXPECT_EQ(calls.size(), 2u) << "each callback runs once";
}

TEST_F(AdsAdaptorTest, ARewardedVideoThatClosesWithoutPayingOnlyCancels) {
    struct Case {
        const char* name;
        float closeAfter;
        float displayFailure;
        Strings reports;
    };
    const std::vector<Case> cases{
        {"closed after 3 of its 10 seconds", 3, 0,
         {"rewarded revive_dialog success", "rewarded revive_dialog started", "rewarded revive_dialog not_watched"}},
        {"failed to display", -1, 1,
         {"rewarded revive_dialog success", "rewarded revive_dialog started", "rewarded revive_dialog not_watched"}},
    };
    // One adaptor serves both cases, so a callback kept from the first would show up as a second
    // cancel in the next.
    AdsAdaptor& ads = Create();
    for (const Case& c : cases) {
        AdNetworkSettings settings = TestNetwork();
        // Three seconds lie past the skip delay of 2 but short of the 10 that pay the reward.
        settings.HeadlessCloseAfterSeconds = c.closeAfter;
        settings.DisplayFailureRate = c.displayFailure;
        AdNetwork::SetSettings(settings);
        // Leaves time for the load that is made after creation or after the previous case's close.
        RunSeconds(runtime, 1);
        ASSERT_TRUE(AdNetwork::IsRewardedAdReady(kRewardedUnit)) << c.name;
        calls.clear();
        ads.ShowRewarded(onReward, onCancel, notLoaded, "revive_dialog");
        RunSeconds(runtime, 4);
        EXPECT_EQ(calls, Strings{"cancel"}) << c.name;
        // The failed display also reports started, because that is written in the call, before the
        // network has answered.
        EXPECT_EQ(NewReports(), c.reports) << c.name;
    }
}

TEST_F(AdsAdaptorTest, ARewardedRequestWithNothingLoadedRunsNotLoadedAtOnceAndKeepsNoCallbacks) {
    AdsAdaptor& ads = Create();
    // No frame has run since creation, so the load cannot have finished.
    ads.ShowRewarded(onReward, onCancel, notLoaded, "revive_dialog");
    EXPECT_EQ(calls, Strings{"not loaded"}) << "run inside the call";
    EXPECT_EQ(NewReports(), Strings{"rewarded revive_dialog not_available"});

    // A video that closes later (shown without the adaptor) must not run the
    // callbacks of the request that found nothing.
    RunSeconds(runtime, 1);
    // Goes straight to the network, whose close event still reaches the adaptor. Callbacks stored
    // by the failed request would run here.
    AdNetwork::ShowRewardedAd(kRewardedUnit);
    RunSeconds(runtime, 11);
    EXPECT_EQ(calls, Strings{"not loaded"});
}

TEST_F(AdsAdaptorTest, AnInterstitialThatFailsToDisplayReportsNotStartedAndLoadsAgain) {
    AdsAdaptor& ads = Create();
    AdNetworkSettings settings = TestNetwork();
    settings.DisplayFailureRate = 1;
    AdNetwork::SetSettings(settings);
    RunSeconds(runtime, 1);
    // Only one second has passed since creation, so the cool-down has to be left out for the ad to
    // be tried at all.
    ads.ShowInterstitial("building_upgrade", false);
    runtime.Frame();
    EXPECT_EQ(NewReports(), (Strings{"interstitial building_upgrade success", "interstitial building_upgrade started",
                                     "interstitial building_upgrade not_started"}));
    // One second is less than the first retry delay of 2, so this load must start at once after
    // the failed display and not through the retry.
    RunSeconds(runtime, 1);
    EXPECT_TRUE(AdNetwork::IsInterstitialReady(kInterUnit));
}

TEST_F(AdsAdaptorTest, AnInterstitialRightAfterAStartedRewardedVideoIsHeldBackByTheCoolDown) {
    AdsAdaptor& ads = Create();
    // The cool-down from creation is over by now, so what holds the interstitial back below can
    // only be the rewarded video.
    RunUntilGameTime(31);
    ads.ShowRewarded(onReward, onCancel, notLoaded, "mission_complete_dialog");
    RunSeconds(runtime, 11);
    // Throws away the reports of the rewarded video, so that the empty check below speaks for the
    // interstitial alone.
    NewReports();
    ASSERT_TRUE(AdNetwork::IsInterstitialReady(kInterUnit));
    ads.ShowInterstitial("on_revive_lose_btn", true);
    EXPECT_TRUE(NewReports().empty());
    EXPECT_FALSE(AdNetwork::Screen().Showing);
}

TEST_F(AdsAdaptorTest, FailedLoadsAreRetriedAfterGrowingDelaysAndASuccessStartsThemAgain) {
    AdNetworkSettings failing = TestNetwork();
    failing.LoadLatencySeconds = 0;
    failing.LoadFailureRate = 1;
    AdNetwork::SetSettings(failing);
    std::vector<double> interFailures, rewardedFailures;
    // Subscribed before the adaptor exists, so that its very first failed load is recorded and the
    // first gap is measured from it.
    auto interFailed = AdNetwork::Interstitial().OnLoadFailed.Subscribe(
        [&](const std::string&, const Engine::Vendor::AdError&) { interFailures.push_back(Time::GameTimeExact()); });
    auto rewardedFailed = AdNetwork::Rewarded().OnLoadFailed.Subscribe(
        [&](const std::string&, const Engine::Vendor::AdError&) { rewardedFailures.push_back(Time::GameTimeExact()); });
    AdsAdaptor& ads = Create();
    while (interFailures.size() < 8 && Time::GameTimeExact() < 400) runtime.Frame();

    // A load is answered on the frame after it is made, so each gap is the delay
    // plus at most a couple of frames.
    const std::vector<double> delays{2, 4, 8, 16, 32, 64, 64};
    // Both kinds of ad must follow the same series on their own. A failure count shared between
    // them would grow too fast and break the gaps of both.
    for (const auto* failures : {&interFailures, &rewardedFailures}) {
        // ASSERT and not EXPECT, because the loop below reads up to index 7.
        ASSERT_GE(failures->size(), 8u);
        for (std::size_t i = 0; i < delays.size(); ++i)
            EXPECT_NEAR((*failures)[i + 1] - (*failures)[i], delays[i], 2.5 / 60) << "after failure " << i + 1;
    }

    AdNetwork::SetSettings(TestNetwork());  // the next retry succeeds
    // Covers the longest delay of 64 seconds plus the half second the load takes, wherever in the
    // delay the settings were changed.
    RunSeconds(runtime, 65);
    ASSERT_TRUE(AdNetwork::IsInterstitialReady(kInterUnit));
    AdNetwork::SetSettings(failing);
    interFailures.clear();
    ads.ShowInterstitial("building_upgrade", false);  // its close loads again at once, which fails
    while (interFailures.size() < 2 && Time::GameTimeExact() < 600) runtime.Frame();
    ASSERT_EQ(interFailures.size(), 2u);
    // Without the reset this gap would still be 64 seconds.
    EXPECT_NEAR(interFailures[1] - interFailures[0], 2.0, 2.5 / 60) << "the success reset the delay";
}

TEST_F(AdsAdaptorTest, TheFirstAdaptorBecomesTheInstanceAndSurvivesSceneLoadsUntilTheRunEnds) {
    Engine::GameObject& services = Engine::GameObject::Create("Services");
    // Placed under a parent on purpose: a child would be destroyed with its parent when the scene
    // changes, so the adaptor has to become a root object to stay.
    AdsAdaptor& first = Create(VendorTests::TestSdkKey(), &services.GetTransform());
    EXPECT_EQ(AdsAdaptor::Instance(), &first);
    EXPECT_EQ(first.GetTransform().Parent(), nullptr) << "detached from its parent to survive alone";

    runtime.CreateScene("HuntingScene");
    ASSERT_EQ(AdsAdaptor::Instance(), &first);
    AdsAdaptor& second = Create();
    EXPECT_EQ(AdsAdaptor::Instance(), &first);
    EXPECT_NE(&second, &first);

    // Ends the run inside the test, since the static instance pointer can only be checked before
    // the fixture itself is torn down.
    runtime.Quit();
    EXPECT_EQ(AdsAdaptor::Instance(), nullptr) << "no dangling instance after the run";
}

TEST_F(AdsAdaptorTest, AnAdaptorOfALaterSceneGivesWaySoEveryEventIsReportedOnce) {
    // Opened before the first adaptor is created, so the one expected start of the service falls
    // within the capture.
    Engine::LogCapture log;
    AdsAdaptor& first = Create();
    RunSeconds(runtime, 1);
    for (const char* scene : {"HuntingScene", "CampScene"}) {
        runtime.CreateScene(scene);
        ToolBox::Add(config);  // the new scene's bootstrap
        Create();
        // The later adaptor is removed by the time this frame is over, not necessarily inside
        // Create, so the count below needs it.
        runtime.Frame();
    }
    EXPECT_EQ(Engine::FindObjectsOfType<AdsAdaptor>(true).size(), 1u) << "the later ones are gone";
    EXPECT_EQ(AdsAdaptor::Instance(), &first);
    EXPECT_EQ(log.Count("ad network: initialising"), 1) << "the service is started once";

    RunSeconds(runtime, 1);
    first.ShowInterstitial("building_upgrade", false);
    RunSeconds(runtime, 6);
    first.ShowRewarded(onReward, onCancel, notLoaded, "mission_complete_dialog");
    RunSeconds(runtime, 12);
    EXPECT_EQ(calls, (Strings{"reward", "cancel"}));
    // A second adaptor still listening to the network would write its own watched or not_watched
    // line, so the exact list also proves that one listener is left.
    EXPECT_EQ(NewReports(), (Strings{"interstitial building_upgrade success", "interstitial building_upgrade started",
                                     "interstitial building_upgrade watched", "rewarded mission_complete_dialog success",
                                     "rewarded mission_complete_dialog started", "rewarded mission_complete_dialog watched",
                                     "rewarded mission_complete_dialog not_watched"}));
}

// Each key gets a run of its own (a Runtime per run, one at a time).
TEST(AdsAdaptorKey, IsNeverWrittenInFullToALogOrAFile) {
    // The second key covers the messages written for a key of the wrong form, which must mask it
    // as well.
    for (const std::string& key : {VendorTests::TestSdkKey(), std::string("not-a-valid-key-0123456789")}) {
        OmbraskTests::TempDataDir dir;
        Engine::PlayerPrefs::Reload();
        // Lives outside the inner block, so lines logged while the runtime shuts down are searched
        // too.
        Engine::LogCapture log;
        {
            Engine::Runtime runtime;
            runtime.CreateScene("CampScene");
            ToolBox::Clear();
            ToolBox::Add(std::make_shared<ConfigMain>());
            AdNetwork::SetSettings(TestNetwork());
            Engine::GameObject& object = Engine::GameObject::Create("AdsAdaptor");
            object.SetActive(false);
            AdsAdaptor& ads = object.AddComponent<AdsAdaptor>();
            ads.SdkKey = key;
            object.SetActive(true);
            runtime.RunFrames(FramesIn(2));
            // Empty functions stand for callbacks the caller does not need. Calling an empty
            // std::function throws, so the adaptor has to test each one first.
            ads.ShowRewarded({}, {}, {}, "revive_dialog");
            ads.ShowInterstitial("raid_finish", false);
            runtime.RunFrames(FramesIn(12));
            Engine::PlayerPrefs::SetString("note", "prefs are written too");
            Engine::PlayerPrefs::Save();
            // Drops the shared config while the runtime still exists, so the next key starts with
            // an empty ToolBox.
            ToolBox::Clear();
        }
        const std::string masked = Engine::Vendor::MaskSecret(key);
        // Guards against an empty success: if the key were not logged in any form, the search for
        // the full key would find nothing and prove nothing.
        bool maskedShown = false;
        for (const Engine::LogEntry& entry : log.Entries()) {
            EXPECT_EQ(entry.Text.find(key), std::string::npos) << entry.Text;
            maskedShown = maskedShown || entry.Text.find(masked) != std::string::npos;
        }
        EXPECT_TRUE(maskedShown) << "the key is named by its last four characters";
        int files = 0;
        for (const auto& file : fs::recursive_directory_iterator(dir.Root)) {
            if (!file.is_regular_file()) continue;
            ++files;
            // A fresh stream for each file, because inserting an empty file sets the fail bit and
            // a reused stream would then take in nothing more.
            std::stringstream bytes;
            bytes << std::ifstream(file.path(), std::ios::binary).rdbuf();
            EXPECT_EQ(bytes.str().find(key), std::string::npos) << file.path();
        }
        // Also makes sure that the loop above had files to search.
        EXPECT_GE(files, 3) << "analytics, social events and preferences were written";
        // Makes the store forget the note before the directory goes away at the end of the pass.
        Engine::PlayerPrefs::Reload();
    }
}

}  // namespace

namespace {

// Checks the shipped data, not the adaptor's behaviour: the template has to load without an error,
// carry the component and have its placeholders filled in. The key is tested for its form only, so
// nothing here contacts an ad service.
TEST(AdsAdaptorTemplate, TheShippedAdaptorNamesItsAdUnitsAndAWellFormedKey) {
    // Has to come before LoadTemplate, which needs the registered types to build the components
    // named in the JSON.
    Velkor::Common::RegisterGameTypes();
    Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
    Engine::LogCapture log;
    Engine::GameObject* root = Engine::AssetDatabase::Instance().LoadTemplate("vendor/AdsAdaptor.json");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty());
    const AdsAdaptor* adaptor = root->GetComponent<AdsAdaptor>();
    ASSERT_NE(adaptor, nullptr);
    EXPECT_NE(adaptor->InterstitialAdUnit, "YOUR_AD_UNIT_ID");
    EXPECT_NE(adaptor->RewardedAdUnit, "YOUR_AD_UNIT_ID");
    EXPECT_TRUE(AdNetwork::IsWellFormedKey(adaptor->SdkKey));
}

}  // namespace
