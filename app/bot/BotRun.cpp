// The bot's run: a fresh data directory, the camp, the frames, the report.
#include "app/bot/BotRun.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "app/bot/Bot.h"
#include "app/bot/BotReport.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneFiles.h"
#include "engine/core/Time.h"
#include "engine/platform/DataDirectory.h"
#include "engine/core/DateTime.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/Input.h"

namespace Ombrask::App {

namespace {

// Plays one bot game at a fixed 60 frames per simulated second and returns the process's exit
// code. RunBot checks the options, sets up the data directory, clock, recorder and screen, and
// loads the camp. It then repeats one cycle: run a frame, time it, let the bot look at the result.
// The bot and RunBot fill the same BotReport, the bot with what happens in play and RunBot with
// times, sounds and memory. Whatever belongs to the Runtime is read before its block ends; the
// summary and the files come after.
constexpr int kFramesPerSecond = 60;
// 30 * 60 = 1800 frames between two progress lines.
constexpr int kProgressFrames = 30 * kFramesPerSecond;

// An empty directory of the run's own, removed when the run ends.
class FreshDataDirectory {
public:
    // The process id and seed in the name keep runs going on at the same time apart. An earlier
    // process may have left a directory of the same name, so it is removed before the new one is
    // made and handed to the game.
    explicit FreshDataDirectory(std::uint64_t seed)
        : _path(std::filesystem::temp_directory_path() /
                ("ombrask-bot-" + std::to_string(::getpid()) + "-" + std::to_string(seed))) {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
        std::filesystem::create_directories(_path, ignored);
        Engine::DataDirectory::SetOverride(_path);
    }
    // Uses the error code form because an exception must not leave a destructor.
    ~FreshDataDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    // A copy would remove the directory in its own destructor while the first object still needs
    // it.
    FreshDataDirectory(const FreshDataDirectory&) = delete;
    FreshDataDirectory& operator=(const FreshDataDirectory&) = delete;

private:
    std::filesystem::path _path;
};

using Clock = std::chrono::steady_clock;

// Must match the wording the navigation mesh code logs. If the two drift apart, no frame is
// counted as baking and nothing else reports it.
constexpr std::string_view kBakedLine = "Navigation mesh baked in";

// Reads the steady clock, which does not jump when the system time is set.
double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's peak resident memory (VmHWM), in KiB; 0 where /proc does not say.
long long PeakResidentKiB() {
    // The file has one value per line. The pattern matches the VmHWM line alone, and `kib` stays 0
    // if that line is not found.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    long long kib = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lld kB", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

}  // namespace

// A recording that cannot be started or finished also ends with 1. Those early returns skip the
// report.
int RunBot(const BotOptions& options) {
    // Written as a negated "in range" so that NaN, which fails both comparisons, is refused too.
    if (!(options.Minutes > 0 && options.Minutes <= BotOptions::MaxMinutes)) {
        std::fprintf(stderr, "ombrask: the bot plays above 0 and at most %g minutes, not %g\n", BotOptions::MaxMinutes,
                     options.Minutes);
        return 2;
    }
    // Declared before the Runtime and so destroyed after it: the directory is still there while
    // the game shuts down.
    std::optional<FreshDataDirectory> fresh;
    if (!options.DataDirGiven) fresh.emplace(options.Seed);

    BotReport report;
    report.Minutes = options.Minutes;
    report.Seed = options.Seed;
    // Any name other than "pointer" plays the classic policy.
    Bot bot(report, options.Policy == "pointer" ? Bot::Policy::Pointer : Bot::Policy::Classic);
    // 15 minutes give 15 * 60 * 60 = 54000 frames. Rounding keeps a product that lands just under
    // a whole number from losing a frame.
    const long long frames = std::llround(options.Minutes * 60.0 * kFramesPerSecond);
    Engine::InputRecorder recorder;
    {
        // The same steps, in the same order, as a headless run that replays the log.
        Engine::Runtime runtime(Engine::RuntimeSettings{.Headless = true});
        // A start time that does not parse leaves the real clock running. This comes before the
        // camp loads, so that its objects already see the fixed time.
        Engine::DateTime start;
        if (Engine::DateTime::ParseIso8601(options.StartTime, Engine::DateTimeKind::Local, start)) Engine::LocalClock::Fix(start);
        std::string error;
        if (!options.Record.empty() && !recorder.Start(options.Record, error)) {
            std::fprintf(stderr, "ombrask: cannot record: %s\n", error.c_str());
            return 1;
        }
        Engine::SceneFiles scenes;
        runtime.SetSceneSource(&scenes);
        // A phone held upright.
        Engine::Input::Reset();
        Engine::Input::SetScreenSize({1080, 1920});
        // Room is made before the timed loop, so that growing the lists does not disturb the
        // measurements.
        report.FrameTimes.Reserve(frames);
        const auto loadStart = Clock::now();
        if (!runtime.LoadScene("CampScene")) {
            std::fprintf(stderr, "ombrask: the bot cannot start: the camp could not be loaded (see the lines above)\n");
            return 1;
        }
        // The camp is loaded outside a frame, so its time waits in FrameTimes until the first
        // frame joins it.
        report.FrameTimes.SceneLoaded(MillisecondsSince(loadStart));
        // The navigation world says when it bakes; those frames are also counted apart.
        Engine::LogCapture lines;
        // Counts from 1 so that `seconds` is the time at which a frame ends: frame 60 ends at 1.0
        // s. A game that quits by itself ends the loop early.
        for (long long frame = 1; frame <= frames && !runtime.HasQuit(); ++frame) {
            // Taken before the frame; a different count afterwards means a scene was loaded during
            // it.
            const std::uint64_t loads = runtime.SceneLoadCount();
            const auto frameStart = Clock::now();
            runtime.Frame();
            // Measured before the bot acts, so its own thinking is not counted as simulation time.
            const double milliseconds = MillisecondsSince(frameStart);
            const double seconds = static_cast<double>(frame) / kFramesPerSecond;
            report.FrameTimes.Frame(milliseconds, runtime.SceneLoadCount() != loads, lines.Contains(kBakedLine), seconds);
            // Without this, one bake would mark the frames after it as baking as well.
            lines.Clear();
            bot.AfterFrame(seconds);
            if (frame % kProgressFrames == 0 || frame == frames) std::fprintf(stderr, "%s\n", bot.ProgressLine(seconds).c_str());
        }
        // The mixer lives as long as the Runtime: its counts are read before the end.
        if (const Engine::AudioMixer* mixer = Engine::AudioMixer::CurrentOrNull())
            for (const auto& [clip, started] : mixer->StartedCounts()) report.SoundsStarted[clip] = started;
        if (!runtime.HasQuit()) runtime.Quit();
        if (recorder.IsRecording()) {
            const std::int64_t ran = Engine::Time::FrameCount();
            if (!recorder.Finish(ran, error)) {
                std::fprintf(stderr, "ombrask: recording failed: %s\n", error.c_str());
                return 1;
            }
            std::fprintf(stderr, "ombrask: recorded %lld input events over %lld frames\n",
                         static_cast<long long>(recorder.EventCount()), static_cast<long long>(ran));
        }
    }
    // If the run stopped right after a scene load, no further frame came to complete it; this
    // files the load by itself.
    report.FrameTimes.Finish();
    // Does nothing when the last mission has already ended.
    report.MissionEnded("unfinished", options.Minutes * 60.0);
    // The value is a high-water mark, so it still covers the Runtime although that is gone by now.
    report.PeakMemoryKiB = PeakResidentKiB();
    report.ErrorLines = Engine::Debug::ErrorCount();
    std::fprintf(stderr, "bot: done: %d missions won, %d lost, %d deaths in %.1f simulated minutes\n", report.Won(), report.Lost(),
                 report.Deaths, options.Minutes);
    std::string pools;
    // The map is ordered by name, so the pools come out in the same order from run to run.
    for (const auto& [pool, peak] : report.PoolPeaks) pools += (pools.empty() ? "" : ", ") + pool + " " + std::to_string(peak);
    std::fprintf(stderr, "bot: pools at their largest: %s; peak memory %.1f MB; %d error lines\n", pools.empty() ? "none" : pools.c_str(),
                 static_cast<double>(report.PeakMemoryKiB) / 1024.0, report.ErrorLines);
    std::string sounds;
    for (const auto& [clip, started] : report.SoundsStarted)
        sounds += fmt::format("{}{} {}", sounds.empty() ? "" : ", ", clip, started);
    std::fprintf(stderr, "bot: sounds started: %s\n", sounds.empty() ? "none" : sounds.c_str());
    std::fprintf(stderr, "bot: simulation time per frame: %s\n", report.FrameTimes.Line().c_str());
    std::string slowest;
    for (const auto& slow : report.FrameTimes.SlowestWithoutBakes())
        slowest += fmt::format("{}{:.2f} ms at {:.2f} s", slowest.empty() ? "" : ", ", slow.Milliseconds, slow.Seconds);
    if (!slowest.empty()) std::fprintf(stderr, "bot: the longest frames without navigation bakes: %s\n", slowest.c_str());
    if (!options.ReportDir.empty()) {
        std::string error;
        if (!report.Write(options.ReportDir, error)) {
            std::fprintf(stderr, "ombrask: the bot's report: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "bot: report written to '%s'\n", options.ReportDir.c_str());
    }
    return 0;
}

}  // namespace Ombrask::App
