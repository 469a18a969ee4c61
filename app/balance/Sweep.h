// A sweep: the campaign played from a fresh start on many seeds, each game its own
// child process (the same executable with --headless --bot ...) writing its report
// to a folder of its own, a number of them at a time, with a progress bar.
//
// The report folder of a sweep:
//   plan.json                   what was played: executable, assets, minutes, seeds, the command of each game
//   games/seed-<S>/report.json  the game's own report (the bot's), report.html beside it
//   games/seed-<S>/log.txt      what the game printed
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/balance/GameProcess.h"

namespace Ombrask::Balance {

struct SweepPlan {
    std::filesystem::path Executable;  // the ombrask executable the games run
    std::filesystem::path Assets;      // empty: the executable's own
    double Minutes = 20;               // simulated minutes of each game
    std::vector<std::uint64_t> Seeds;
    std::string StartTime = "2026-12-23T10:00:00";  // the games' local clock at the start
    std::filesystem::path ReportDir;
    /// A game still running after this many seconds of wall time is stopped and
    /// counted as hung (0: the default, 120 s and 10 s a simulated minute: a game plays a
    /// minute in about one second on a free core, and a busy machine may be ten times slower).
    double TimeLimitSeconds = 0;

    /// Seeds 1 to `count`.
    static std::vector<std::uint64_t> FirstSeeds(int count);
    double TimeLimit() const { return TimeLimitSeconds > 0 ? TimeLimitSeconds : 120 + 10 * Minutes; }
    std::filesystem::path GameDir(std::uint64_t seed) const;
    /// The argument vector that plays the game of `seed`, the executable first.
    std::vector<std::string> GameArguments(std::uint64_t seed) const;

    nlohmann::json ToJson() const;
    /// Reads a plan written by ToJson; false with `error` naming the field on bad input.
    /// ReportDir is left as it was: the folder the plan is read from is the report's.
    static bool FromJson(const nlohmann::json& json, SweepPlan& plan, std::string& error);
};

/// One game of a sweep and how it went.
struct GameResult {
    std::uint64_t Seed = 0;
    /// "ok"; or what went wrong: "crashed" (ended by a signal), "hung" (stopped past the
    /// time limit), "failed" (a non-zero exit code), "errors" (error lines logged), "no
    /// report" (the report is missing or unreadable).
    std::string Status = "ok";
    std::string Detail;   // for people: what went wrong, empty when ok
    std::string Command;  // the shell line that plays this game again
    nlohmann::json Report;  // the game's own report; null when there is none
    double WallSeconds = 0;  // how long it ran, 0 when unknown

    bool Ok() const { return Status == "ok"; }
};

/// What the game of `seed` left in its folder, with how its process ended when that
/// is known (a sweep knows it, --collect does not).
GameResult ReadGame(const SweepPlan& plan, std::uint64_t seed, const std::optional<ProcessEnd>& end);

/// Plays every game of the plan, `jobs` at a time, drawing a progress bar on
/// `progress` (redrawn in place on a terminal, a line per finished game otherwise;
/// null for none). Writes plan.json first. Returns the games in the order of the seeds.
std::vector<GameResult> RunSweep(const SweepPlan& plan, int jobs, std::FILE* progress, std::string& error);

/// "[#########-----------] 23/64 done, 15 running, 1 failed, about 1 min 40 s left"
std::string ProgressBar(int done, int running, int failed, int total, double secondsLeft);

}  // namespace Ombrask::Balance
