// The balance lab's arithmetic: percentiles, the stretches of the missions in one
// game (what counts towards which mission), the walls, the comparison's rule, the
// command lines it hands to a shell, and what it makes of a game's folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/balance/BalanceCommand.h"
#include "app/balance/ComparePage.h"
#include "app/balance/GameProcess.h"
#include "app/balance/Percentiles.h"
#include "app/balance/Summary.h"
#include "app/balance/Sweep.h"

namespace {

using namespace Ombrask::Balance;
namespace fs = std::filesystem;

// The values are sorted first, then the place is the fraction times one less than their number.
// For 1, 2, 3, 4 at 0.5 that is place 1.5, halfway between 2 and 3, so 2.5; for the eleven values
// at 0.9 it is exactly place 9, the 100. No values at all give 0, and a single value is the answer
// to any fraction.
TEST(BalancePercentiles, InterpolateBetweenTheSortedValues) {
    struct Case {
        std::vector<double> Values;
        double Fraction;
        double Expected;
    };
    const Case cases[] = {
        {{}, 0.5, 0},
        {{7}, 0.9, 7},
        {{3, 1, 2}, 0.5, 2},
        {{3, 1, 2}, 0.0, 1},
        {{3, 1, 2}, 1.0, 3},
        {{1, 2, 3, 4}, 0.5, 2.5},
        {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}, 0.9, 100},
        {{1, 2}, 0.25, 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Values) + " at " + std::to_string(c.Fraction));
        EXPECT_DOUBLE_EQ(Percentile(c.Values, c.Fraction), c.Expected);
    }
    // Sorted these are 1 to 5, so P25 is at place 0.25 * 4 = 1, the value 2.
    const Spread spread = Spread::Of({5, 1, 4, 2, 3});
    EXPECT_EQ(spread.Count, 5);
    EXPECT_DOUBLE_EQ(spread.P50, 3);
    EXPECT_DOUBLE_EQ(spread.P25, 2);
    EXPECT_DOUBLE_EQ(spread.Max, 5);
    // A spread has to survive being written to a report and read back with its figures and its
    // count.
    const Spread back = Spread::FromJson(spread.ToJson());
    EXPECT_DOUBLE_EQ(back.P90, spread.P90);
    EXPECT_EQ(back.Count, 5);
}

// A bot's report of a game of `minutes`, from its attempts and events.
nlohmann::json Game(double minutes, const nlohmann::json& attempts, const nlohmann::json& events = nlohmann::json::array()) {
    nlohmann::json list = nlohmann::json::array();
    // Each attempt is a short array: index, start, end and outcome. A null end is passed on as
    // null, which is how an attempt still running when the game stopped is written.
    for (const nlohmann::json& a : attempts)
        list.push_back({{"index", a[0]}, {"name", "Mission " + std::to_string(a[0].get<int>())}, {"type", "HUNTING"},
                        {"startSeconds", a[1]}, {"endSeconds", a[2]}, {"outcome", a[3]}});
    return {{"minutes", minutes}, {"seed", 1}, {"missions", {{"list", list}}}, {"samples", nlohmann::json::array()},
            {"events", events}, {"errorLines", 0}};
}

TEST(BalanceStretches, RunFromTheWinBeforeToTheirOwnWinAndCountWhatHappenedInThem) {
    // Mission 0 won at 40 s; mission 1 lost once, then won at 200 s; mission 2 still on at the end (300 s).
    const nlohmann::json game = Game(5,
                                     {{0, 20, 40, "won"}, {1, 60, 90, "lost"}, {1, 120, 200, "won"}, {2, 250, nullptr, "unfinished"}},
                                     {{{"seconds", 0}, {"kind", "purchase"}},
                                      {{"seconds", 40}, {"kind", "adShown"}},        // at mission 0's win: still its own
                                      {{"seconds", 41}, {"kind", "adShown"}},        // after it: mission 1's
                                      {{"seconds", 45}, {"kind", "adWatched"}},
                                      {{"seconds", 80}, {"kind", "death"}},
                                      {{"seconds", 85}, {"kind", "death"}},
                                      {{"seconds", 150}, {"kind", "purchase"}},
                                      {{"seconds", 260}, {"kind", "death"}},
                                      {{"seconds", 270}, {"kind", "built"}, {"detail", "House1 1"}}});
    // The stretches follow on from each other: one begins at the second the one before was won,
    // and the last ends with the game, here 5 * 60 = 300 s.
    const std::vector<MissionStretch> stretches = Stretches(game);
    ASSERT_EQ(stretches.size(), 3u);

    // Play is the time inside attempts, so it is shorter than End minus Start whenever the bot
    // waited between missions.
    struct Expected {
        int Index;
        bool Won;
        double Start, End, Play;
        int Attempts, Losses, Deaths, Purchases, AdsShown, Videos;
    };
    // For mission 1 the stretch is 40 to 200 s, while the play is 30 s of the lost attempt and 80
    // s of the won one, 110 in all. Its deaths are those at 80 and 85 s. Mission 2 has no end, so
    // its play runs from 250 to 300 s. The house built at 270 s adds to none of these counts.
    const Expected expected[] = {
        {0, true, 0, 40, 20, 1, 0, 0, 1, 1, 0},
        {1, true, 40, 200, 110, 2, 1, 2, 1, 1, 1},
        {2, false, 200, 300, 50, 1, 0, 1, 0, 0, 0},
    };
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        SCOPED_TRACE(i);
        const MissionStretch& s = stretches[i];
        const Expected& e = expected[i];
        EXPECT_EQ(s.Index, e.Index);
        EXPECT_EQ(s.Won, e.Won);
        EXPECT_DOUBLE_EQ(s.StartSeconds, e.Start);
        EXPECT_DOUBLE_EQ(s.EndSeconds, e.End);
        EXPECT_NEAR(s.PlaySeconds, e.Play, 1e-9);
        EXPECT_EQ(s.Attempts, e.Attempts);
        EXPECT_EQ(s.Losses, e.Losses);
        EXPECT_EQ(s.Deaths, e.Deaths);
        EXPECT_EQ(s.Purchases, e.Purchases);
        EXPECT_EQ(s.AdsShown, e.AdsShown);
        EXPECT_EQ(s.VideosWatched, e.Videos);
    }
}

// Sets no status, so the game keeps the default of GameResult, which Summarise counts as a good
// game.
GameResult Played(std::uint64_t seed, nlohmann::json report) {
    GameResult game;
    game.Seed = seed;
    game.Report = std::move(report);
    return game;
}

TEST(BalanceSummary, NamesTheWallsAndLeavesTheFailedGamesOutOfTheFigures) {
    std::vector<GameResult> games;
    // Ten games: mission 0 won in 30 s, mission 1 in 60 s, mission 2 in 200 s (more than
    // twice 60); mission 3 is won by eight games in 20 s, and two games sit on it for
    // the rest of the game (far more than twice 20 s): a tenth or more stuck.
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        const bool stuck = seed <= 2;
        // Both arms name the JSON type because a bare braced list cannot be an operand of the
        // conditional operator. The two stuck games reach mission 3 with the win at 290 s and stay
        // until 600 s, which is 310 s against a median of 20 s.
        games.push_back(Played(seed, Game(10, {{0, 10, 30, "won"},
                                               {1, 50, 90, "won"},
                                               {2, 100, 290, "won"},
                                               stuck ? nlohmann::json{3, 300, nullptr, "unfinished"}
                                                     : nlohmann::json{3, 295, 310, "won"}})));
    }
    // Has no report at all: it has to raise the number of games played to 11 and leave the number
    // counted, and with it the medians, alone.
    GameResult crashed;
    crashed.Seed = 11;
    crashed.Status = "crashed";
    crashed.Detail = "signal 11 (Segmentation fault)";
    crashed.Command = "ombrask --headless --bot --seed 11";
    games.push_back(crashed);

    const nlohmann::json summary = Summarise(games, {.Minutes = 10, .CampaignLength = 4});
    EXPECT_EQ(summary["gamesPlayed"], 11);
    EXPECT_EQ(summary["gamesCounted"], 10);
    ASSERT_EQ(summary["failedGames"].size(), 1u);
    EXPECT_EQ(summary["failedGames"][0]["seed"], 11);
    EXPECT_EQ(summary["failedGames"][0]["status"], "crashed");
    EXPECT_EQ(summary["failedGames"][0]["command"], crashed.Command);

    const nlohmann::json& missions = summary["missions"];
    ASSERT_EQ(missions.size(), 4u);
    EXPECT_EQ(missions[0]["reached"], 10);
    // From the win at 30 s to the win at 90 s; the attempt itself began at 50 s, but the wait
    // before it counts as well.
    EXPECT_DOUBLE_EQ(missions[1]["secondsToWin"]["p50"].get<double>(), 60);
    EXPECT_DOUBLE_EQ(missions[2]["secondsToWin"]["p50"].get<double>(), 200);
    EXPECT_EQ(missions[3]["won"], 8);
    EXPECT_EQ(missions[3]["stuck"], 2);

    std::vector<int> walls;
    for (const nlohmann::json& wall : summary["walls"]) walls.push_back(wall["index"].get<int>());
    // Mission 2 is a wall for its time, mission 3 for its stuck games, although those who won it
    // were the quickest of all. The order of the list is checked too.
    EXPECT_EQ(walls, (std::vector<int>{2, 3})) << summary["walls"].dump();

    // Eight games won the campaign's fourth and last mission by 310 s, two never did.
    const nlohmann::json& overTime = summary["overTime"];
    // Minutes 0 to 10 make eleven entries, and the index is the minute.
    ASSERT_EQ(overTime.size(), 11u);
    EXPECT_DOUBLE_EQ(overTime[0]["stillGoing"].get<double>(), 1.0);
    // Minute 6 is 360 s, after the wins at 310 s, so the two stuck games out of ten are still
    // going.
    EXPECT_DOUBLE_EQ(overTime[6]["stillGoing"].get<double>(), 0.2);
}

TEST(BalanceSummary, AGameWhoseTimeRanOutJustAfterReachingAMissionIsNotStuckOnIt) {
    std::vector<GameResult> games;
    for (std::uint64_t seed = 1; seed <= 10; ++seed)
        games.push_back(Played(seed, Game(5, {{0, 10, 60, "won"}, seed == 1 ? nlohmann::json{1, 290, nullptr, "unfinished"}
                                                                          : nlohmann::json{1, 70, 100, "won"}})));
    const nlohmann::json summary = Summarise(games, {.Minutes = 5, .CampaignLength = 2});
    // Seed 1 reached mission 1 at 60 s and had 240 s: far more than twice the 40 s median.
    EXPECT_EQ(summary["missions"][1]["stuck"], 1);
    // The game now lasts 1.1 minutes, or 66 s, and reached mission 1 at 60 s. The options below
    // still say 5 minutes, so the time left has to come from the game's own report: 300 s would
    // make it stuck again.
    games[0] = Played(1, Game(1.1, {{0, 10, 60, "won"}, {1, 62, nullptr, "unfinished"}}));
    // Now it had 6 s of the 40 s the others took: not stuck.
    EXPECT_EQ(Summarise(games, {.Minutes = 5, .CampaignLength = 2})["missions"][1]["stuck"], 0);
}

TEST(BalanceCompare, MarksADifferenceOnlyWhenItIsLargerThanTheSeedsSpreadExplains) {
    // One side of a comparison with a single mission, its quartiles laid evenly around the median:
    // a median of 100 and an IQR of 40 give 80, 100 and 120.
    const auto side = [](double median, double iqr, int won) {
        return nlohmann::json{{"seeds", {1, 2, 3}},
                              {"missions",
                               {{{"index", 0},
                                 {"name", "First hunt"},
                                 {"secondsToWin",
                                  {{"count", won}, {"p25", median - iqr / 2}, {"p50", median}, {"p75", median + iqr / 2},
                                   {"p90", median + iqr}}}}}}};
    };
    struct Case {
        const char* Name;
        nlohmann::json A, B;
        bool Marked;
    };
    // 64 games with an IQR of 40 s: each median's standard error is 0.93 * 40 / 8 = 4.6 s,
    // the difference's 6.6 s, so a difference above 13.1 s is marked.
    const Case cases[] = {
        {"within the spread", side(100, 40, 64), side(110, 40, 64), false},
        {"beyond the spread", side(100, 40, 64), side(115, 40, 64), true},
        {"faster is marked too", side(100, 40, 64), side(85, 40, 64), true},
        {"too few wins to say", side(100, 0, 2), side(300, 0, 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const nlohmann::json comparison = Compare(c.A, c.B, "a", "b");
        ASSERT_EQ(comparison["missions"].size(), 1u);
        EXPECT_EQ(comparison["missions"][0]["marked"], c.Marked) << comparison.dump();
        // B minus A, given whether the mission is marked or not; the faster B in the third case
        // gives -15.
        EXPECT_DOUBLE_EQ(comparison["missions"][0]["medianDifference"].get<double>(),
                         c.B["missions"][0]["secondsToWin"]["p50"].get<double>() -
                             c.A["missions"][0]["secondsToWin"]["p50"].get<double>());
    }
    // The error shrinks with the root of the number of wins: 0.93 * 40 / 8 is about 4.65, so four
    // times the games would halve it.
    EXPECT_NEAR(MedianStandardError(40, 64), 4.645, 0.01);
}

TEST(BalanceCommandLines, ReadBackByAShellAsTheSameArguments) {
    struct Case {
        std::vector<std::string> Arguments;
        std::string Line;
    };
    // A quote inside an argument ends the quoted part, is written escaped, and opens a new one. An
    // empty argument needs its pair of quotes, or the shell would drop it. The dollar sign and the
    // semicolon lose their meaning inside single quotes.
    const Case cases[] = {
        {{"/usr/bin/ombrask", "--seed", "3"}, "/usr/bin/ombrask --seed 3"},
        {{"/tmp/my games/ombrask"}, "'/tmp/my games/ombrask'"},
        {{"echo", "it's"}, "echo 'it'\\''s'"},
        {{"echo", ""}, "echo ''"},
        {{"echo", "$HOME;rm -rf x"}, "echo '$HOME;rm -rf x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(ShellLine(c.Arguments), c.Line);
        // What a shell makes of the line: each argument on a line of its own.
        const std::vector<std::string> printed(c.Arguments.begin() + 1, c.Arguments.end());
        // With no arguments printf still prints its format once, an empty line, which would not
        // match the empty text expected.
        if (printed.empty()) continue;
        // printf uses its format again for each further argument, so one that the shell split in
        // two would show up as an extra line.
        std::string command = "printf '%s\\n' " + ShellLine(printed);
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[256];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
        std::string expected;
        for (const std::string& argument : printed) expected += argument + "\n";
        EXPECT_EQ(out, expected);
    }
}

TEST(BalanceProgress, SaysWhatIsDoneRunningFailedAndLeft) {
    struct Case {
        int Done, Running, Failed, Total;
        double Left;
        std::string Expected;
    };
    // The bar has 30 places and rounds down: 63 of 64 is 29.5 places, drawn as 29, so it looks
    // full when the last game is done and not before. A negative time means that it is not known
    // yet, failures are named from the first one on, and the time is dropped at the end.
    const Case cases[] = {
        {0, 15, 0, 64, -1, "[------------------------------] 0/64 done, 15 running, time left not known yet"},
        {32, 15, 1, 64, 100, "[###############---------------] 32/64 done, 15 running, 1 failed, about 1 min 40 s left"},
        {63, 1, 0, 64, 12.4, "[#############################-] 63/64 done, 1 running, about 12 s left"},
        {64, 0, 0, 64, 0, "[##############################] 64/64 done, 0 running"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressBar(c.Done, c.Running, c.Failed, c.Total, c.Left), c.Expected);
}

// The destructor also runs when an ASSERT leaves the test early, so the folder does not outlive a
// failure.
struct Scratch {
    fs::path Path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "ombrask-balance-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) Path = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(Path, ignored);
    }
};

TEST(BalanceGames, AreReadFromTheirFolderAndHowTheirProcessEnded) {
    const Scratch scratch;
    SweepPlan plan;
    // No process is started in this test. How each one ended is handed in below, and this path is
    // needed for the command line that a result carries.
    plan.Executable = "/opt/ombrask/ombrask";
    plan.Minutes = 3;
    plan.ReportDir = scratch.Path;
    plan.Seeds = {1, 2, 3, 4, 5, 6, 7};
    // Makes the folder as well as the report. Seeds 4 and 7 are not written, so they have neither.
    const auto write = [&](std::uint64_t seed, const std::string& text) {
        fs::create_directories(plan.GameDir(seed));
        std::ofstream(plan.GameDir(seed) / "report.json") << text;
    };
    nlohmann::json clean = Game(3, {{0, 10, 30, "won"}});
    write(1, clean.dump());
    nlohmann::json errors = clean;
    errors["errorLines"] = 2;
    write(2, errors.dump());
    write(3, clean.dump().substr(0, 40));  // cut short
    write(5, clean.dump());
    write(6, clean.dump());

    struct Case {
        std::uint64_t Seed;
        // Empty when how the process ended is not known; the folder alone then decides, as for
        // seeds 1 and 4 below.
        std::optional<ProcessEnd> End;
        std::string Status;
        std::string InDetail;
    };
    // How the process ended comes before what it left: seeds 5 and 6 have a complete report and
    // are still crashed and failed. For seed 7 the time limit comes before signal 9, so it is hung
    // and not crashed.
    const Case cases[] = {
        {1, ProcessEnd{.Exited = true}, "ok", ""},
        {1, std::nullopt, "ok", ""},
        {2, ProcessEnd{.Exited = true}, "errors", "logged 2 error lines"},
        {3, ProcessEnd{.Exited = true}, "no report", "not a bot's report"},
        {4, std::nullopt, "no report", "crashed, was stopped or never ran"},
        {5, ProcessEnd{.Exited = false, .Signal = 11}, "crashed", "signal 11"},
        {6, ProcessEnd{.Exited = true, .ExitCode = 3}, "failed", "exit code 3"},
        {7, ProcessEnd{.Exited = false, .Signal = 9, .TimedOut = true}, "hung", "still running after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Seed);
        const GameResult game = ReadGame(plan, c.Seed, c.End);
        EXPECT_EQ(game.Status, c.Status);
        // An empty text is found at place 0, so this check passes for the cases that expect no
        // detail.
        EXPECT_NE(game.Detail.find(c.InDetail), std::string::npos) << game.Detail;
        // The report is kept for games that ended well, even with error lines, and is null for the
        // others.
        EXPECT_EQ(game.Report.is_null(), c.Status != "ok" && c.Status != "errors");
        EXPECT_NE(game.Command.find("--seed " + std::to_string(c.Seed)), std::string::npos) << game.Command;
    }
    // The plan comes back as it was written; a damaged one says which field.
    SweepPlan back;
    back.ReportDir = plan.ReportDir;  // the folder it is read from
    std::string error;
    ASSERT_TRUE(SweepPlan::FromJson(plan.ToJson(), back, error)) << error;
    EXPECT_EQ(back.Seeds, plan.Seeds);
    // Equal arguments for one seed show in one go that the fields that shape the command line came
    // back.
    EXPECT_EQ(back.GameArguments(4), plan.GameArguments(4));
    nlohmann::json damaged = plan.ToJson();
    // A text where a list belongs. Reading it has to return false and name the field, not throw.
    damaged["seeds"] = "all";
    EXPECT_FALSE(SweepPlan::FromJson(damaged, back, error));
    EXPECT_NE(error.find("\"seeds\""), std::string::npos) << error;
}

}  // namespace
