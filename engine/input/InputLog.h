// The input log: every input event a run received, with the frame that delivered
// it, as plain text a person can read and write. One event per line:
//
//   # ombrask input log 1              a comment (any line starting with '#')
//   1 screen 1080 1920                 screen size in pixels
//   1 down 0 540 960                   pointer 0 went down at (540, 960)
//   2 move 0 540 860                   ... moved (pointers: -1 is the mouse)
//   90 up 0 540 860                    ... went up
//   95 key W down                      key W pressed (Left Right Up Down A D W S Space Escape)
//   120 key W up                       ... let go
//   130 axis LeftX 0.5                 gamepad stick axis (LeftX, LeftY; y is up)
//   140 release                        every pointer and key let go
//   150 focus lost                     the window lost its focus (or the app went to
//                                      the background): all let go, the game pauses
//   151 focus gained                   ... and got it back
//   600 end                            the recorded run ended after frame 600
//
// Frames count from 1 and never go back; fields are separated by spaces; numbers
// are written so that they read back exactly. Blank lines are ignored.
//
// Limits, each refused with the file and the line: frames up to MaxFrame (a day at
// 60 frames a second), at most MaxEvents events, at most Input::kMaxFingers fingers
// down at once (pointers are -1, the mouse, or a finger from 0), screen sides up to
// MaxScreenSide pixels, lines up to MaxLineBytes characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace Engine {

/// One event of a log and the frame (from 1) that delivered it.
struct InputLogEntry {
    std::int64_t Frame = 1;
    InputFeed Event;

    bool operator==(const InputLogEntry&) const = default;
};

/// A whole log: its events in frame order, and the frame the recorded run ended
/// after (empty when the log has no "end" line).
struct InputLog {
    /// The last frame a log may name: a day of play at 60 frames a second.
    static constexpr std::int64_t MaxFrame = 24LL * 60 * 60 * 60;
    /// The most events a log may hold (about 100 MB in memory).
    static constexpr std::size_t MaxEvents = 2'000'000;
    /// The longest side of a screen, in pixels (as the window's --size takes).
    static constexpr float MaxScreenSide = 16384;
    /// The longest line, comments included, without its line break.
    static constexpr std::size_t MaxLineBytes = 4096;

    std::vector<InputLogEntry> Entries;
    std::optional<std::int64_t> EndFrame;

    /// The line of one entry, without the line break.
    static std::string FormatLine(const InputLogEntry& entry);
    /// The "end" line.
    static std::string FormatEndLine(std::int64_t frame);

    /// Reads a log. On bad text returns false and sets `error` to
    /// "<source>:<line>: <what is wrong>"; `log` is then left empty.
    static bool Parse(std::istream& in, std::string_view source, InputLog& log, std::string& error);
    /// Reads the log file at `path`; the error names the file (and the line).
    static bool Read(const std::filesystem::path& path, InputLog& log, std::string& error);
    /// Writes the whole log (a header comment, the entries, the end line if set).
    void Write(std::ostream& out) const;

    /// The frame a replay of this log should run to: the end line, else the last event's frame (0 when empty).
    std::int64_t LastFrame() const;
};

/// Names used in the log, and their reverse; false for an unknown name.
const char* KeyName(Key key);
bool ParseKeyName(std::string_view name, Key& key);
const char* GamepadAxisName(GamepadAxis axis);
bool ParseGamepadAxisName(std::string_view name, GamepadAxis& axis);

}  // namespace Engine
