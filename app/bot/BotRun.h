// `ombrask --headless --bot`: the bot plays the campaign from the camp for a number of
// simulated minutes at the fixed step, prints its progress on standard error about
// every 30 s of play, and writes its report when asked.
#pragma once

#include <cstdint>
#include <string>

namespace Ombrask::App {

struct BotOptions {
    /// The longest run: a day, so that its recording stays within what a replay takes.
    static constexpr double MaxMinutes = 24 * 60;

    double Minutes = 15;  // above 0, at most MaxMinutes
    std::uint64_t Seed = 0;
    /// The player's data directory was given: play on from whatever it holds.
    /// Otherwise the run starts fresh in an empty directory of its own.
    bool DataDirGiven = false;
    std::string ReportDir;  // empty: no report
    /// Writes the bot's input, frame by frame, to this log (empty: none); replayed with
    /// the same seed and start time, the log plays the same game.
    std::string Record;
    /// The local clock's start, as --start-time takes it (empty: the real clock).
    std::string StartTime;
    /// "classic": the bot that knows the game's rules; "pointer": it follows the goal
    /// pointer and taps only the highlighted buttons, as a new player reads the screen.
    std::string Policy = "classic";
};

/// Runs the bot; the process's exit code (0; 1 when the camp cannot load or the
/// report cannot be written; 2 when the minutes are not a number in range).
int RunBot(const BotOptions& options);

}  // namespace Ombrask::App
