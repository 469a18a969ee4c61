// The balance lab's command: play, write jobs, collect, compare.
#include "app/balance/BalanceCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "app/balance/BalancePage.h"
#include "app/balance/ComparePage.h"
#include "app/balance/GameProcess.h"
#include "app/balance/Summary.h"
#include "app/balance/Sweep.h"

namespace Ombrask::Balance {

namespace {

namespace fs = std::filesystem;

// The result is judged after close(), which flushes the last buffered bytes, so a disk that fills
// up counts as a failure. A failed open is caught by the same test, because the stream stays in
// its failed state. `error` is touched only on failure, which lets callers chain several writes
// with &&.
bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) error = "cannot write '" + path.string() + "'";
    return static_cast<bool>(out);
}

// Accepts any valid JSON value, not only objects; the shape is for the caller to check. Parsing
// runs without exceptions, so broken text arrives as a discarded value and becomes an ordinary
// error message.
bool ReadJson(const fs::path& path, nlohmann::json& json, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read '" + path.string() + "'";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        error = "'" + path.string() + "' is not JSON";
        return false;
    }
    return true;
}

// The assets and report folders are made absolute, so the plan names the same places whatever
// directory its commands run from. An empty assets path stays empty, because empty has its own
// meaning: the executable's own assets.
SweepPlan PlanOf(const BalanceOptions& options, const fs::path& reportDir, const fs::path& assets) {
    SweepPlan plan;
    plan.Executable = options.Executable;
    plan.Assets = assets.empty() ? fs::path() : fs::absolute(assets);
    plan.Minutes = options.Minutes;
    plan.Seeds = SweepPlan::FirstSeeds(options.Seeds);
    plan.StartTime = options.StartTime;
    plan.ReportDir = fs::absolute(reportDir);
    plan.TimeLimitSeconds = options.TimeLimitSeconds;
    return plan;
}

int Jobs(const BalanceOptions& options) {
    if (options.Jobs > 0) return options.Jobs;
    // hardware_concurrency() may return 0 when the number of cores is unknown; the maximum keeps
    // at least one job.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The summary of the games, written as report.json, games.csv and report.html.
bool WriteReport(const SweepPlan& plan, const std::vector<GameResult>& games, const fs::path& defaultAssets,
                 nlohmann::json& summary, std::string& error) {
    // The campaign's length must come from the assets that were played. An empty path in the plan
    // stands for the executable's own, so `defaultAssets` is used then.
    SummaryInfo info{.Minutes = plan.Minutes, .StartTime = plan.StartTime, .Assets = plan.Assets.string(),
                     .CampaignLength = CampaignLength(plan.Assets.empty() ? defaultAssets : plan.Assets)};
    // Set before the first write, so the caller has the figures even when a file cannot be
    // written. Side depends on this.
    summary = Summarise(games, info);
    return WriteText(plan.ReportDir / "report.json", summary.dump(1) + "\n", error) &&
           WriteText(plan.ReportDir / "games.csv", GamesCsv(games), error) &&
           WriteText(plan.ReportDir / "report.html", BalancePage(summary), error);
}

// `summary` must hold "failedGames": operator[] on a const JSON object does not allow a missing
// key. Each failed game is listed with the command that plays it again, and a single one is enough
// for exit code 1.
int Finish(const SweepPlan& plan, const nlohmann::json& summary) {
    const int failed = static_cast<int>(summary["failedGames"].size());
    std::fprintf(stderr, "balance: %d of %zu games counted; report in '%s'\n", summary.value("gamesCounted", 0),
                 plan.Seeds.size(), (plan.ReportDir / "report.html").string().c_str());
    for (const nlohmann::json& game : summary["failedGames"])
        std::fprintf(stderr, "balance: seed %llu %s: %s\n  play it again: %s\n", game.value("seed", 0ULL),
                     game.value("status", std::string()).c_str(), game.value("detail", std::string()).c_str(),
                     game.value("command", std::string()).c_str());
    return failed > 0 ? 1 : 0;
}

// Plays a sweep into `reportDir` and writes its report; the summary is returned in `summary`.
int Play(const BalanceOptions& options, const fs::path& reportDir, const fs::path& assets, nlohmann::json& summary,
         std::uint64_t seeds = 0) {
    SweepPlan plan = PlanOf(options, reportDir, assets);
    // A nonzero `seeds` replaces the count in the options. When a comparison found an earlier
    // report with 32 seeds, 32 games are played here even though the options say 64.
    if (seeds > 0) plan.Seeds = SweepPlan::FirstSeeds(static_cast<int>(seeds));
    std::fprintf(stderr, "balance: %zu games of %g minutes, %d at a time, into '%s'\n", plan.Seeds.size(), plan.Minutes,
                 Jobs(options), plan.ReportDir.string().c_str());
    std::string error;
    const std::vector<GameResult> games = RunSweep(plan, Jobs(options), stderr, error);
    // An error from the sweep skips the report and leaves `summary` as the caller passed it, which
    // is how Side can tell that there is nothing to compare.
    if (!error.empty() || !WriteReport(plan, games, options.DefaultAssets, summary, error)) {
        std::fprintf(stderr, "ombrask: balance: %s\n", error.c_str());
        return 1;
    }
    return Finish(plan, summary);
}

// parallel --joblog: how each command ended, by its line.
std::map<std::string, ProcessEnd> ReadJobLog(const fs::path& path) {
    std::map<std::string, ProcessEnd> ends;
    // A missing log is not an error: no line is read, the map stays empty, and the end of every
    // game counts as unknown.
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // Seq Host Starttime JobRuntime Send Receive Exitval Signal Command
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        // Cuts off the eight columns before the command. A line with fewer tabs, such as one cut
        // short, ends the loop early and is skipped below.
        for (int i = 0; i < 8; ++i) {
            const std::size_t tab = line.find('\t', from);
            if (tab == std::string::npos) break;
            fields.push_back(line.substr(from, tab - from));
            from = tab + 1;
        }
        if (fields.size() < 8) continue;
        ProcessEnd end;
        // The signal decides whether the process ended by itself. Exit value 2 with signal 0 gives
        // Exited true and ExitCode 2; signal 9 gives Exited false, whatever the exit value.
        const int signal = std::atoi(fields[7].c_str());
        end.Exited = signal == 0;
        end.ExitCode = std::atoi(fields[6].c_str());
        end.Signal = signal;
        // The rest of the line is the whole command and serves as the key. When a command was run
        // more than once, its last line wins.
        ends[line.substr(from)] = end;
    }
    return ends;
}

// Seeds, minutes and assets come from the plan.json that WriteJobs left in the folder, not from
// the options of this run, so the report describes the games as they were planned.
int Collect(const BalanceOptions& options) {
    nlohmann::json planJson;
    std::string error;
    SweepPlan plan;
    if (!ReadJson(options.Collect / "plan.json", planJson, error) || !SweepPlan::FromJson(planJson, plan, error)) {
        std::fprintf(stderr, "ombrask: balance --collect: '%s': %s\n", (options.Collect / "plan.json").string().c_str(),
                     error.c_str());
        return 1;
    }
    // The folder given on the command line takes the place of the one stored in the plan, so the
    // log is read and the report written there.
    plan.ReportDir = fs::absolute(options.Collect);
    const std::map<std::string, ProcessEnd> ends = ReadJobLog(plan.ReportDir / "joblog.txt");
    std::vector<GameResult> games;
    for (const std::uint64_t seed : plan.Seeds) {
        const auto found = ends.find(JobLine(plan, seed));
        // A seed without a line in the log is passed on as nullopt, an unknown end, and not as a
        // clean exit.
        games.push_back(ReadGame(plan, seed, found == ends.end() ? std::nullopt : std::optional<ProcessEnd>(found->second)));
    }
    nlohmann::json summary;
    if (!WriteReport(plan, games, options.DefaultAssets, summary, error)) {
        std::fprintf(stderr, "ombrask: balance --collect: %s\n", error.c_str());
        return 1;
    }
    return Finish(plan, summary);
}

int WriteJobs(const BalanceOptions& options) {
    const SweepPlan plan = PlanOf(options, options.ReportDir, options.Assets);
    std::error_code failed;
    std::string lines;
    for (const std::uint64_t seed : plan.Seeds) {
        // The folders must exist before the jobs run, because the shell opens log.txt for the
        // redirection before it starts the game and does not create folders.
        fs::create_directories(plan.GameDir(seed), failed);
        if (failed) {
            std::fprintf(stderr, "ombrask: balance: cannot create '%s': %s\n", plan.GameDir(seed).string().c_str(),
                         failed.message().c_str());
            return 1;
        }
        lines += JobLine(plan, seed) + "\n";
    }
    std::string error;
    // The plan goes first: if it cannot be written, no jobs file is made whose games could not be
    // collected later.
    if (!WriteText(plan.ReportDir / "plan.json", plan.ToJson().dump(2) + "\n", error) || !WriteText(options.JobsFile, lines, error)) {
        std::fprintf(stderr, "ombrask: balance: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "balance: %zu games written to '%s'; play them, for instance with\n"
                 "  parallel --joblog %s < %s\nthen build the report with\n  %s balance --collect %s\n",
                 plan.Seeds.size(), options.JobsFile.string().c_str(), ShellLine({(plan.ReportDir / "joblog.txt").string()}).c_str(),
                 ShellLine({options.JobsFile.string()}).c_str(), ShellLine({options.Executable.string()}).c_str(),
                 ShellLine({plan.ReportDir.string()}).c_str());
    return 0;
}

// One side of a comparison: an earlier report as it is, or an assets folder played.
int Side(const BalanceOptions& options, const fs::path& given, const fs::path& into, std::uint64_t seeds, nlohmann::json& summary) {
    // report.json is looked for before scenes.json, so a folder that holds both is taken as a
    // finished report and not played again.
    std::error_code ignored;
    if (fs::is_regular_file(given / "report.json", ignored)) {
        std::string error;
        if (!ReadJson(given / "report.json", summary, error) || summary.value("kind", "") != "ombrask balance report") {
            std::fprintf(stderr, "ombrask: balance --compare: '%s' is not a balance report%s%s\n",
                         (given / "report.json").string().c_str(), error.empty() ? "" : ": ", error.c_str());
            return 1;
        }
        return 0;
    }
    if (fs::is_regular_file(given / "scenes.json", ignored)) {
        // Games that failed are named in that side's report; the rest still compare.
        Play(options, into, given, summary, seeds);
        // Play also returns 1 when just one game failed, so the summary is tested instead. It is
        // still null when the sweep gave no report.
        return summary.is_object() && summary.contains("missions") ? 0 : 1;
    }
    std::fprintf(stderr,
                 "ombrask: balance --compare: '%s' is neither an assets folder (with scenes.json) nor a balance report "
                 "(with report.json)\n",
                 given.string().c_str());
    return 1;
}

int CompareSweeps(const BalanceOptions& options) {
    const fs::path a = options.CompareWith[0], b = options.CompareWith[1];
    nlohmann::json summaryA, summaryB;
    // Seeds and minutes follow an earlier report when one side is one.
    BalanceOptions played = options;
    // Stays 0 when neither side is an earlier report; Play then keeps the seed count from the
    // options.
    std::uint64_t seeds = 0;
    // The first side that is a report sets the terms. When both are, these values go unused,
    // because nothing is played.
    for (const fs::path& side : {a, b}) {
        nlohmann::json earlier;
        std::string error;
        if (ReadJson(side / "report.json", earlier, error) && earlier.value("kind", "") == "ombrask balance report") {
            // Only the number of seeds is taken over, and the other side then plays that many from
            // the first seed on.
            seeds = earlier.value("seeds", nlohmann::json::array()).size();
            played.Minutes = earlier.value("minutes", options.Minutes);
            played.StartTime = earlier.value("startTime", options.StartTime);
            break;
        }
    }
    // Each played side gets its own subfolder, so the two reports do not overwrite each other. If
    // A fails, B is not started.
    if (Side(played, a, options.ReportDir / "a", seeds, summaryA) != 0 || Side(played, b, options.ReportDir / "b", seeds, summaryB) != 0)
        return 1;
    const nlohmann::json comparison = Compare(summaryA, summaryB, a.string(), b.string());
    std::string error;
    std::error_code ignored;
    // With two earlier reports nothing has been played, so the folder may not exist yet. If it
    // cannot be made, the write below reports it.
    fs::create_directories(options.ReportDir, ignored);
    if (!WriteText(options.ReportDir / "compare.json", comparison.dump(1) + "\n", error) ||
        !WriteText(options.ReportDir / "compare.html", ComparePage(comparison), error)) {
        std::fprintf(stderr, "ombrask: balance --compare: %s\n", error.c_str());
        return 1;
    }
    int marked = 0;
    for (const nlohmann::json& row : comparison["missions"]) marked += row.value("marked", false) ? 1 : 0;
    std::fprintf(stderr, "balance: %d missions differ by more than the seeds' spread; comparison in '%s'\n", marked,
                 (options.ReportDir / "compare.html").string().c_str());
    // Marked missions are a result and not a failure, so they leave the exit code at 0.
    return 0;
}

}  // namespace

// The order of the redirections matters: output goes to the file first, then errors follow it
// there. The other way round, errors would go to the old output. Collect rebuilds this exact text
// to find a game in parallel's log, so a changed format no longer matches logs of jobs written
// before.
std::string JobLine(const SweepPlan& plan, std::uint64_t seed) {
    return ShellLine(plan.GameArguments(seed)) + " > " + ShellLine({(plan.GameDir(seed) / "log.txt").string()}) + " 2>&1";
}

// The first mode that is set wins: collecting, comparing, writing jobs, and playing when none of
// them is.
int RunBalance(const BalanceOptions& options) {
    if (!options.Collect.empty()) return Collect(options);
    if (options.CompareWith.size() == 2) return CompareSweeps(options);
    if (!options.JobsFile.empty()) return WriteJobs(options);
    nlohmann::json summary;
    return Play(options, options.ReportDir, options.Assets, summary);
}

}  // namespace Ombrask::Balance
