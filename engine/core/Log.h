// The debug log: information, warning, error and exception lines on standard
// error, and a capture that tests (and tools) can read back.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error, Exception };

struct LogEntry {
    LogLevel Level;
    std::string Text;
};

class Debug {
public:
    /// Writes an information line.
    static void Log(std::string_view message);
    /// Writes a warning line.
    static void LogWarning(std::string_view message);
    /// Writes an error line.
    static void LogError(std::string_view message);
    /// Writes the exception's message as an exception line (the platform's exception log).
    static void LogException(const std::exception& exception);
    /// Writes an exception line for a failure that is not a std::exception.
    static void LogException(std::string_view message);

    /// Counts of lines written since start, by level (for the runner's summary).
    static int ErrorCount();
    /// Silences standard error output (captures still see every line).
    static void SetEchoToStderr(bool echo);
};

/// Collects every log line written while it lives. Captures nest; each sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return _entries; }
    /// The texts of the lines, optionally only those of one level.
    std::vector<std::string> Lines() const;
    std::vector<std::string> Lines(LogLevel level) const;
    /// How many lines contain `needle`.
    int Count(std::string_view needle) const;
    bool Contains(std::string_view needle) const { return Count(needle) > 0; }
    void Clear() { _entries.clear(); }

private:
    friend struct LogWriter;
    std::vector<LogEntry> _entries;
};

}  // namespace Engine
