/*
 * Sends the lines of every Debug call through LogWriter::Write, which counts errors, echoes the
 * line to standard error when that is on, and copies it into each live LogCapture. They share one
 * LogState, where captures register on construction and drop out on destruction.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace Engine {
namespace {

struct LogState {
    // Not owned: each capture adds its own address and removes it in its destructor, so a capture
    // must stay where it was built.
    std::vector<LogCapture*> Captures;
    bool Echo = true;
    int Errors = 0;
};

LogState& State() {
    // Created on first use, so logging also works while other static objects are being
    // constructed.
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "Warning: ";
        case LogLevel::Error: return "Error: ";
        case LogLevel::Exception: return "Exception: ";
    }
    return "";
}

}  // namespace

// Kept outside the unnamed namespace because LogCapture names Engine::LogWriter as its friend,
// which lets Write fill _entries.
struct LogWriter {
    static void Write(LogLevel level, std::string_view message);
};

void LogWriter::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    if (level == LogLevel::Error || level == LogLevel::Exception) ++state.Errors;
    if (state.Echo) {
        // The precision limits the output to the view's length, as a string_view need not end in a
        // null character.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
    }
    for (LogCapture* capture : state.Captures) capture->_entries.push_back({level, std::string(message)});
}

void Debug::Log(std::string_view message) { LogWriter::Write(LogLevel::Info, message); }
void Debug::LogWarning(std::string_view message) { LogWriter::Write(LogLevel::Warning, message); }
void Debug::LogError(std::string_view message) { LogWriter::Write(LogLevel::Error, message); }
void Debug::LogException(const std::exception& exception) { LogWriter::Write(LogLevel::Exception, exception.what()); }
void Debug::LogException(std::string_view message) { LogWriter::Write(LogLevel::Exception, message); }
int Debug::ErrorCount() { return State().Errors; }
void Debug::SetEchoToStderr(bool echo) { State().Echo = echo; }

LogCapture::LogCapture() { State().Captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& captures = State().Captures;
    // Removes by address, so captures may end in any order.
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> lines;
    for (const LogEntry& entry : _entries) lines.push_back(entry.Text);
    return lines;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
    std::vector<std::string> lines;
    for (const LogEntry& entry : _entries)
        if (entry.Level == level) lines.push_back(entry.Text);
    return lines;
}

int LogCapture::Count(std::string_view needle) const {
    // Counts lines, not occurrences: a line holding the needle twice adds one, and an empty needle
    // matches every line.
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& entry) {
        return entry.Text.find(needle) != std::string::npos;
    }));
}

}  // namespace Engine
