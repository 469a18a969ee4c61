// The bot that plays the campaign: a run of the game from a fresh start gathers the
// neutral cavemen, lights the campfire and wins the first missions, prints its
// progress and leaves a report that a script and a browser can read; on a data
// directory that cannot be written it plays on just the same.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tests/app/RunGame.h"
#include "tests/support/FailingDisk.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ScratchDirectory {
    fs::path Path = fs::temp_directory_path() / ("ombrask-bot-test-" + std::to_string(::getpid()));
    ScratchDirectory() {
        fs::remove_all(Path);
        fs::create_directories(Path / "data");
    }
    ~ScratchDirectory() { fs::remove_all(Path); }
};

TEST(BotRun, SixMinutesFromAFreshStartGatherTheTribeLightTheCampfireAndWinTheFirstThreeMissions) {
    const ScratchDirectory scratch;
    const OmbraskTests::GameRun run = OmbraskTests::RunGame("--headless --bot --minutes 6 --seed 1 --data-dir " +
                                                            (scratch.Path / "data").string() + " --report " +
                                                            (scratch.Path / "report").string());
    ASSERT_EQ(run.Exit, 0) << run.Output.substr(run.Output.size() > 4000 ? run.Output.size() - 4000 : 0);

    // About one progress line per 30 s of play: 12 in six minutes.
    int progress = 0;
    std::istringstream lines(run.Output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("bot: ") && line.find(" min, ") != std::string::npos && line.find(", tribe ") != std::string::npos)
            ++progress;
    EXPECT_GE(progress, 12) << run.Output.substr(run.Output.size() > 4000 ? run.Output.size() - 4000 : 0);

    const std::string jsonText = ReadFile(scratch.Path / "report" / "report.json");
    const nlohmann::json report = nlohmann::json::parse(jsonText, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << jsonText;

    EXPECT_GT(report["neutrals"]["total"].get<int>(), 0);
    EXPECT_EQ(report["neutrals"]["collected"], report["neutrals"]["total"]) << "every neutral caveman joins";
    EXPECT_TRUE(report["campfireLit"].get<bool>());
    const nlohmann::json& missions = report["missions"]["list"];
    ASSERT_FALSE(missions.empty()) << "the first mission was started";
    EXPECT_EQ(missions[0]["index"], 0);
    EXPECT_EQ(missions[0]["type"], "HUNTING");
    EXPECT_GT(missions[0]["startSeconds"].get<double>(), 0.0);
    EXPECT_LT(missions[0]["startSeconds"].get<double>(), 360.0);

    // The first three missions (a hunt, a harvest, a hunt with boars) are won in order.
    ASSERT_GE(missions.size(), 3u) << missions.dump();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(missions[i]["index"], i);
        EXPECT_EQ(missions[i]["outcome"], "won");
        EXPECT_GE(missions[i]["earned"].get<int>(), missions[i]["goal"].get<int>());
    }
    EXPECT_GE(report["missions"]["byType"]["HUNTING"]["won"].get<int>(), 2);
    EXPECT_GE(report["missions"]["byType"]["GATHERING"]["won"].get<int>(), 1);

    // A sample every ten seconds of the stock and the tribe, the tribe growing to all
    // the neutrals and the chief.
    const nlohmann::json& samples = report["samples"];
    ASSERT_GE(samples.size(), 30u);
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_NEAR(samples[i]["seconds"].get<double>() - samples[i - 1]["seconds"].get<double>(), 10.0, 0.05) << i;
    int tribe = 0;
    for (const auto& sample : samples) tribe = std::max(tribe, sample["tribe"].get<int>());
    EXPECT_GE(tribe, report["neutrals"]["total"].get<int>() + 1);

    // The health of the run: no error line, the pools and the memory measured.
    EXPECT_EQ(report["errorLines"], 0) << run.Output.substr(run.Output.size() > 4000 ? run.Output.size() - 4000 : 0);
    EXPECT_GT(report["pools"]["spears"].get<int>(), 0);
    EXPECT_GT(report["pools"]["skins"].get<int>(), 0);
    EXPECT_GT(report["peakMemoryKiB"].get<long long>(), 0);
    EXPECT_NE(run.Output.find("bot: pools at their largest: "), std::string::npos);

    // Everything the game can sound was heard: the crowd's work, the animals' cries,
    // the interface, the celebrations and both music loops. (A member's death is left
    // out: whether one falls in six minutes is the bot's luck, not the game's sound.)
    for (const char* clip : {"chop", "throw", "grunt", "cry", "howl", "pickup", "tap", "dialog", "levelup", "win", "buy",
                             "music_camp", "music_mission"})
        EXPECT_GE(report["sounds"].value(clip, 0), 1) << clip << " in " << report["sounds"].dump();
    EXPECT_NE(run.Output.find("bot: sounds started: "), std::string::npos);

    const std::string html = ReadFile(scratch.Path / "report" / "report.html");
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_NE(html.find("<polyline"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos) << "the page needs no scripts";
    // The stock chart marks where each mission started and every member bought.
    for (const nlohmann::json& mission : missions) {
        const std::string start = "mission " + std::to_string(mission["index"].get<int>()) + " (" +
                                  mission["name"].get<std::string>() + ") starts";
        EXPECT_NE(html.find(start), std::string::npos) << start;
    }
    std::size_t bought = 0;
    for (std::size_t at = html.find("<title>a member bought</title>"); at != std::string::npos;
         at = html.find("<title>a member bought</title>", at + 1))
        ++bought;
    EXPECT_EQ(bought, static_cast<std::size_t>(report["purchases"].get<int>()));
}

TEST(BotRun, GoesOnFromAGivenDataDirectoryAndHarvestsAGatheringMissionToItsGoal) {
    if (ReadFile(fs::path(OMBRASK_DEFAULT_ASSETS_DIR) / "0_Project/Scenes/GatheringScene.json").find("GatheringController") ==
        std::string::npos)
        GTEST_SKIP() << "the wheat fields are not in the game yet";
    const ScratchDirectory scratch;
    // The designer's start with the tribe gathered, the campfire lit and the second
    // mission, a harvest, up next.
    nlohmann::json config = nlohmann::json::parse(ReadFile(fs::path(OMBRASK_DEFAULT_ASSETS_DIR) / "configs/ConfigMain.json"));
    nlohmann::json save = config["InitGameState"];
    const std::size_t neutrals = save["NeutralUnitsState"].size();
    save["NeutralUnitsState"] = std::vector<bool>(neutrals, true);
    save["Crowd"] = std::vector<int>(neutrals + 1, 1);
    save["Crowd"][0] = 0;
    for (auto& building : save["BuildingStates"])
        if (building["BuildingId"] == "Campfire") building["BuildingLevel"] = 1;
    save["CurrentMission"] = 1;
    ASSERT_EQ(config["MissionsList"][1]["MissionType"], "GATHERING");
    std::ofstream(scratch.Path / "save.json") << save.dump();
    const std::string data = " --data-dir " + (scratch.Path / "data").string();
    ASSERT_EQ(OmbraskTests::RunGame(data + " save import " + (scratch.Path / "save.json").string()).Exit, 0);

    const OmbraskTests::GameRun run =
        OmbraskTests::RunGame("--headless --bot --minutes 1.5 --seed 2" + data + " --report " + (scratch.Path / "report").string());
    ASSERT_EQ(run.Exit, 0) << run.Output.substr(run.Output.size() > 4000 ? run.Output.size() - 4000 : 0);
    const nlohmann::json report = nlohmann::json::parse(ReadFile(scratch.Path / "report" / "report.json"), nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    const nlohmann::json& missions = report["missions"]["list"];
    ASSERT_FALSE(missions.empty());
    EXPECT_EQ(missions[0]["index"], 1) << "the saved campaign goes on where it was";
    EXPECT_EQ(missions[0]["type"], "GATHERING");
    EXPECT_EQ(missions[0]["outcome"], "won");
    EXPECT_EQ(report["missions"]["byType"]["GATHERING"]["won"], 1);
    // Ended with the end control once the goal was harvested, not before.
    EXPECT_LT(missions[0]["endSeconds"].get<double>(), 90.0);
    EXPECT_EQ(missions[0]["goal"], config["MissionsList"][1]["MissionTask"]["Value"]);
    EXPECT_GE(missions[0]["earned"].get<int>(), missions[0]["goal"].get<int>());
}

TEST(BotRun, OnAReadOnlyDataDirectoryTheCampaignGoesOnFromSceneToSceneAndSaysOnceThatItCannotSave) {
    const ScratchDirectory scratch;
    OmbraskTests::FailingDisk disk(scratch.Path / "data", 1 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    ASSERT_TRUE(disk.SetReadOnly(true));
    const OmbraskTests::GameRun run = OmbraskTests::RunGame("--headless --bot --minutes 4 --seed 1 --data-dir " +
                                                            (scratch.Path / "data").string() + " --report " +
                                                            (scratch.Path / "report").string());
    const std::string tail = run.Output.substr(run.Output.size() > 4000 ? run.Output.size() - 4000 : 0);
    ASSERT_EQ(run.Exit, 0) << tail;
    std::size_t told = 0;
    for (std::size_t at = run.Output.find("Progress can't be saved"); at != std::string::npos;
         at = run.Output.find("Progress can't be saved", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << tail;

    const nlohmann::json report = nlohmann::json::parse(ReadFile(scratch.Path / "report" / "report.json"), nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    EXPECT_EQ(report["errorLines"], 0) << tail;
    EXPECT_EQ(report["saveNotices"]["shown"], 1);
    EXPECT_EQ(report["saveNotices"]["closed"], 1) << "closed with a tap";
    // Each mission starts where the last one left the campaign, not from the start.
    const nlohmann::json& missions = report["missions"]["list"];
    ASSERT_GE(missions.size(), 3u) << missions.dump();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(missions[i]["index"], i);
        EXPECT_EQ(missions[i]["outcome"], "won");
    }
    EXPECT_TRUE(fs::is_empty(scratch.Path / "data")) << "nothing was written";
}

// On the campaign as it was before its tuning, seed 46 once sent the chief after a skin
// he could never reach, for the rest of the game, and seed 52 held him against a hut's
// zone on his way to the camp's field. A target not come nearer to is given up now,
// and the way runs straight through the zones for a while: both games play on.
TEST(BotRun, GivesUpATargetItCannotReachAndPlaysOn) {
    const ScratchDirectory scratch;
    const fs::path assets = scratch.Path / "assets";
    fs::copy(OMBRASK_DEFAULT_ASSETS_DIR, assets, fs::copy_options::recursive);
    fs::copy(fs::path(OMBRASK_TEST_ASSETS_DIR) / "campaign-before-tuning", assets,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    struct Case {
        int Seed;
        double Minutes;
        int Won;  // at least, by the end
    };
    // Stuck, they had won 6 and 4 missions by the end of the game.
    const Case cases[] = {{46, 8, 7}, {52, 8, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Seed);
        const fs::path report = scratch.Path / ("report-" + std::to_string(c.Seed));
        const OmbraskTests::GameRun run = OmbraskTests::RunGame(
            fmt::format("--headless --bot --minutes {} --seed {} --start-time 2026-12-23T10:00:00 --assets {} --report {}",
                        c.Minutes, c.Seed, assets.string(), report.string()));
        ASSERT_EQ(run.Exit, 0) << run.Output.substr(run.Output.size() > 4000 ? run.Output.size() - 4000 : 0);
        const nlohmann::json json = nlohmann::json::parse(ReadFile(report / "report.json"), nullptr, false);
        ASSERT_TRUE(json.is_object());
        EXPECT_GE(json["missions"]["won"].get<int>(), c.Won) << json["missions"].dump();
    }
}

// The second policy knows nothing of the rules: it walks where the goal pointer points
// and taps only the highlighted buttons. A new player following the arrows reaches the
// campfire and starts the first mission within a minute, and wins two within three.
TEST(BotRun, FollowingOnlyThePointerAndTheHighlightedButtonsStartsTheFirstMissionInAMinuteAndWinsTwoInThree) {
    const ScratchDirectory scratch;
    const OmbraskTests::GameRun run = OmbraskTests::RunGame(
        "--headless --bot --policy pointer --minutes 3 --seed 1 --start-time 2026-12-23T10:00:00 --data-dir " +
        (scratch.Path / "data").string() + " --report " + (scratch.Path / "report").string());
    const std::string tail = run.Output.substr(run.Output.size() > 4000 ? run.Output.size() - 4000 : 0);
    ASSERT_EQ(run.Exit, 0) << tail;
    EXPECT_NE(run.Output.find("following the pointer"), std::string::npos) << tail;
    const nlohmann::json report = nlohmann::json::parse(ReadFile(scratch.Path / "report" / "report.json"), nullptr, false);
    ASSERT_TRUE(report.is_object()) << tail;
    EXPECT_EQ(report["errorLines"], 0) << tail;
    EXPECT_EQ(report["neutrals"]["collected"], report["neutrals"]["total"]) << "the pointer leads to every neutral first";
    const nlohmann::json& missions = report["missions"]["list"];
    ASSERT_FALSE(missions.empty()) << tail;
    EXPECT_EQ(missions[0]["index"], 0);
    EXPECT_LT(missions[0]["startSeconds"].get<double>(), 60.0) << missions.dump();
    int won = 0;
    for (const nlohmann::json& mission : missions)
        if (mission["outcome"] == "won" && mission["endSeconds"].get<double>() <= 180.0) ++won;
    EXPECT_GE(won, 2) << missions.dump();
    EXPECT_EQ(report["missions"]["lost"], 0) << missions.dump();
}

TEST(BotRun, AnUnknownPolicyIsRefusedByName) {
    const OmbraskTests::GameRun run = OmbraskTests::RunGame("--headless --bot --policy sideways --minutes 0.1");
    EXPECT_NE(run.Exit, 0);
    EXPECT_NE(run.Output.find("--policy"), std::string::npos) << run.Output;
}

}  // namespace
