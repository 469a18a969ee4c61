// The balance lab at work: a sweep's child processes (a game that crashes, hangs or
// logs errors is named with its seed and the command that plays it again, the
// others still count), a small sweep of the real game whose report agrees with the
// games' own reports and whose page is well-formed and shows every mission, and the
// same sweep spread by GNU parallel and collected.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/balance/Summary.h"
#include "app/balance/Sweep.h"
#include "tests/app/RunGame.h"

namespace {

namespace fs = std::filesystem;
using namespace Ombrask::Balance;

// Reads the bytes as they are. A file that cannot be opened gives an empty string and no error, so
// a report that was never written shows up in the check that follows the read.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns one folder from construction to destruction, so each test writes apart from the others and
// cleans up after itself, even when a failed ASSERT returns early.
struct Scratch {
    fs::path Path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "ombrask-balance-run-XXXXXX").string();
        // mkdtemp writes the real name over the six X's, so it needs the string's own writable
        // buffer. Path is set once the folder exists; on failure it stays empty.
        if (::mkdtemp(pattern.data())) Path = pattern;
    }
    ~Scratch() {
        // The overload with an error code reports a file it cannot remove instead of throwing; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(Path, ignored);
    }
};

// The last 3000 characters: a text of 3500 starts at 500, a shorter one is kept whole. The length
// is compared first, since the unsigned subtraction would wrap round on a short text and substr
// would throw.
std::string Tail(const std::string& text) { return text.substr(text.size() > 3000 ? text.size() - 3000 : 0); }

// RunSweep is called directly here, with a shell script as the plan's executable, so the six
// statuses follow from how the script's process ends and what it leaves in its folder.
TEST(BalanceSweep, NamesTheGamesThatCrashHangOrLogErrorsAndCountsTheOthers) {
    const Scratch scratch;
    // A stand-in for the game that takes the same command line: seed 2 crashes, seed 3
    // never ends, seed 4 logs an error line, seed 5 exits with a failure; the others
    // leave a report with one mission won.
    const fs::path game = scratch.Path / "fake-game";
    // The script takes the seed from its sixth argument and the report folder from its last, found
    // by the empty loop, so a new argument order in GameArguments breaks it. For seed 3, exec puts
    // sleep in the shell's place, so the process being timed is itself the one that hangs. The
    // stream is a temporary, closed when the statement ends: Linux refuses to run a file that is
    // still open for writing.
    std::ofstream(game) << "#!/bin/sh\n"
                           "seed=$6; for last; do :; done\n"
                           "case $seed in\n"
                           "  2) kill -SEGV $$ ;;\n"
                           "  3) exec sleep 600 ;;\n"
                           "  5) echo 'cannot load the camp' >&2; exit 1 ;;\n"
                           "esac\n"
                           "errors=0; [ $seed = 4 ] && errors=1\n"
                           "mkdir -p \"$last\"\n"
                           "printf '{\"minutes\":1,\"seed\":%s,\"errorLines\":%s,\"samples\":[],\"events\":[],"
                           "\"missions\":{\"list\":[{\"index\":0,\"name\":\"First hunt\",\"type\":\"HUNTING\","
                           "\"startSeconds\":5,\"endSeconds\":25,\"outcome\":\"won\"}]}}' $seed $errors > \"$last/report.json\"\n";
    ::chmod(game.c_str(), 0755);

    SweepPlan plan;
    plan.Executable = game;
    plan.Minutes = 1;
    // These have to be the seeds 1 to 6 that the expected map below holds, since at() throws for a
    // seed it does not know.
    plan.Seeds = SweepPlan::FirstSeeds(6);
    plan.ReportDir = scratch.Path / "sweep";
    // Far below the 600 s that seed 3 sleeps, so that game is ended by the limit; the other five
    // have to finish within the same 2 s.
    plan.TimeLimitSeconds = 2;
    std::string error;
    const std::vector<GameResult> games = RunSweep(plan, 3, nullptr, error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(games.size(), 6u);

    // Seeds 1 and 4 end alike, with exit code 0 and a report; the single error line counted in the
    // report of seed 4 makes the difference. Seed 5 exits before it writes a report.
    const std::map<std::uint64_t, std::string> expected{{1, "ok"},     {2, "crashed"}, {3, "hung"},
                                                        {4, "errors"}, {5, "failed"},  {6, "ok"}};
    for (const GameResult& result : games) {
        SCOPED_TRACE(result.Seed);
        EXPECT_EQ(result.Status, expected.at(result.Seed)) << result.Detail;
        EXPECT_EQ(result.Command, ShellLine(plan.GameArguments(result.Seed)));
    }
    // Index 1 is seed 2, so the results have to come in the order of the plan's seeds, although
    // three games run at once and end in another order. Signal 11 is the SIGSEGV the script sends
    // itself.
    EXPECT_NE(games[1].Detail.find("signal 11"), std::string::npos) << games[1].Detail;
    // Seed 5 wrote its message to standard error, so the log has to take that stream as well.
    EXPECT_NE(ReadFile(plan.GameDir(5) / "log.txt").find("cannot load the camp"), std::string::npos)
        << "each game's output goes to its log";
    EXPECT_TRUE(fs::is_regular_file(plan.ReportDir / "plan.json"));
}

TEST(BalanceSweep, OfTheRealGameAgreesWithTheGamesOwnReportsAndDrawsAWellFormedPage) {
    const Scratch scratch;
    const fs::path report = scratch.Path / "report";
    const OmbraskTests::GameRun run =
        OmbraskTests::RunGame("balance --seeds 3 --minutes 3 --jobs 3 --report " + report.string());
    ASSERT_EQ(run.Exit, 0) << Tail(run.Output);
    EXPECT_NE(run.Output.find("3/3 done"), std::string::npos) << "a progress bar: " << Tail(run.Output);

    // With the last argument false, text that is not JSON gives a discarded value instead of an
    // exception, and is_object() then fails the test. A missing file ends the same way, since it
    // is read as an empty text.
    const nlohmann::json summary = nlohmann::json::parse(ReadFile(report / "report.json"), nullptr, false);
    ASSERT_TRUE(summary.is_object());
    EXPECT_EQ(summary["gamesCounted"], 3);
    EXPECT_TRUE(summary["failedGames"].empty()) << summary["failedGames"].dump();

    // Each mission's figures, worked out again from the three games' own reports: the
    // games that reached it, those that won it, its attempts, and the slowest and the
    // median time from the win before it to its own.
    struct Gathered {
        int Reached = 0, Won = 0, Attempts = 0;
        std::vector<double> Seconds;
    };
    std::map<int, Gathered> byIndex;
    for (int seed = 1; seed <= 3; ++seed) {
        const nlohmann::json game =
            nlohmann::json::parse(ReadFile(report / "games" / ("seed-" + std::to_string(seed)) / "report.json"), nullptr, false);
        ASSERT_TRUE(game.is_object()) << seed;
        // The first mission's time runs from the start of the game, not from its own startSeconds,
        // hence 0.
        double lastWin = 0;
        std::map<int, bool> reached;
        for (const nlohmann::json& attempt : game["missions"]["list"]) {
            Gathered& m = byIndex[attempt["index"].get<int>()];
            // The map belongs to one game, so a mission counts as reached once per game however
            // often it is tried: lost twice and then won adds 1 to Reached, 3 to Attempts and 1 to
            // Won.
            if (!reached[attempt["index"].get<int>()]) ++m.Reached;
            reached[attempt["index"].get<int>()] = true;
            ++m.Attempts;
            if (attempt["outcome"] == "won") {
                ++m.Won;
                // The time has to be taken before lastWin moves on. With wins at 40 s and 100 s
                // the second mission took 60 s, including the attempts lost in between and the
                // pauses. endSeconds is read for won attempts alone, as an unfinished one can hold
                // null there.
                m.Seconds.push_back(attempt["endSeconds"].get<double>() - lastWin);
                lastWin = attempt["endSeconds"].get<double>();
            }
        }
    }
    const nlohmann::json& missions = summary["missions"];
    // Equal sizes matter for the loop below: byIndex[index] would quietly add an empty entry for a
    // mission that none of the games reached.
    ASSERT_EQ(missions.size(), byIndex.size());
    ASSERT_GE(missions.size(), 2u) << "three minutes reach the second mission";
    for (const nlohmann::json& mission : missions) {
        const int index = mission["index"].get<int>();
        SCOPED_TRACE(index);
        Gathered& m = byIndex[index];
        EXPECT_EQ(mission["reached"], m.Reached);
        EXPECT_EQ(mission["won"], m.Won);
        EXPECT_EQ(mission["attempts"], m.Attempts);
        // A mission that was reached but not won has no times, and back() on an empty vector is
        // undefined.
        if (m.Seconds.empty()) continue;
        std::sort(m.Seconds.begin(), m.Seconds.end());
        EXPECT_NEAR(mission["secondsToWin"]["max"].get<double>(), m.Seconds.back(), 1e-6);
        // With three wins the median is the middle one of the sorted times. With two it would lie
        // between them, so the check is left out then.
        if (m.Seconds.size() == 3) {
            EXPECT_NEAR(mission["secondsToWin"]["p50"].get<double>(), m.Seconds[1], 1e-6);
        }
    }
    // One entry for each full minute with both ends counted, so three minutes give four.
    ASSERT_EQ(summary["overTime"].size(), 4u) << "minutes 0 to 3";

    // One CSV row per game and mission reached.
    std::size_t rows = 0;
    // If all three games reached two missions, this gives 6 rows, and the file has 7 line ends
    // with its heading line. The last row has to end in a newline too.
    for (const auto& [index, m] : byIndex) rows += static_cast<std::size_t>(m.Reached);
    const std::string csv = ReadFile(report / "games.csv");
    EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), rows + 1) << csv;

    // The page: well-formed, no scripts, and every mission named in the box plot.
    const std::string html = ReadFile(report / "report.html");
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // ElementTree reads strict XML, so a tag left open or a bare ampersand raises an exception and
    // Python exits with a code other than 0. HTML that a browser would accept can therefore still
    // fail here.
    const OmbraskTests::GameRun parsed = OmbraskTests::RunCommand(
        "python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' " + (report / "report.html").string());
    EXPECT_EQ(parsed.Exit, 0) << parsed.Output;
    for (const nlohmann::json& mission : missions) {
        // The text must be the whole end of its element, such as "0 First hunt" right before the
        // closing tag, so the name turning up elsewhere on the page is not enough.
        const std::string label = std::to_string(mission["index"].get<int>()) + " " + mission["name"].get<std::string>();
        EXPECT_NE(html.find(">" + label + "</text>"), std::string::npos) << label;
    }
    // The single game's page beside it is well-formed too.
    const OmbraskTests::GameRun gamePage = OmbraskTests::RunCommand(
        "python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' " +
        (report / "games" / "seed-1" / "report.html").string());
    EXPECT_EQ(gamePage.Exit, 0) << gamePage.Output;
}

// Three steps that depend on each other: the command writes one shell line per game, parallel runs
// the lines, and collecting builds the report from the folders the games left.
TEST(BalanceSweep, WrittenAsJobsPlayedByGnuParallelAndCollectedGivesTheSameReport) {
    if (OmbraskTests::RunCommand("parallel --version").Exit != 0) GTEST_SKIP() << "GNU parallel is not installed";
    const Scratch scratch;
    const fs::path report = scratch.Path / "spread";
    const fs::path jobs = scratch.Path / "jobs.txt";
    const OmbraskTests::GameRun written =
        OmbraskTests::RunGame("balance --jobs-file " + jobs.string() + " --seeds 2 --minutes 1 --report " + report.string());
    ASSERT_EQ(written.Exit, 0) << Tail(written.Output);
    const std::string lines = ReadFile(jobs);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;

    // The job log lies inside the report folder, so that folder has to exist before parallel
    // starts. parallel exits with 0 when all the jobs did, which makes the check below cover both
    // games.
    const OmbraskTests::GameRun played = OmbraskTests::RunCommand("parallel --will-cite --jobs 2 --joblog " +
                                                                  (report / "joblog.txt").string() + " < " + jobs.string());
    ASSERT_EQ(played.Exit, 0) << Tail(played.Output);
    const OmbraskTests::GameRun collected = OmbraskTests::RunGame("balance --collect " + report.string());
    ASSERT_EQ(collected.Exit, 0) << Tail(collected.Output);
    const nlohmann::json summary = nlohmann::json::parse(ReadFile(report / "report.json"), nullptr, false);
    ASSERT_TRUE(summary.is_object());
    EXPECT_EQ(summary["gamesCounted"], 2);
    EXPECT_EQ(summary["seeds"], nlohmann::json({1, 2}));

    // The same two games played by the lab itself: the games are deterministic, so the
    // figures are the same.
    const fs::path direct = scratch.Path / "direct";
    ASSERT_EQ(OmbraskTests::RunGame("balance --seeds 2 --minutes 1 --jobs 2 --report " + direct.string()).Exit, 0);
    const nlohmann::json again = nlohmann::json::parse(ReadFile(direct / "report.json"), nullptr, false);
    ASSERT_TRUE(again.is_object());
    // Compared without a tolerance: a difference in the last digit of one figure would mean that
    // the two ways of playing do not give the same games.
    EXPECT_EQ(summary["missions"], again["missions"]);

    // A game that left nothing behind is named when collected.
    fs::remove(report / "games" / "seed-2" / "report.json");
    fs::remove(report / "joblog.txt");
    const OmbraskTests::GameRun short1 = OmbraskTests::RunGame("balance --collect " + report.string());
    EXPECT_EQ(short1.Exit, 1);
    const nlohmann::json partial = nlohmann::json::parse(ReadFile(report / "report.json"), nullptr, false);
    ASSERT_TRUE(partial.is_object());
    EXPECT_EQ(partial["gamesCounted"], 1);
    ASSERT_EQ(partial["failedGames"].size(), 1u);
    EXPECT_EQ(partial["failedGames"][0]["seed"], 2);
    EXPECT_EQ(partial["failedGames"][0]["status"], "no report");
}

// The same empty folder is offered in two roles. A folder that cannot be used gives exit code 1,
// while two options that exclude each other, collecting and writing a jobs file, give 2.
TEST(BalanceCommand, RefusesAFolderThatIsNeitherAssetsNorAReport) {
    const Scratch scratch;
    const OmbraskTests::GameRun run = OmbraskTests::RunGame("balance --compare " + scratch.Path.string() + " " +
                                                            scratch.Path.string() + " --report " +
                                                            (scratch.Path / "c").string());
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Output.find("neither an assets folder"), std::string::npos) << run.Output;
    const OmbraskTests::GameRun collect = OmbraskTests::RunGame("balance --collect " + scratch.Path.string());
    EXPECT_EQ(collect.Exit, 1);
    EXPECT_NE(collect.Output.find("plan.json"), std::string::npos) << collect.Output;
    const OmbraskTests::GameRun both =
        OmbraskTests::RunGame("balance --collect " + scratch.Path.string() + " --jobs-file " + (scratch.Path / "j").string());
    EXPECT_EQ(both.Exit, 2) << both.Output;
    EXPECT_FALSE(fs::exists(scratch.Path / "j")) << "nothing written";
}

TEST(BalanceCommand, ComparesTwoEarlierReportsOnAWellFormedPage) {
    const Scratch scratch;
    // Two sweeps of the same 20 seeds: the first mission's median time 40 s on A; on B
    // 80 s for the first and unchanged for the second.
    const auto sweep = [&](const char* name, double first) {
        std::vector<GameResult> games;
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            GameResult game;
            game.Seed = seed;
            // Runs through 0 to 4, four times each over the 20 seeds, so its median is 2. The
            // first mission's median is then 42 s with first at 40 and 82 s with first at 80.
            const double spread = static_cast<double>(seed % 5);
            const double won = first + spread;
            // The second mission's end is set from the first one's win, so it takes 30 s plus the
            // spread on both sides, a median of 32 s, however late the first was won.
            game.Report = {{"minutes", 5},
                           {"errorLines", 0},
                           {"samples", nlohmann::json::array()},
                           {"missions",
                            {{"list",
                              {{{"index", 0}, {"name", "First hunt"}, {"type", "HUNTING"}, {"startSeconds", 10},
                                {"endSeconds", won}, {"outcome", "won"}},
                               {{"index", 1}, {"name", "Wheat fields"}, {"type", "GATHERING"}, {"startSeconds", won + 5},
                                {"endSeconds", won + 30 + spread}, {"outcome", "won"}}}}}}};
            games.push_back(std::move(game));
        }
        const fs::path folder = scratch.Path / name;
        fs::create_directories(folder);
        std::ofstream(folder / "report.json") << Summarise(games, {.Minutes = 5, .CampaignLength = 2}).dump();
        return folder;
    };
    const fs::path a = sweep("a", 40), b = sweep("b", 80);
    const fs::path out = scratch.Path / "compare";
    const OmbraskTests::GameRun run =
        OmbraskTests::RunGame("balance --compare " + a.string() + " " + b.string() + " --report " + out.string());
    ASSERT_EQ(run.Exit, 0) << run.Output;
    const nlohmann::json comparison = nlohmann::json::parse(ReadFile(out / "compare.json"), nullptr, false);
    ASSERT_TRUE(comparison.is_object());
    ASSERT_EQ(comparison["missions"].size(), 2u);
    EXPECT_TRUE(comparison["sameSeeds"].get<bool>());
    EXPECT_TRUE(comparison["missions"][0]["marked"].get<bool>()) << comparison.dump();
    // B minus A, 82 - 42, so a positive figure means that B is slower.
    EXPECT_NEAR(comparison["missions"][0]["medianDifference"].get<double>(), 40, 1e-9);
    EXPECT_FALSE(comparison["missions"][1]["marked"].get<bool>()) << comparison.dump();
    const OmbraskTests::GameRun parsed = OmbraskTests::RunCommand(
        "python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' " + (out / "compare.html").string());
    EXPECT_EQ(parsed.Exit, 0) << parsed.Output;
    const std::string html = ReadFile(out / "compare.html");
    EXPECT_NE(html.find("First hunt"), std::string::npos);
    EXPECT_NE(html.find("Wheat fields"), std::string::npos);
}

TEST(BalanceCommand, ComparesTwoAssetsFoldersByPlayingTheSameSeedsOnBoth) {
    const Scratch scratch;
    // The game's own assets against a copy whose first hunt asks for one more food.
    const fs::path copy = scratch.Path / "assets";
    fs::copy(OMBRASK_DEFAULT_ASSETS_DIR, copy, fs::copy_options::recursive);
    // The last argument lets the parser skip comments, which strict JSON does not allow. They are
    // lost from the copy when it is written back; the game's own assets stay untouched.
    nlohmann::json config = nlohmann::json::parse(ReadFile(copy / "configs" / "ConfigMain.json"), nullptr, false, true);
    ASSERT_TRUE(config.is_object());
    config["MissionsList"][0]["MissionTask"]["Value"] = config["MissionsList"][0]["MissionTask"]["Value"].get<int>() + 1;
    std::ofstream(copy / "configs" / "ConfigMain.json") << config.dump(1);

    const fs::path out = scratch.Path / "compare";
    // Two seeds on two sides make four games, as many as there are jobs.
    const OmbraskTests::GameRun run = OmbraskTests::RunGame(std::string("balance --compare ") + OMBRASK_DEFAULT_ASSETS_DIR + " " +
                                                            copy.string() + " --seeds 2 --minutes 1.5 --jobs 4 --report " +
                                                            out.string());
    ASSERT_EQ(run.Exit, 0) << Tail(run.Output);
    for (const char* side : {"a", "b"}) {
        const nlohmann::json summary = nlohmann::json::parse(ReadFile(out / side / "report.json"), nullptr, false);
        ASSERT_TRUE(summary.is_object()) << side;
        EXPECT_EQ(summary["seeds"], nlohmann::json({1, 2})) << side;
        EXPECT_EQ(summary["gamesCounted"], 2) << side;
    }
    const nlohmann::json comparison = nlohmann::json::parse(ReadFile(out / "compare.json"), nullptr, false);
    ASSERT_TRUE(comparison.is_object());
    EXPECT_TRUE(comparison["sameSeeds"].get<bool>());
    ASSERT_FALSE(comparison["missions"].empty());
    EXPECT_EQ(comparison["missions"][0]["name"], "First hunt");
    // Two games give at most two wins a side, too few for the comparison to judge, even though the
    // mission really is harder on one of them.
    EXPECT_FALSE(comparison["missions"][0]["comparable"].get<bool>()) << "two games say nothing either way";
}

}  // namespace
