// Playing a sweep of games in child processes, a number at a time.
#include "app/balance/Sweep.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <fmt/format.h>

namespace Ombrask::Balance {

namespace fs = std::filesystem;

// Counts from 1, so a count of 3 gives 1, 2 and 3; zero or a negative count gives an empty list.
std::vector<std::uint64_t> SweepPlan::FirstSeeds(int count) {
    std::vector<std::uint64_t> seeds;
    for (int seed = 1; seed <= count; ++seed) seeds.push_back(static_cast<std::uint64_t>(seed));
    return seeds;
}

// The launch arguments, the log path and ReadGame all take the folder from here, so a change of
// layout stays in step between writing and reading.
fs::path SweepPlan::GameDir(std::uint64_t seed) const { return ReportDir / "games" / ("seed-" + std::to_string(seed)); }

// The same vector starts the game, fills plan.json and becomes the Command line of the result, so
// what is shown for replaying is what was run.
std::vector<std::string> SweepPlan::GameArguments(std::uint64_t seed) const {
    // {:g} drops trailing zeros: 20.0 is passed as "20", 2.5 as "2.5".
    std::vector<std::string> arguments{Executable.string(), "--headless", "--bot", "--minutes", fmt::format("{:g}", Minutes),
                                       "--seed", std::to_string(seed)};
    if (!StartTime.empty()) arguments.insert(arguments.end(), {"--start-time", StartTime});
    if (!Assets.empty()) arguments.insert(arguments.end(), {"--assets", Assets.string()});
    arguments.insert(arguments.end(), {"--report", GameDir(seed).string()});
    return arguments;
}

// The limit is written resolved: a plan of 20 minutes with TimeLimitSeconds 0 stores 120 + 10 * 20
// = 320, and reads back with 320 set outright. The "games" commands are for people; FromJson does
// not read them.
nlohmann::json SweepPlan::ToJson() const {
    nlohmann::json games = nlohmann::json::array();
    for (const std::uint64_t seed : Seeds) games.push_back({{"seed", seed}, {"command", GameArguments(seed)}});
    return {{"kind", "ombrask balance plan"}, {"executable", Executable.string()}, {"assets", Assets.string()},
            {"minutes", Minutes},           {"seeds", Seeds},                   {"startTime", StartTime},
            {"timeLimitSeconds", TimeLimit()}, {"games", games}};
}

// Every required field is checked before the first one is assigned, so a false return leaves the
// plan as it was.
bool SweepPlan::FromJson(const nlohmann::json& json, SweepPlan& plan, std::string& error) {
    if (!json.is_object() || json.value("kind", "") != "ombrask balance plan") {
        error = "is not a balance plan (its \"kind\" is not \"ombrask balance plan\")";
        return false;
    }
    // The contains test must come first: operator[] on a const json may not be asked for a key
    // that is absent.
    const auto field = [&](const char* name, auto check) {
        if (!json.contains(name) || !check(json[name])) {
            error = std::string("field \"") + name + "\" is missing or of the wrong kind";
            return false;
        }
        return true;
    };
    const auto isString = [](const nlohmann::json& v) { return v.is_string(); };
    const auto isNumber = [](const nlohmann::json& v) { return v.is_number() && v.get<double>() > 0; };
    // Parsed whole numbers from 0 up pass, while -1 and 1.5 do not. An empty array passes too, and
    // gives a sweep of no games.
    const auto isSeeds = [](const nlohmann::json& v) {
        return v.is_array() && std::all_of(v.begin(), v.end(), [](const nlohmann::json& s) { return s.is_number_unsigned(); });
    };
    // The chain stops at the first bad field, so that is the one the error names.
    if (!field("executable", isString) || !field("assets", isString) || !field("minutes", isNumber) ||
        !field("seeds", isSeeds) || !field("startTime", isString))
        return false;
    plan.Executable = json["executable"].get<std::string>();
    plan.Assets = json["assets"].get<std::string>();
    plan.Minutes = json["minutes"].get<double>();
    plan.Seeds = json["seeds"].get<std::vector<std::uint64_t>>();
    plan.StartTime = json["startTime"].get<std::string>();
    // The limit is optional: without it the plan keeps the value it came with, and 0 there lets
    // TimeLimit work it out from the minutes.
    if (json.contains("timeLimitSeconds") && json["timeLimitSeconds"].is_number())
        plan.TimeLimitSeconds = json["timeLimitSeconds"].get<double>();
    return true;
}

// How the process ended is judged before the report is opened, so a report left by a game that was
// stopped or crashed is not taken as its result. Without an end, only the files can tell.
GameResult ReadGame(const SweepPlan& plan, std::uint64_t seed, const std::optional<ProcessEnd>& end) {
    GameResult game;
    game.Seed = seed;
    game.Command = ShellLine(plan.GameArguments(seed));
    const fs::path reportPath = plan.GameDir(seed) / "report.json";
    const fs::path log = plan.GameDir(seed) / "log.txt";
    // Tested before Exited, so a game past its limit is called hung and not crashed.
    if (end && end->TimedOut) {
        game.Status = "hung";
        game.Detail = fmt::format("still running after {:g} s of wall time; stopped (see {})", plan.TimeLimit(), log.string());
        return game;
    }
    if (end && !end->Exited) {
        game.Status = "crashed";
        game.Detail = Describe(*end) + " (see " + log.string() + ")";
        return game;
    }
    if (end && end->ExitCode != 0) {
        game.Status = "failed";
        game.Detail = Describe(*end) + " (see " + log.string() + ")";
        return game;
    }
    std::ifstream in(reportPath, std::ios::binary);
    if (!in) {
        game.Status = "no report";
        game.Detail = "no " + reportPath.string() + ": the game crashed, was stopped or never ran";
        return game;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, text cut short parses to a discarded value, which is no object
    // and so fails the check below.
    nlohmann::json report = nlohmann::json::parse(text.str(), nullptr, false);
    const bool readable = report.is_object() && report.contains("missions") && report["missions"].is_object() &&
                          report["missions"].contains("list") && report["missions"]["list"].is_array() &&
                          report.contains("samples") && report["samples"].is_array();
    if (!readable) {
        game.Status = "no report";
        game.Detail = reportPath.string() + " is not a bot's report (cut short or damaged)";
        return game;
    }
    // From here the report is kept: a game with logged errors is not Ok but still carries its
    // data, unlike those returned above.
    game.Report = std::move(report);
    const int errors = game.Report.value("errorLines", 0);
    if (errors > 0) {
        game.Status = "errors";
        game.Detail = fmt::format("logged {} error line{} (see {})", errors, errors == 1 ? "" : "s", log.string());
    }
    return game;
}

std::string ProgressBar(int done, int running, int failed, int total, double secondsLeft) {
    constexpr int kWidth = 30;
    // Whole-number division rounds down: 23 of 64 gives 690 / 64 = 10 marks and 20 dashes. A total
    // of 0 draws a full bar instead of dividing by it.
    const int filled = total > 0 ? std::clamp(done * kWidth / total, 0, kWidth) : kWidth;
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kWidth - filled), '-') + "] ";
    line += fmt::format("{}/{} done, {} running", done, total, running);
    if (failed > 0) line += fmt::format(", {} failed", failed);
    if (done < total) {
        // A negative value is the caller's sign that there is no estimate yet.
        if (secondsLeft < 0) {
            line += ", time left not known yet";
        } else {
            // Rounded before it is split, so 59.6 reads "1 min 0 s" and never "60 s".
            const long long whole = std::llround(secondsLeft);
            line += whole >= 60 ? fmt::format(", about {} min {} s left", whole / 60, whole % 60)
                                : fmt::format(", about {} s left", whole);
        }
    }
    return line;
}

std::vector<GameResult> RunSweep(const SweepPlan& plan, int jobs, std::FILE* progress, std::string& error) {
    using Clock = std::chrono::steady_clock;
    // Sized up front so that each game writes to the slot of its seed, in whatever order the games
    // finish.
    std::vector<GameResult> results(plan.Seeds.size());
    std::error_code failed;
    fs::create_directories(plan.ReportDir / "games", failed);
    if (failed) {
        error = "cannot create '" + (plan.ReportDir / "games").string() + "': " + failed.message();
        return {};
    }
    {
        std::ofstream out(plan.ReportDir / "plan.json", std::ios::trunc);
        out << plan.ToJson().dump(2) << "\n";
        if (!out) {
            error = "cannot write '" + (plan.ReportDir / "plan.json").string() + "'";
            return {};
        }
    }
    struct Running {
        std::size_t Index = 0;
        std::unique_ptr<GameProcess> Process;
        Clock::time_point Started;
    };
    std::vector<Running> running;
    // With no jobs no game would start and the loop below would never end; the estimate also
    // divides by this.
    jobs = std::max(1, jobs);
    const bool terminal = progress && ::isatty(::fileno(progress));
    const Clock::time_point sweepStart = Clock::now();
    std::size_t next = 0;
    int done = 0, failedGames = 0;
    double busySeconds = 0;  // wall time of the finished games, summed
    Clock::time_point lastDrawn{};
    const auto draw = [&](bool force) {
        // Away from a terminal only forced draws print, which keeps a log file to lines that
        // report progress.
        if (!progress || (!terminal && !force)) return;
        const Clock::time_point now = Clock::now();
        if (!force && now - lastDrawn < std::chrono::milliseconds(500)) return;
        lastDrawn = now;
        const int total = static_cast<int>(results.size());
        // What is left, at the pace of the games done so far, spread over the jobs.
        double left = -1;
        if (done > 0) {
            const double perGame = busySeconds / done;
            double runningLeft = 0;
            for (const Running& game : running)
                runningLeft += std::max(0.0, perGame - std::chrono::duration<double>(now - game.Started).count());
            // With 10 s a game, 4 of 10 done and 2 running for 3 s and 12 s, 4 wait: (10 * 4 + 7 +
            // 0) / 2 jobs = 23.5 s. A game over the average counts as 0 left, not as negative.
            left = (perGame * static_cast<double>(total - done - static_cast<int>(running.size())) + runningLeft) / jobs;
        }
        const std::string line = ProgressBar(done, static_cast<int>(running.size()), failedGames, total, left);
        if (terminal)
            std::fprintf(progress, "\r%s\033[K", line.c_str());
        else
            std::fprintf(progress, "%s\n", line.c_str());
        // The terminal line has no newline, so it could otherwise sit in the buffer unseen.
        std::fflush(progress);
    };

    const auto startGames = [&] {
        while (running.size() < static_cast<std::size_t>(jobs) && next < plan.Seeds.size()) {
            const std::uint64_t seed = plan.Seeds[next];
            // A report.json from an earlier sweep in the same folder would otherwise be read as
            // this game's.
            fs::remove_all(plan.GameDir(seed), failed);
            fs::create_directories(plan.GameDir(seed), failed);
            Running game{next, std::make_unique<GameProcess>(), Clock::now()};
            std::string why;
            if (!game.Process->Start(plan.GameArguments(seed), plan.GameDir(seed) / "log.txt", why)) {
                // ReadGame fills in the seed and command here; the non-zero exit code makes it
                // return before it looks for a report. The reason from Start then replaces its
                // detail.
                results[next] = ReadGame(plan, seed, ProcessEnd{.Exited = true, .ExitCode = 127});
                results[next].Status = "failed";
                results[next].Detail = why;
                // A game that could not start counts as done at once and takes no place, so the
                // loop goes on to the next seed.
                ++done;
                ++failedGames;
            } else {
                running.push_back(std::move(game));
            }
            ++next;
    }
    };
    // Each seed adds to `done` exactly once, either on a failed start or when its process is seen
    // to have ended.
    while (done < static_cast<int>(results.size())) {
        startGames();
        bool finishedOne = false;
        // The step is left to the body, since erase already returns the next game.
        for (auto it = running.begin(); it != running.end();) {
            const double ran = std::chrono::duration<double>(Clock::now() - it->Started).count();
            if (!it->Process->Poll() && ran > plan.TimeLimit()) it->Process->Stop();
            if (!it->Process->Running()) {
                GameResult& result = results[it->Index];
                result = ReadGame(plan, plan.Seeds[it->Index], it->Process->End());
                // Set after ReadGame, which returns a fresh result with no wall time in it.
                result.WallSeconds = ran;
                busySeconds += ran;
                ++done;
                failedGames += result.Ok() ? 0 : 1;
                if (progress && !result.Ok()) {
                    // Clears the bar so the message starts on a clean line; the forced draw after
                    // this pass puts the bar back below it.
                    if (terminal) std::fprintf(progress, "\r\033[K");
                    std::fprintf(progress, "balance: seed %llu %s: %s\n", static_cast<unsigned long long>(result.Seed),
                                 result.Status.c_str(), result.Detail.c_str());
                }
                it = running.erase(it);
                finishedOne = true;
            } else {
                ++it;
            }
        }
        // Refills before drawing, so the bar already counts the replacements as running.
        if (finishedOne) startGames();
        draw(finishedOne);
        // Sleeps only when nothing finished, so the polling does not keep a core busy that the
        // games could use.
        if (!finishedOne) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (terminal) {
        // Forced past the half-second pause, so the bar left on screen is the final one.
        draw(true);
        std::fprintf(progress, "\n");
    }
    if (progress)
        std::fprintf(progress, "balance: %zu games in %.1f s of wall time\n", results.size(),
                     std::chrono::duration<double>(Clock::now() - sweepStart).count());
    return results;
}

}  // namespace Ombrask::Balance
