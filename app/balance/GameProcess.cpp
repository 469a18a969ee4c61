// Child processes for the balance lab's games.
#include "app/balance/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Runs one child at a time per object: Start spawns it, Poll asks without blocking whether it has
// ended, and Stop kills it and waits. The process id and the finished flag carry the state between
// these calls, and a child is reaped once, by whichever of Poll or Stop sees its end. The two free
// functions turn a command and an ending into text. The child inherits the environment declared
// here.
extern char** environ;

namespace Ombrask::Balance {

// Without this a child would outlive its owner, or stay a zombie once it ended.
GameProcess::~GameProcess() {
    if (Running()) Stop();
}

bool GameProcess::Start(const std::vector<std::string>& arguments, const std::filesystem::path& log, std::string& error) {
    if (arguments.empty()) {
        error = "no program to start";
        return false;
    }
    // The child performs these actions in the order they are added, so descriptor 1 must be opened
    // on the log before it is duplicated to 2.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The pointers borrow the caller's strings, and the closing null ends the vector as
    // posix_spawn requires.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so strerror gets the result and not errno.
    const int failed = posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        error = "cannot start '" + arguments[0] + "': " + std::strerror(failed);
        return false;
    }
    _pid = pid;
    _finished = false;
    _end = {};
    return true;
}

bool GameProcess::Poll() {
    // An object that never started a child reports as ended, so a polling loop does not wait on
    // it.
    if (_pid <= 0) return true;
    if (_finished) return true;
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(_pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) return false;
    // Set before the status is looked at: a reaped id may be reused by the system and must not be
    // waited for again.
    _finished = true;
    if (done < 0) {
        // Reaped elsewhere or never ours: nothing more can be learnt of it.
        _end.Exited = false;
        _end.Signal = 0;
        return true;
    }
    if (WIFEXITED(status)) {
        _end.Exited = true;
        _end.ExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        _end.Signal = WTERMSIG(status);
    }
    return true;
}

void GameProcess::Stop() {
    if (!Running()) return;
    ::kill(_pid, SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught or ignored, so a blocking wait is acceptable; only an interrupted
    // call is repeated.
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {}
    _finished = true;
    _end = {.Exited = false, .ExitCode = 0, .Signal = SIGKILL, .TimedOut = true};
}

std::string ShellLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        const bool plain = !argument.empty() && argument.find_first_not_of(
                                                    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./=:,+") ==
                                                    std::string::npos;
        if (plain) {
            line += argument;
            continue;
        }
        line += '\'';
        // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
        // quote and reopens them: it's becomes 'it'\''s'.
        for (const char c : argument) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
}

std::string Describe(const ProcessEnd& end) {
    // Tested first because Stop also fills in the signal, which would otherwise be reported as a
    // crash.
    if (end.TimedOut) return "stopped after running past its time";
    if (end.Exited) return "exit code " + std::to_string(end.ExitCode);
    if (end.Signal > 0) {
        const char* name = ::strsignal(end.Signal);
        return "signal " + std::to_string(end.Signal) + (name ? std::string(" (") + name + ")" : std::string());
    }
    return "ended in a way that could not be learnt";
}

}  // namespace Ombrask::Balance
