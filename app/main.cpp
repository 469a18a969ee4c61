// The ombrask executable: the game, its headless runner and its tools.
//   ombrask [--scene NAME_OR_PATH] [--size WxH] [--fullscreen] [--frames N] [--screenshot FILE.png]
//           [--quality low|medium|high] [--stats]
//   ombrask --headless --scene NAME_OR_PATH --frames N [--seed S] [--data-dir DIR] [--start-time ISO8601]
//   ombrask ... [--record FILE] [--replay FILE]     (input logs: engine/input/InputLog.h)
//   ombrask --headless --bot [--policy classic|pointer] [--minutes M] [--seed S] [--report DIR] [--data-dir DIR] [--record FILE]
//                           [--start-time ISO8601]
//   ombrask balance [--seeds N] [--minutes M] [--jobs J] [--assets DIR] [--report DIR] [--time-limit S]
//   ombrask balance --jobs-file FILE ... | --collect DIR | --compare A B   (app/balance/BalanceCommand.h)
//   ombrask save export [FILE]
//   ombrask save import JSON_FILE [FILE]
// Exit codes: 0 done; 1 failed, with a message; 2 options that do not go together;
// 3 an unexpected failure, with a message; CLI11's own codes (above 100) for a
// command line it cannot parse.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/SaveTool.h"
#include "app/balance/BalanceCommand.h"
#include "app/bot/BotRun.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/core/Time.h"
#include "engine/data/SceneFiles.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/DataDirectory.h"
#include "engine/core/DateTime.h"
#include "engine/input/InputLog.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplayer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"
#include "engine/render/Window.h"
#include "app/GameTypes.h"

namespace {

struct Options {
    bool Headless = false;
    std::string Scene = "CampScene";
    int Frames = 600;
    std::uint64_t Seed = 0;
    bool SeedGiven = false;
    bool FramesGiven = false;
    bool SizeGiven = false;
    std::string DataDir;
    std::string AssetsDir;
    bool Fullscreen = false;
    bool Gles = false;
    std::string Size = "1280x720";
    std::string Screenshot;
    std::string StartTime;
    std::string Record;
    std::string Replay;
    std::string Quality;  // empty: the stored one
    bool Stats = false;
};

// A local date and time for --start-time, or an explanation. The clock moves on
// with the run, for up to a day (the longest headless run and the longest bot's):
// a start later than that before the calendar's end would stamp the save with a
// moment past it, which no reader takes back.
std::string CheckStartTime(const std::string& text) {
    Engine::DateTime start;
    if (!Engine::DateTime::ParseIso8601(text, Engine::DateTimeKind::Local, start))
        return "expected a local date and time such as 2026-12-23T10:00:00 (no zone), not '" + text + "'";
    constexpr std::int64_t kDayTicks = 24LL * 60 * 60 * Engine::DateTime::TicksPerSecond;
    if (start.Ticks > Engine::DateTime::MaxTicks - kDayTicks)
        return "expected a start no later than 9999-12-30T23:59:59 (the clock runs on for up to a day, and the "
               "calendar ends with the year 9999), not '" + text + "'";
    return {};
}

// The input of one run: a log being replayed and one being recorded, either or both.
class RunInput {
public:
    /// Reads the replay (before anything runs) and opens the recording. False, with
    /// a message on stderr, when either fails.
    bool Open(const Options& options) {
        std::string error;
        if (!options.Replay.empty()) {
            Engine::InputLog log;
            if (!Engine::InputLog::Read(options.Replay, log, error)) {
                std::fprintf(stderr, "ombrask: cannot replay: %s\n", error.c_str());
                return false;
            }
            _replayFile = options.Replay;
            _replay = std::move(log);
        }
        if (!options.Record.empty() && !_recorder.Start(options.Record, error)) {
            std::fprintf(stderr, "ombrask: cannot record: %s\n", error.c_str());
            return false;
        }
        if (_replay) _replayer.Start(std::move(*_replay));
        return true;
    }

    /// Frames the run lasts: --frames when given, else a replay's length, else `fallback`.
    int Frames(const Options& options, int fallback) const {
        if (options.FramesGiven || !_replayer.IsReplaying()) return options.FramesGiven ? options.Frames : fallback;
        const std::int64_t last = _replayer.Log().LastFrame();
        return last > 0 ? static_cast<int>(std::min<std::int64_t>(last, std::numeric_limits<int>::max())) : fallback;
    }

    /// The first screen size of the replay, if it has one.
    bool ReplayScreen(int& width, int& height) const {
        if (!_replayer.IsReplaying()) return false;
        for (const Engine::InputLogEntry& entry : _replayer.Log().Entries) {
            if (entry.Event.Kind != Engine::InputFeedKind::ScreenSize) continue;
            width = static_cast<int>(entry.Event.Size.x);
            height = static_cast<int>(entry.Event.Size.y);
            return true;
        }
        return false;
    }

    /// Feeds the replay's events of the frame about to run (frame 1: before the scene loads).
    void BeforeFrame() { _replayer.FeedUpTo(Engine::Time::FrameCount() + 1); }

    /// Ends the recording and the replay and says how they went. False when the
    /// recording could not be written.
    bool Close() {
        bool ok = true;
        const std::int64_t frames = Engine::Time::FrameCount();
        if (_recorder.IsRecording()) {
            std::string error;
            const std::int64_t events = _recorder.EventCount();
            if (_recorder.Finish(frames, error)) {
                std::fprintf(stderr, "ombrask: recorded %lld input events over %lld frames\n",
                             static_cast<long long>(_recorder.EventCount()), static_cast<long long>(frames));
            } else {
                std::fprintf(stderr, "ombrask: recording failed after %lld events: %s\n", static_cast<long long>(events),
                             error.c_str());
                ok = false;
            }
        }
        if (_replayer.IsReplaying()) {
            if (_replayer.RemainingCount() > 0)
                std::fprintf(stderr, "ombrask: the run ended at frame %lld with %zu events of '%s' not replayed\n",
                             static_cast<long long>(frames), _replayer.RemainingCount(), _replayFile.c_str());
            else
                std::fprintf(stderr, "ombrask: replayed %zu input events of '%s'\n", _replayer.FedCount(),
                             _replayFile.c_str());
            _replayer.Stop();
        }
        return ok;
    }

private:
    std::optional<Engine::InputLog> _replay;
    std::string _replayFile;
    Engine::InputReplayer _replayer;
    Engine::InputRecorder _recorder;
};

// The whole of `text` as a number (decimal digits, a minus sign for the signed
// kinds, a fraction and an exponent for double), or false: no spaces, no
// hexadecimal, nothing after it.
template <class Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// "1280x720" into its two numbers; false unless both are in [64, 16384].
bool ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t separator = text.find_first_of("xX");
    if (separator == std::string::npos) return false;
    const std::string_view all(text);
    return ParseNumber(all.substr(0, separator), width) && ParseNumber(all.substr(separator + 1), height) &&
           width >= 64 && height >= 64 && width <= 16384 && height <= 16384;
}

// Checks of the numeric options, on their text before it is converted: empty when
// the value makes sense, else what it should be.
std::string CheckFrames(const std::string& text) {
    std::int64_t frames = 0;
    if (ParseNumber(text, frames) && frames >= 0 && frames <= Engine::InputLog::MaxFrame) return {};
    return "expected a number of frames from 0 to " + std::to_string(Engine::InputLog::MaxFrame) +
           " (a day at 60 frames a second), not '" + text + "'";
}

std::string CheckSeed(const std::string& text) {
    std::uint64_t seed = 0;
    if (ParseNumber(text, seed)) return {};
    return "expected a whole number from 0 to " + std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", not '" +
           text + "'";
}

std::string CheckMinutes(const std::string& text) {
    double minutes = 0;
    if (ParseNumber(text, minutes) && std::isfinite(minutes) && minutes > 0 &&
        minutes <= Ombrask::App::BotOptions::MaxMinutes)
        return {};
    const int most = static_cast<int>(Ombrask::App::BotOptions::MaxMinutes);
    return "expected minutes of play above 0 and at most " + std::to_string(most) + " (a day), not '" + text + "'";
}

// Milliseconds at a fraction (0.5: the median) of the sorted samples.
double Percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(at, samples.size() - 1)];
}

// The folder of the running executable, also when it was started through PATH or a
// link (argv[0] then names no file in the working folder).
std::filesystem::path ExecutableFolder(const char* argv0) {
    std::error_code failed;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed || self.empty()) self = std::filesystem::absolute(argv0, failed);
    return self.parent_path();
}

// The game's assets: the folder --assets names; else assets/ beside the executable
// (the build links it there, an install copies it there); else, for a developer's
// build, the assets/ of the source tree that holds the build folder (up to three
// folders above the executable). Empty when there are none.
std::filesystem::path FindAssets(const std::string& given, const std::filesystem::path& executableFolder) {
    if (!given.empty()) return given;
    std::filesystem::path here = executableFolder;
    for (int up = 0; up < 4 && !here.empty(); ++up, here = here.parent_path()) {
        std::error_code failed;
        if (std::filesystem::is_regular_file(here / "assets" / "scenes.json", failed)) return here / "assets";
        if (here == here.parent_path()) break;
    }
    return {};
}

// The scene to start, in the list; else a message with the names that are.
bool CheckScene(const Engine::SceneFiles& scenes, const std::string& scene) {
    Engine::SceneSource::Entry entry;
    if (scenes.Resolve(scene, entry)) return true;
    std::fprintf(stderr,
                 "ombrask: cannot start: the scene '%s' could not be loaded: it is not in the scene list "
                 "(assets/scenes.json), which has %s\n",
                 scene.c_str(), scenes.Scenes().empty() ? "none" : scenes.Names().c_str());
    return false;
}

int RunHeadless(const Options& options, Engine::SceneFiles& scenes) {
    Engine::Runtime runtime(Engine::RuntimeSettings{.Headless = true});
    // The fixed clock counts from the new Runtime's real time, which starts at 0.
    Engine::DateTime start;
    if (Engine::DateTime::ParseIso8601(options.StartTime, Engine::DateTimeKind::Local, start))
        Engine::LocalClock::Fix(start);
    RunInput input;
    if (!input.Open(options)) return 1;
    runtime.SetSceneSource(&scenes);
    input.BeforeFrame();
    if (!runtime.LoadScene(options.Scene)) {
        std::fprintf(stderr, "ombrask: cannot start: the scene '%s' could not be loaded (see the lines above)\n",
                     options.Scene.c_str());
        return 1;
    }
    const int frames = input.Frames(options, options.Frames);
    int ran = 0;
    for (; ran < frames && !runtime.HasQuit(); ++ran) {
        input.BeforeFrame();
        runtime.Frame();
    }
    runtime.Quit();
    std::fprintf(stderr, "ombrask: ran %d frames of '%s'\n", ran, options.Scene.c_str());
    return input.Close() ? 0 : 1;
}

// The game in a window, at real time. Frames are capped at the target frame rate
// (60 when the game sets none) on top of the display's vertical sync.
int RunWindowed(const Options& options, Engine::SceneFiles& scenes) {
    using Clock = std::chrono::steady_clock;
    Engine::Runtime runtime(Engine::RuntimeSettings{.Headless = false});
    runtime.SetSceneSource(&scenes);
    // Opened before the window, so that the window's first size is recorded (or,
    // in a replay, kept out).
    RunInput input;
    if (!input.Open(options)) return 1;

    const Engine::RenderQuality quality =
        options.Quality.empty() ? Engine::StoredQuality() : Engine::ParseQuality(options.Quality).value_or(Engine::RenderQuality::Medium);
    Engine::RenderQualitySettings look = Engine::QualitySettings(quality);
    look.Renderer.ShowStats = options.Stats;
    Engine::StaticBatch::SetPropDensity(look.PropDensity);

    Engine::WindowSettings settings;
    settings.Fullscreen = options.Fullscreen;
    settings.Gles = options.Gles;
    settings.Multisample = look.Multisample;
    ParseSize(options.Size, settings.Width, settings.Height);
    // A replay's pointer positions are in its screen's pixels: open a window that size.
    if (!options.SizeGiven) input.ReplayScreen(settings.Width, settings.Height);
    std::string error;
    std::unique_ptr<Engine::Window> window = Engine::Window::Create(settings, error);
    if (!window) {
        std::fprintf(stderr, "ombrask: %s (use --headless where there is no display)\n", error.c_str());
        return 1;
    }
    std::unique_ptr<Engine::Renderer> renderer = Engine::Renderer::Create(*window, error, look.Renderer);
    if (!renderer) {
        std::fprintf(stderr, "ombrask: cannot draw with %s: %s\n", window->Description().c_str(), error.c_str());
        return 1;
    }
    input.BeforeFrame();
    if (!runtime.LoadScene(options.Scene)) {
        std::fprintf(stderr, "ombrask: cannot start: the scene '%s' could not be loaded (see the lines above)\n",
                     options.Scene.c_str());
        return 1;
    }

    // A screenshot run ends after --frames frames (60 when not given) and saves the
    // last one; a replay ends with the recorded run.
    const int limit = input.Frames(options, options.Screenshot.empty() ? -1 : 60);
    std::vector<double> workMilliseconds, drawMilliseconds;
    if (limit > 0) workMilliseconds.reserve(static_cast<std::size_t>(limit));
    if (limit > 0) drawMilliseconds.reserve(static_cast<std::size_t>(limit));
    Clock::time_point last = Clock::now();
    Clock::time_point deadline = last;
    int frames = 0;
    while (!runtime.HasQuit() && (limit < 0 || frames < limit)) {
        const Clock::time_point start = Clock::now();
        if (!window->PumpEvents()) break;
        input.BeforeFrame();
        const double real = frames == 0 ? 1.0 / 60.0 : std::chrono::duration<double>(start - last).count();
        last = start;
        if (!options.Screenshot.empty() && frames == limit - 1) renderer->RequestScreenshot(options.Screenshot);
        runtime.Frame(real);
        ++frames;
        workMilliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        drawMilliseconds.push_back(Engine::Renderer::Stats().SceneCpuMilliseconds);

        const int target = Engine::Application::TargetFrameRate() > 0 ? Engine::Application::TargetFrameRate() : 60;
        deadline = std::max(deadline + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target)),
                            Clock::now() - std::chrono::milliseconds(50));
        std::this_thread::sleep_until(deadline);
    }
    if (!runtime.HasQuit()) runtime.Quit();
    const bool inputClosed = input.Close();

    const Engine::RenderStats& stats = Engine::Renderer::Stats();
    const glm::ivec2 drawable = window->DrawableSize();
    std::fprintf(stderr,
                 "ombrask: %d frames of '%s' at %dx%d; frame work median %.2f ms, 95th percentile %.2f ms; renderer CPU median "
                 "%.2f ms; last frame: "
                 "%d draw calls (%d for shadows, %d instanced batches, %d static batches, %d objects, %d left out), "
                 "%zu triangles, %d interface draw calls; %s quality, shadow map %d; %s\n",
                 frames, options.Scene.c_str(), drawable.x, drawable.y, Percentile(workMilliseconds, 0.5),
                 Percentile(workMilliseconds, 0.95), Percentile(drawMilliseconds, 0.5), stats.DrawCalls, stats.ShadowDrawCalls, stats.InstancedBatches,
                 stats.Batches, stats.ObjectsDrawn, stats.ObjectsCulled, stats.Triangles, stats.InterfaceDrawCalls,
                 std::string(Engine::QualityName(Engine::StoredQuality())).c_str(), stats.ShadowMapSize,
                 window->Description().c_str());
    if (!options.Screenshot.empty()) {
        if (!renderer->ScreenshotTaken()) {
            std::fprintf(stderr, "ombrask: no screenshot: the window closed before frame %d\n", limit);
            return 1;
        }
        if (!renderer->ScreenshotWritten()) {
            std::fprintf(stderr, "ombrask: screenshot failed: %s\n", renderer->ScreenshotError().c_str());
            return 1;
        }
        std::fprintf(stderr, "ombrask: saved the last frame as '%s'\n", options.Screenshot.c_str());
    }
    return inputClosed ? 0 : 1;
}

// The command line and the command it names; main() wraps it.
int Run(int argc, char** argv) {
    CLI::App app{"ombrask: lead a tribe of cavemen"};
    Options options;
    app.add_flag("--headless", options.Headless, "run without a window, at a fixed step of 1/60 s");
    app.add_option("--scene", options.Scene, "scene to start, by name, by path or by its file")->capture_default_str();
    auto* frames = app.add_option("--frames", options.Frames,
                                  "frames to run before quitting (headless: default 600; in a window: until closed), "
                                  "at most a day's worth")
                       ->check(CheckFrames)
                       ->capture_default_str();
    auto* seed = app.add_option("--seed", options.Seed, "seed of the random generator")->check(CheckSeed);
    app.add_option("--data-dir", options.DataDir, "directory for saves and preferences");
    app.add_option("--assets", options.AssetsDir, "directory of the game's assets");
    app.add_flag("--fullscreen", options.Fullscreen, "open the window full screen");
    auto* size = app.add_option("--size", options.Size, "window size in pixels, WxH (portrait or landscape)")
        ->check([](const std::string& text) {
            int width = 0, height = 0;
            return ParseSize(text, width, height) ? std::string()
                                                  : std::string("expected WxH, each from 64 to 16384 pixels, such as 1280x720");
        })
        ->capture_default_str();
    app.add_option("--screenshot", options.Screenshot, "save the last frame as a PNG file and quit");
    app.add_option("--quality", options.Quality,
                   "drawing quality: low, medium or high (shadows, edge smoothing, detail); kept for the next runs "
                   "(default: the last one chosen, else medium)")
        ->check([](const std::string& text) {
            return Engine::ParseQuality(text) ? std::string()
                                              : "expected one of " + std::string(Engine::kRenderQualityNames) + ", not '" +
                                                    text + "'";
        });
    app.add_flag("--stats", options.Stats,
                 "show the frame time, draw calls, triangles and instanced batches in the window's corner");
    app.add_flag("--gles", options.Gles, "draw with an OpenGL ES 3.0 context instead of OpenGL 3.3 core");
    app.add_option("--start-time", options.StartTime,
                   "headless: the local date and time the game starts at, such as 2026-12-23T10:00:00; it then "
                   "advances with the simulated time")
        ->check(CheckStartTime);
    app.add_option("--record", options.Record, "write every input event of the run, with its frame, to FILE");
    app.add_option("--replay", options.Replay,
                   "feed the input events of FILE (a --record log) at their frames instead of live input; without "
                   "--frames the run lasts as long as the recorded one");

    // The bot that plays the campaign like a new player.
    Ombrask::App::BotOptions botOptions;
    bool bot = false;
    app.add_flag("--bot", bot, "headless: a bot plays the campaign from a fresh start (see --minutes, --report)");
    app.add_option("--minutes", botOptions.Minutes, "the bot's simulated minutes of play (at most a day)")
        ->check(CheckMinutes)
        ->capture_default_str();
    app.add_option("--report", botOptions.ReportDir, "directory for the bot's report.json and report.html");
    app.add_option("--policy", botOptions.Policy,
                   "how the bot plays: classic (knows the game's rules) or pointer (follows the goal pointer and taps "
                   "the highlighted buttons)")
        ->check(CLI::IsMember({"classic", "pointer"}))
        ->capture_default_str();

    // The balance lab, which plays the bot's games in child processes.
    Ombrask::Balance::BalanceOptions balance;
    CLI::App* balanceCommand = app.add_subcommand("balance", "play the campaign on many seeds and report the spread");
    balanceCommand->add_option("--seeds", balance.Seeds, "games to play, on seeds 1 to N")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    balanceCommand->add_option("--minutes", balance.Minutes, "simulated minutes of each game (at most a day)")
        ->check(CheckMinutes)
        ->capture_default_str();
    balanceCommand->add_option("--jobs", balance.Jobs, "games played at a time (default: one a core)")->check(CLI::Range(1, 4096));
    std::string balanceAssets;
    balanceCommand->add_option("--assets", balanceAssets, "the assets folder the games play (default: the game's own)");
    balanceCommand->add_option("--report", balance.ReportDir, "folder for the games and the report")->capture_default_str();
    balanceCommand->add_option("--time-limit", balance.TimeLimitSeconds,
                               "seconds of wall time after which a game counts as hung (default: 120 and 10 a simulated minute)")
        ->check(CLI::PositiveNumber);
    balanceCommand->add_option("--jobs-file", balance.JobsFile,
                               "write one shell line per game to FILE (for GNU parallel) instead of playing");
    balanceCommand->add_option("--collect", balance.Collect, "build the report of an earlier --jobs-file folder");
    balanceCommand->add_option("--compare", balance.CompareWith,
                               "two assets folders or two earlier reports, played and compared mission by mission")
        ->expected(2);

    CLI::App* save = app.add_subcommand("save", "tools for save files")->require_subcommand(1);
    std::string exportFile, importJson, importFile;
    CLI::App* saveExport = save->add_subcommand("export", "print a save as JSON (default: the game's save)");
    saveExport->add_option("FILE", exportFile, "the save file");
    CLI::App* saveImport = save->add_subcommand("import", "write a save from its JSON form");
    saveImport->add_option("JSON_FILE", importJson, "the JSON form")->required();
    saveImport->add_option("FILE", importFile, "the save file to write (default: the game's save)");
    CLI11_PARSE(app, argc, argv);

    if (!options.DataDir.empty()) Engine::DataDirectory::SetOverride(options.DataDir);
    if (saveExport->parsed()) return Ombrask::App::ExportSave(exportFile);
    if (saveImport->parsed()) return Ombrask::App::ImportSave(importJson, importFile);

    if (balanceCommand->parsed()) {
        const int modes = (balance.JobsFile.empty() ? 0 : 1) + (balance.Collect.empty() ? 0 : 1) +
                          (balance.CompareWith.empty() ? 0 : 1);
        if (modes > 1) {
            std::fprintf(stderr, "ombrask: balance: --jobs-file, --collect and --compare each do a job of their own; give one\n");
            return 2;
        }
        const std::filesystem::path self = ExecutableFolder(argv[0]);
        std::error_code failed;
        balance.Executable = std::filesystem::read_symlink("/proc/self/exe", failed);
        if (failed || balance.Executable.empty()) balance.Executable = std::filesystem::absolute(argv[0]);
        balance.DefaultAssets = FindAssets({}, self);
        if (!balanceAssets.empty()) {
            if (!std::filesystem::is_regular_file(std::filesystem::path(balanceAssets) / "scenes.json", failed)) {
                std::fprintf(stderr, "ombrask: balance: --assets '%s' is not an assets folder (it has no scenes.json)\n",
                             balanceAssets.c_str());
                return 1;
            }
            balance.Assets = balanceAssets;
        }
        return Ombrask::Balance::RunBalance(balance);
    }

    // The chosen quality holds for the next runs too.
    if (!options.Quality.empty()) {
        if (const auto quality = Engine::ParseQuality(options.Quality); quality && !Engine::StoreQuality(*quality))
            std::fprintf(stderr, "ombrask: the quality '%s' is used for this run only: the preferences could not be written\n",
                         options.Quality.c_str());
    }
    options.SeedGiven = seed->count() > 0;
    options.FramesGiven = frames->count() > 0;
    options.SizeGiven = size->count() > 0;
    if (!options.StartTime.empty() && !options.Headless) {
        std::fprintf(stderr, "ombrask: --start-time needs --headless (a window runs on the real clock)\n");
        return 2;
    }
    Engine::Random::InitState(options.SeedGiven ? options.Seed : std::random_device{}());
    const std::filesystem::path executableFolder = ExecutableFolder(argv[0]);
    const std::filesystem::path assets = FindAssets(options.AssetsDir, executableFolder);
    if (assets.empty()) {
        std::fprintf(stderr,
                     "ombrask: cannot start: no assets (a folder assets/ with scenes.json) beside the executable in "
                     "'%s' or in the three folders above it; name the assets folder with --assets\n",
                     executableFolder.string().c_str());
        return 1;
    }
    Engine::AssetDatabase::Instance().SetRoot(assets);
    Velkor::Common::RegisterGameTypes();

    if (bot) {
        if (!options.Headless) {
            std::fprintf(stderr, "ombrask: --bot plays headless; add --headless\n");
            return 2;
        }
        if (!options.Replay.empty()) {
            std::fprintf(stderr, "ombrask: --bot plays by itself; replay its --record log without --bot\n");
            return 2;
        }
        botOptions.Seed = options.Seed;
        botOptions.Record = options.Record;
        botOptions.StartTime = options.StartTime;
        botOptions.DataDirGiven = !options.DataDir.empty();
        return Ombrask::App::RunBot(botOptions);
    }
    if (options.Headless && !options.Screenshot.empty()) {
        std::fprintf(stderr, "ombrask: --screenshot needs a window; leave out --headless\n");
        return 2;
    }
    Engine::SceneFiles scenes;
    if (!CheckScene(scenes, options.Scene)) return 1;
    return options.Headless ? RunHeadless(options, scenes) : RunWindowed(options, scenes);
}

}  // namespace

// Every command ends with its own exit code, or with a message and kUnexpected
// when something it did not foresee escapes it: never with an abort.
int main(int argc, char** argv) {
    constexpr int kUnexpected = 3;
    try {
        return Run(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "ombrask: stopped by an unexpected failure: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "ombrask: stopped by an unexpected failure\n");
    }
    return kUnexpected;
}
