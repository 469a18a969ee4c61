// A logger that a class owns to write its lines with a fixed tag and, optionally,
// the name of the scene active when the line is written:
//     "[CampScene]-[ToolSignals] : print receivers START"
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

namespace Velkor::Common {

class VelkorLogger {
public:
    /// When false, LogDebug and LogError write nothing (LogException still writes).
    bool Enabled = true;

    VelkorLogger(std::string tag, bool showCurrentScene);

    void SetTag(std::string tag) { mainTag = std::move(tag); }
    /// "[<scene>]-" with the active scene's name (or the last one read), or "" when
    /// the scene is not shown.
    std::string GetSceneName();

    /// An information line with the message's text form.
    template <class T>
    void LogDebug(const T& message) {
        if (Enabled) WriteInfo(TextOf(message));
    }
    /// An error line with the message's text form.
    template <class T>
    void LogError(const T& message) {
        if (Enabled) WriteError(TextOf(message));
    }
    /// Always: an error line with the exception's message, then the exception itself
    /// to the exception log.
    void LogException(const std::exception& exception);

private:
    template <class T>
    static std::string TextOf(const T& message) {
        if constexpr (std::is_null_pointer_v<T>)
            return std::string();
        else if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, const char*>)
            return message ? std::string(message) : std::string();  // a missing text is empty text
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
            return std::string(std::string_view(message));
        else
            return fmt::format("{}", message);
    }
    std::string Line(std::string_view message);
    void WriteInfo(std::string_view message);
    void WriteError(std::string_view message);

    std::string mainTag;
    bool showCurrentScene;
    std::string currentSceneName = "unknown";
};

}  // namespace Velkor::Common
