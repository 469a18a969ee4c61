// Analytics: the video and level events, their parameters and order in
// analytics.jsonl (and the social SDK's app events), the level-start guard across
// restarts, the loop over the mission list, and the debug-log switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/standins/AnalyticsService.h"
#include "engine/standins/SocialSdk.h"
#include "framework/ToolBox.h"
#include "services/Analytics.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "tests/engine/platform/FakeNetwork.h"
#include "tests/engine/standins/VendorTestSupport.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::LogLevel;
using Engine::PlayerPrefs;
using Template::Configs::ConfigMain;
using Template::Controllers::Analytics;
using Template::Data::DataGameState;
using Velkor::Common::ToolBox;
using VendorTests::KeysOf;
using Json = nlohmann::ordered_json;

// Each test drives the static senders of Analytics and then reads back what they left on disk, one
// JSON object per line in analytics.jsonl and social.jsonl under a temporary data directory. The
// fixture supplies what the senders consult: a scene, a ConfigMain with five missions in the
// ToolBox registry, a fake reachability and a reloaded PlayerPrefs store. The tests change one of
// those inputs between calls and compare the resulting events. LogEvents, the registry and the
// preferences are shared by the whole process, so the fixture resets them both before and after a
// test. Key lists are compared as ordered vectors, so a parameter that moves fails just like a
// missing one.
const std::vector<std::string> kVideoKeys{"ad_type", "placement", "result", "connection"};
// Level start and level finish share this list; the tests check both events against it.
const std::vector<std::string> kLevelKeys{"level_number", "level_name", "level_count", "level_loop"};

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() {
        // Runs after dir has been built, so the store is read again with the temporary directory
        // in place and no level-start guard is carried over from the test before.
        PlayerPrefs::Reload();
        // The scene's name ends up in the prefix of the log lines, which the debug-log test
        // compares in full.
        runtime.CreateScene("HuntingScene");
        ToolBox::Clear();
        config = std::make_shared<ConfigMain>();
        // The names carry the zero-based index, so level_name shows which entry was picked: index
        // 2 is "Mission 2" while its level_number is 3.
        for (int i = 0; i < 5; ++i) {
            Template::Configs::Mission mission;
            mission.MissionName = "Mission " + std::to_string(i);
            config->MissionsList.push_back(mission);
        }
        // The registry shares this object with the fixture, so a test that empties
        // config->MissionsList changes what Analytics sees.
        ToolBox::Add(config);
        Analytics::LogEvents = true;
        // Drops whatever the set-up logged, so that the tests can count lines from zero.
        log.Clear();
    }
    // The body runs before the members are destroyed, so the registry is emptied while the runtime
    // still exists.
    ~AnalyticsTest() override {
        ToolBox::Clear();
        PlayerPrefs::Reload();
        Analytics::LogEvents = true;
    }
    // Reads the file anew and returns a snapshot; events sent later need another call.
    std::vector<Json> Events() const { return VendorTests::ReadJsonLines(dir.Root / "analytics.jsonl"); }
    std::vector<Json> AppEvents() const { return VendorTests::ReadJsonLines(dir.Root / "social.jsonl"); }
    // CurrentMission is zero-based, while the reported level numbers start at 1.
    static DataGameState State(int currentMission) {
        DataGameState state;
        state.CurrentMission = currentMission;
        return state;
    }

    OmbraskTests::TempDataDir dir;
    FakeNetwork::FakeReachability reachability;
    // Takes the address of reachability, so it has to be declared after it: members are destroyed
    // in reverse order and the pointer must not outlive its target.
    FakeNetwork::ScopedNetwork network{nullptr, &reachability};
    Engine::Runtime runtime;
    Engine::LogCapture log;
    std::shared_ptr<ConfigMain> config;
};

TEST_F(AnalyticsTest, VideoEventsNameTheirStageInTheResultWithTheParametersInOrder) {
    using Send = void (*)(bool, const std::string&, bool);
    struct Case {
        const char* name;
        Send send;
        bool rv;
        bool success;
        const char* adType;
        const char* result;
    };
    // Each sender appears once with success and once without, since the three share one event name
    // and differ in the result text alone. The first argument picks ad_type: true gives
    // "rewarded", false "interstitial". The placement contains the row's name, so an event that
    // lands in the wrong position shows up.
    const std::vector<Case> cases{
        {"available", &Analytics::SendVideoAvailable, true, true, "rewarded", "success"},
        {"not available", &Analytics::SendVideoAvailable, false, false, "interstitial", "not_available"},
        {"started", &Analytics::SendVideoStarted, false, true, "interstitial", "started"},
        {"not started", &Analytics::SendVideoStarted, true, false, "rewarded", "not_started"},
        {"watched", &Analytics::SendVideoWatched, true, true, "rewarded", "watched"},
        {"not watched", &Analytics::SendVideoWatched, false, false, "interstitial", "not_watched"},
    };
    for (const Case& c : cases) c.send(c.rv, std::string("placement of ") + c.name, c.success);

    const std::vector<Json> events = Events();
    const std::vector<Json> appEvents = AppEvents();
    // Fatal assertions, because the loop below indexes both vectors by the row number.
    ASSERT_EQ(events.size(), cases.size());
    ASSERT_EQ(appEvents.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(events[i]["name"], "video_ads_available") << c.name;
        const Json& parameters = events[i]["parameters"];
        EXPECT_EQ(KeysOf(parameters), kVideoKeys) << c.name;
        EXPECT_EQ(parameters["ad_type"], c.adType) << c.name;
        EXPECT_EQ(parameters["placement"], std::string("placement of ") + c.name);
        EXPECT_EQ(parameters["result"], c.result) << c.name;
        EXPECT_EQ(parameters["connection"], true) << c.name;
        EXPECT_EQ(appEvents[i]["name"], "video_ads_available") << c.name;
        EXPECT_EQ(appEvents[i]["parameters"], parameters) << "the social SDK gets the same event: " << c.name;
    }
}

TEST_F(AnalyticsTest, TheConnectionParameterIsTheDevicesReachabilityAtTheMomentOfTheCall) {
    // The two calls are identical apart from the reachability, so a value remembered from the
    // first call would make the second event wrong.
    reachability.Reachable = false;
    Analytics::SendVideoAvailable(true, "revive_dialog", false);
    reachability.Reachable = true;
    Analytics::SendVideoAvailable(true, "revive_dialog", false);
    const std::vector<Json> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["parameters"]["connection"], false);
    EXPECT_EQ(events[1]["parameters"]["connection"], true);
}

TEST_F(AnalyticsTest, AMissionIsReportedAsStartedAtMostOnceAcrossRestarts) {
    // Mission index 3 is level 4, and that number is stored as the guard. The repeated calls with
    // index 3 find it and write nothing; index 4 gives level 5 and gets through.
    Analytics::SendLevelStart(State(3));
    std::vector<Json> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "level_start");
    EXPECT_EQ(KeysOf(events[0]["parameters"]), kLevelKeys);
    // With five missions, index 3 gives level_number 3 + 1 = 4, the name at index 3, and a
    // level_loop of 4 because the list has not wrapped yet.
    EXPECT_EQ(events[0]["parameters"], Json::parse(R"({"level_number": 4, "level_name": "Mission 3",
                                                       "level_count": 5, "level_loop": 4})"));

    Analytics::SendLevelStart(State(3));  // the mission restarted after a loss
    PlayerPrefs::Reload();                // the app restarted: the guard was saved at once
    // The fallback of -1 tells a guard that was lost in the reload from one that was stored.
    EXPECT_EQ(PlayerPrefs::GetInt(Analytics::CashStartedLevelPref, -1), 4);
    Analytics::SendLevelStart(State(3));
    EXPECT_EQ(Events().size(), 1u);

    Analytics::SendLevelStart(State(4));
    // The earlier snapshot does not grow, so the file has to be read again.
    events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["parameters"]["level_number"], 5);
}

TEST_F(AnalyticsTest, LevelNumbersLoopOverTheMissionListWhileTheLoopCountKeepsGrowing) {
    struct Case {
        int currentMission;
        int finishNumber;
        const char* name;
        int loop;
    };
    // The finish number is the index modulo the list size, plus 1, and the loop is the index plus
    // 1 without the modulo. For 7 that is 7 % 5 + 1 = 3, "Mission 2" and loop 8. For the largest
    // int, 2147483647 % 5 = 2 gives level 3, while adding 1 for the loop must stay at the limit
    // instead of overflowing.
    const std::vector<Case> cases{
        {0, 1, "Mission 0", 1},
        {4, 5, "Mission 4", 5},
        {5, 1, "Mission 0", 6},
        {7, 3, "Mission 2", 8},
        // The counter stops at the largest int (after 2^31 wins, or in an edited save).
        {std::numeric_limits<int>::max(), 3, "Mission 2", std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        // Starting from no file keeps events[0] and events[1] those of the current row. The start
        // guard stays in the preferences, but the rows' loop counts all differ, so it never holds
        // a start back here.
        std::filesystem::remove(dir.Root / "analytics.jsonl");
        Analytics::SendLevelFinish(State(c.currentMission));
        Analytics::SendLevelStart(State(c.currentMission));
        const std::vector<Json> events = Events();
        ASSERT_EQ(events.size(), 2u) << c.currentMission;
        EXPECT_EQ(events[0]["name"], "level_finish");
        EXPECT_EQ(KeysOf(events[0]["parameters"]), kLevelKeys);
        EXPECT_EQ(events[0]["parameters"]["level_number"], c.finishNumber) << c.currentMission;
        EXPECT_EQ(events[0]["parameters"]["level_name"], c.name) << c.currentMission;
        EXPECT_EQ(events[0]["parameters"]["level_count"], 5);
        EXPECT_EQ(events[0]["parameters"]["level_loop"], c.loop) << c.currentMission;
        // The two events number levels differently: for index 5 the finish reports level 1 and the
        // start reports level 6, though both name "Mission 0".
        EXPECT_EQ(events[1]["parameters"]["level_number"], c.loop) << "start counts on";
        EXPECT_EQ(events[1]["parameters"]["level_name"], c.name);
    }
}

TEST_F(AnalyticsTest, EventsAreDumpedToTheDebugLogOnlyWhileLogEventsIsOnAndAreSentEitherWay) {
    Analytics::SendVideoWatched(true, "revive_dialog", true);
    const std::vector<std::string> lines = log.Lines(LogLevel::Info);
    // One event makes two log entries: the dump, then the service's acceptance. The dump holds its
    // line breaks inside a single entry.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "[HuntingScene]-[Analytics] : send event video_ads_available\n"
              "  ad_type : rewarded\n  placement : revive_dialog\n  result : watched\n  connection : true\n");
    EXPECT_EQ(lines[1], "[HuntingScene]-[Analytics] : analytics service took video_ads_available");

    log.Clear();
    Analytics::LogEvents = false;
    Analytics::SendVideoWatched(true, "revive_dialog", false);
    Analytics::SendLevelStart(State(0));
    EXPECT_TRUE(log.Entries().empty());
    // The one logged event plus the two silent ones; the level start is sent because no guard has
    // been stored yet.
    EXPECT_EQ(Events().size(), 3u);
}

TEST_F(AnalyticsTest, ToStringMapKeepsTheKeysInOrderWithEachValuesText) {
    // "b" is set before "a", so sorting by key would fail. The values cover a bool written as a
    // word, an int, a string without added quotes and a fraction without padding zeros.
    const auto texts = Analytics::ToStringMap(
        Analytics::Parameters{}.Set("b", true).Set("a", 12).Set("c", "text").Set("d", 1.5));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"b", "true"}, {"a", "12"}, {"c", "text"}, {"d", "1.5"}};
    EXPECT_EQ(texts, expected);
}

TEST_F(AnalyticsTest, WithoutTheMissionListALevelEventIsNeitherSentNorMarkedAsSent) {
    config->MissionsList.clear();
    Analytics::SendLevelStart(State(2));
    Analytics::SendLevelFinish(State(2));
    // Moves from a registered config with an empty list to no config at all, which fails earlier,
    // at the registry lookup.
    ToolBox::Clear();
    Analytics::SendLevelStart(State(2));
    EXPECT_TRUE(Events().empty());
    // A guard stored without an event would hold the mission's start back for good once the list
    // is available again.
    EXPECT_FALSE(PlayerPrefs::HasKey(Analytics::CashStartedLevelPref));
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 4u) << "two empty-list lines, a registry miss and its line";
}

TEST_F(AnalyticsTest, AnAnalyticsFileThatCannotBeWrittenIsReportedOnceAndPlayGoesOn) {
    // A directory under the log's name makes opening the file for writing fail.
    std::filesystem::create_directory(dir.Root / "analytics.jsonl");
    // Four failing writes must give one warning between them, so a lasting fault does not flood
    // the log.
    for (int i = 0; i < 4; ++i) Analytics::SendVideoAvailable(false, "raid_finish", true);
    EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    EXPECT_EQ(AppEvents().size(), 4u) << "the social SDK's log still gets every event";
}

}  // namespace
