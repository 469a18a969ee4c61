// The services the shipped play scenes carry, loaded from the game's own scene files:
// whichever scene a run starts in, and however often it changes scene, the run has
// one ads adaptor (the ad service started once, each of its events reported once),
// one social start-up (the SDK initialised once, one app activation), one remote
// configuration (fetched once), and every scene a sound controller of its own in
// the registry, with its haptics settings and the player's vibration switch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneFiles.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/standins/AdNetwork.h"
#include "engine/standins/SocialSdk.h"
#include "app/GameTypes.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "services/AdsAdaptor.h"
#include "services/Analytics.h"
#include "services/RemoteConfigExample.h"
#include "services/SocialSdkStart.h"
#include "services/SoundController.h"
#include "tests/engine/platform/FakeNetwork.h"
#include "tests/engine/standins/VendorTestSupport.h"
#include "tests/support/TempDataDir.h"

namespace {

using _0_Project::Scripts::Controllers::AdsAdaptor;
using Engine::Vendor::AdNetwork;
using Template::Controllers::SoundController;
using Velkor::Helpers::RemoteConfigExample;
using Velkor::Helpers::SocialSdkStart;
using Strings = std::vector<std::string>;

const Strings kPlayScenes{"CampScene", "HuntingScene", "GatheringScene", "WarScene"};

class RunServicesTest : public ::testing::Test {
protected:
    RunServicesTest() {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        Velkor::Common::ToolSaver::Instance().IsUseCash = false;
        Velkor::Common::ToolSaver::Instance().cash.clear();
        Template::Controllers::Analytics::LogEvents = false;
        _previousAds = AdNetwork::Settings();
    }
    ~RunServicesTest() override {
        AdNetwork::SetSettings(_previousAds);
        Velkor::Common::ToolBox::Clear();
        Template::Controllers::Analytics::LogEvents = true;
        SocialSdkStart::applicationIsQuitting = false;
        RemoteConfigExample::Fetched = false;
        Engine::Debug::SetEchoToStderr(true);
    }

    /// Loads `scene` from its file and lets it settle: the social SDK initialises and
    /// the remote configuration answers within these frames.
    static void Load(Engine::Runtime& runtime, const std::string& scene) {
        ASSERT_TRUE(runtime.LoadScene(scene)) << scene;
        runtime.RunFrames(10);
    }

    /// One of each run-wide service, and the scene's own sound controller, registered.
    static void ExpectServicesOnce(const std::string& scene) {
        SCOPED_TRACE("in " + scene);
        const auto adaptors = Engine::FindObjectsOfType<AdsAdaptor>(true);
        ASSERT_EQ(adaptors.size(), 1u);
        EXPECT_EQ(adaptors[0], AdsAdaptor::Instance());
        EXPECT_EQ(Engine::FindObjectsOfType<SocialSdkStart>(true).size(), 1u);
        const auto configs = Engine::FindObjectsOfType<RemoteConfigExample>(true);
        ASSERT_EQ(configs.size(), 1u);
        EXPECT_EQ(configs[0], RemoteConfigExample::Instance());

        const auto sounds = Engine::FindObjectsOfType<SoundController>(true);
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0]->GetGameObject().GetScene(), Engine::SceneManager::GetActiveScene()) << "the scene's own";
        EXPECT_EQ(Velkor::Common::ToolBox::Get<SoundController>(), sounds[0]);
        EXPECT_NE(sounds[0]->ConfigTaptic, nullptr);
        EXPECT_FALSE(sounds[0]->Vibro) << "the switch is read";
    }

private:
    Engine::Vendor::AdNetworkSettings _previousAds;
};

TEST_F(RunServicesTest, WhicheverPlaySceneARunStartsInItHasEachServiceOnce) {
    Engine::Vendor::AdNetworkSettings quick;
    quick.InitSeconds = 0;
    quick.LoadLatencySeconds = 0.1f;
    quick.FillRate = 1;
    quick.InterstitialSeconds = 1;
    quick.SkipDelaySeconds = 0.5f;
    for (const std::string& first : kPlayScenes) {
        SCOPED_TRACE("a run that starts in " + first);
        OmbraskTests::TempDataDir dir;
        Engine::PlayerPrefs::Reload();
        FakeNetwork::FakeReachability reachability;
        FakeNetwork::ScopedNetwork network{nullptr, &reachability};
        Engine::PlayerPrefs::SetInt(SoundController::vibroPref, 0);  // the player switched vibration off
        SocialSdkStart::applicationIsQuitting = false;  // set by the previous run's end
        RemoteConfigExample::Fetched = false;
        Engine::LogCapture log;
        {
            Engine::Runtime runtime;
            Engine::SceneFiles scenes;
            runtime.SetSceneSource(&scenes);
            Engine::Random::InitState(20261225);
            AdNetwork::SetSettings(quick);

            Strings order{first};
            for (const std::string& scene : kPlayScenes)
                if (scene != first) order.push_back(scene);
            order.push_back(first);
            for (const std::string& scene : order) {
                Load(runtime, scene);
                ExpectServicesOnce(scene);
            }

            EXPECT_TRUE(Engine::Vendor::SocialSdk::IsInitialized());
            EXPECT_TRUE(RemoteConfigExample::Fetched);
            EXPECT_EQ(log.Count("Task IsCompleted: "), 1) << "one fetch for the run";
            EXPECT_EQ(log.Count("ad network: initialising"), 1) << "the ad service is started once";

            // An ad of the last scene is reported once, under its placement.
            ASSERT_TRUE(AdNetwork::IsInterstitialReady("local-interstitial-1"));
            AdsAdaptor::Instance()->ShowInterstitial("building_upgrade", false);
            VendorTests::RunSeconds(runtime, 3);
        }
        int activations = 0;
        for (const auto& line : VendorTests::ReadJsonLines(dir.Root / Engine::Vendor::SocialSdk::FileName))
            if (line["kind"] == "activate_app") ++activations;
        EXPECT_EQ(activations, 1);
        Strings reports;
        for (const auto& line : VendorTests::ReadJsonLines(dir.Root / "analytics.jsonl"))
            if (line["name"] == "video_ads_available")
                reports.push_back(line["parameters"]["placement"].get<std::string>() + " " +
                                  line["parameters"]["result"].get<std::string>());
        EXPECT_EQ(reports, (Strings{"building_upgrade success", "building_upgrade started", "building_upgrade watched"}));
        Engine::PlayerPrefs::DeleteKey(SoundController::vibroPref);  // not for the tests after this one
    }
}

}  // namespace
