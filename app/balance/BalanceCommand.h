// `ombrask balance`: the balance lab. It plays the campaign from a fresh start on
// many seeds in child processes and writes the distribution of what happened.
//
//   ombrask balance [--seeds N] [--minutes M] [--jobs J] [--assets DIR] [--report DIR]
//       plays N games (seeds 1 to N) of M simulated minutes, J at a time, and writes
//       DIR/report.json, DIR/games.csv and DIR/report.html (Summary.h says what is in them)
//   ombrask balance --jobs-file FILE [--seeds N] [--minutes M] [--assets DIR] [--report DIR]
//       writes one shell line per game to FILE instead of playing (for GNU parallel, on
//       one machine or many sharing DIR), and DIR/plan.json
//   ombrask balance --collect DIR
//       builds the report of DIR from the games' own reports, once they have played
//   ombrask balance --compare A B [--report DIR] ...
//       A and B are assets folders (played on the same seeds) or earlier reports;
//       writes DIR/compare.json and DIR/compare.html (ComparePage.h says the rule)
// Exit codes: 0 the report is written and every game played through cleanly; 1 it is
// written but games failed (the report names them), or it could not be written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Ombrask::Balance {

struct SweepPlan;

struct BalanceOptions {
    int Seeds = 64;
    double Minutes = 20;
    int Jobs = 0;  // 0: one a core
    std::filesystem::path Executable;  // the game the children run
    std::filesystem::path Assets;      // empty: the executable's own
    std::filesystem::path DefaultAssets;  // the executable's own assets, for the campaign's length
    std::filesystem::path ReportDir = "balance-report";
    std::filesystem::path JobsFile;    // set: write the jobs instead of playing
    std::filesystem::path Collect;     // set: the report folder to collect
    std::vector<std::string> CompareWith;  // two folders: compare them
    double TimeLimitSeconds = 0;       // 0: the plan's default
    std::string StartTime = "2026-12-23T10:00:00";
};

int RunBalance(const BalanceOptions& options);

/// The line of the jobs file that plays one game: its command with the output and
/// errors sent to the game's log.txt.
std::string JobLine(const SweepPlan& plan, std::uint64_t seed);

}  // namespace Ombrask::Balance
