// Runs the ombrask executable as a player or a script would, for the app tests.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace OmbraskTests {

struct GameRun {
    int Exit = -1;
    std::string Output;
};

/// Runs a shell command and collects its standard output (and standard error too
/// when `withErrors` is set).
inline GameRun RunCommand(const std::string& command, bool withErrors = true) {
    GameRun result;
    const std::string line = command + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.Output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

/// Runs `ombrask <arguments>` as RunCommand does.
inline GameRun RunGame(const std::string& arguments, bool withErrors = true) {
    return RunCommand(std::string(OMBRASK_BINARY) + " " + arguments, withErrors);
}

}  // namespace OmbraskTests
