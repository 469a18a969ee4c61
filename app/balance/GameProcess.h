// One game played by a child process: the executable started with posix_spawn and
// an argument vector (never through a shell), its standard output and error going
// to a log file, watched without blocking and stopped when it runs past its time.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Ombrask::Balance {

/// How a finished child process ended.
struct ProcessEnd {
    bool Exited = false;    // by returning from main or calling exit
    int ExitCode = 0;       // when Exited
    int Signal = 0;         // the signal that ended it, when not Exited
    bool TimedOut = false;  // stopped by Stop() for running past its time
};

class GameProcess {
public:
    GameProcess() = default;
    ~GameProcess();  // stops and reaps a child that is still running
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    /// Starts `arguments[0]` (a path, not looked up in PATH) with the arguments, its
    /// standard input empty and its output and errors appended to `log` (created).
    /// False, with `error` set, when the log cannot be opened or the spawn fails.
    bool Start(const std::vector<std::string>& arguments, const std::filesystem::path& log, std::string& error);
    /// True once the child has ended (and is reaped); `end` then says how.
    bool Poll();
    /// Ends a running child with SIGKILL and reaps it, marking it as timed out.
    void Stop();
    bool Running() const { return _pid > 0 && !_finished; }
    const ProcessEnd& End() const { return _end; }

private:
    pid_t _pid = -1;
    bool _finished = false;
    ProcessEnd _end;
};

/// The arguments as one line a POSIX shell reads back as the same vector: each
/// argument that holds anything but letters, digits and -_./=:,+ is single-quoted.
std::string ShellLine(const std::vector<std::string>& arguments);

/// "signal 11 (Segmentation fault)", "exit code 3", "stopped after running past its time".
std::string Describe(const ProcessEnd& end);

}  // namespace Ombrask::Balance
