// Reading and writing the input log's text lines.
#include "engine/input/InputLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>

#include <fmt/format.h>

namespace Engine {
namespace {

// Indexed by the enum's value, so the order must match Key. The assert below catches a missing
// name but not two swapped ones.
constexpr const char* kKeyNames[] = {"Left", "Right", "Up", "Down", "A", "D", "W", "S", "Space", "Escape"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));
constexpr const char* kAxisNames[] = {"LeftX", "LeftY"};
static_assert(std::size(kAxisNames) == static_cast<std::size_t>(GamepadAxis::Count));

const char* PhaseName(PointerPhase phase) {
    switch (phase) {
        case PointerPhase::Down: return "down";
        case PointerPhase::Move: return "move";
        case PointerPhase::Up: return "up";
    }
    return "move";
}

// Splits on runs of spaces and tabs, so leading, trailing and doubled blanks give no empty fields.
// The views point into the caller's line and last only as long as it is unchanged.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

// Accepts the text only if the number uses it up: "12" passes, "12x" stops early and fails, and a
// value too large for the type fails as well.
template <class Number>
bool Whole(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool Finite(std::string_view text, float& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which the last test rejects.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// One event line after its frame. Empty on success, else what is wrong.
std::string ParseEvent(const std::vector<std::string_view>& fields, InputFeed& event) {
    const std::string_view verb = fields[1];
    // Needs at least a frame and a verb, or this unsigned subtraction would wrap; Parse checks
    // that first. "5 down 0 10 20" has five fields and so three arguments.
    const std::size_t arguments = fields.size() - 2;
    // Gives an empty string when the count fits, so each verb can return the message directly and
    // then index its fields without going out of range.
    auto expect = [&](std::size_t count, const char* form) -> std::string {
        if (arguments == count) return {};
        return fmt::format("'{}' takes {} (got {} field{})", verb, form, arguments, arguments == 1 ? "" : "s");
    };
    if (verb == "down" || verb == "move" || verb == "up") {
        if (std::string wrong = expect(3, "a pointer id and x y"); !wrong.empty()) return wrong;
        event.Kind = InputFeedKind::Pointer;
        event.Pointer.Phase = verb == "down" ? PointerPhase::Down : verb == "move" ? PointerPhase::Move : PointerPhase::Up;
        if (!Whole(fields[2], event.Pointer.Id)) return fmt::format("the pointer id '{}' is not a whole number", fields[2]);
        // The mouse is -1, so this lets through -1 and up.
        if (event.Pointer.Id < Input::kMousePointer)
            return fmt::format("pointer {} is neither the mouse (-1) nor a finger (0 and up)", event.Pointer.Id);
        if (!Finite(fields[3], event.Pointer.Position.x) || !Finite(fields[4], event.Pointer.Position.y))
            return fmt::format("the position '{} {}' is not two numbers", fields[3], fields[4]);
        return {};
    }
    if (verb == "key") {
        if (std::string wrong = expect(2, "a key name and 'down' or 'up'"); !wrong.empty()) return wrong;
        event.Kind = InputFeedKind::Key;
        if (!ParseKeyName(fields[2], event.KeyCode))
            return fmt::format("unknown key '{}' (Left Right Up Down A D W S Space Escape)", fields[2]);
        if (fields[3] != "down" && fields[3] != "up") return fmt::format("a key goes 'down' or 'up', not '{}'", fields[3]);
        event.Down = fields[3] == "down";
        return {};
    }
    if (verb == "axis") {
        if (std::string wrong = expect(2, "an axis name and a value"); !wrong.empty()) return wrong;
        event.Kind = InputFeedKind::GamepadAxis;
        if (!ParseGamepadAxisName(fields[2], event.Axis))
            return fmt::format("unknown gamepad axis '{}' (LeftX LeftY)", fields[2]);
        // The value is not limited to [-1, 1] here; Input clamps it when the entry is fed.
        if (!Finite(fields[3], event.Value)) return fmt::format("the axis value '{}' is not a number", fields[3]);
        return {};
    }
    if (verb == "screen") {
        if (std::string wrong = expect(2, "a width and a height"); !wrong.empty()) return wrong;
        event.Kind = InputFeedKind::ScreenSize;
        // The sizes are compared only after both have been parsed, as || stops at the first
        // failure.
        if (!Finite(fields[2], event.Size.x) || !Finite(fields[3], event.Size.y) || event.Size.x <= 0 || event.Size.y <= 0)
            return fmt::format("the screen size '{} {}' is not two positive numbers", fields[2], fields[3]);
        if (event.Size.x > InputLog::MaxScreenSide || event.Size.y > InputLog::MaxScreenSide)
            return fmt::format("the screen size '{} {}' is larger than a screen may be ({} pixels a side)", fields[2],
                               fields[3], InputLog::MaxScreenSide);
        return {};
    }
    if (verb == "release") {
        if (std::string wrong = expect(0, "nothing"); !wrong.empty()) return wrong;
        event.Kind = InputFeedKind::Release;
        return {};
    }
    if (verb == "focus") {
        if (std::string wrong = expect(1, "'lost' or 'gained'"); !wrong.empty()) return wrong;
        if (fields[2] != "lost" && fields[2] != "gained")
            return fmt::format("the focus is 'lost' or 'gained', not '{}'", fields[2]);
        event.Kind = InputFeedKind::Focus;
        event.Focused = fields[2] == "gained";
        return {};
    }
    return fmt::format("unknown event '{}' (down move up key axis screen release focus end)", verb);
}

// The fingers down so far while a log is read, to keep to Input::kMaxFingers at once
// as a phone does. The mouse is no finger.
class FingersDown {
public:
    /// Follows one event; empty, or what is wrong when it puts one finger too many down.
    std::string Take(const InputFeed& event) {
        // Both of these make Input let go of every pointer, so the count has to start again from
        // zero, or later presses would be refused wrongly.
        if (event.Kind == InputFeedKind::Release || (event.Kind == InputFeedKind::Focus && !event.Focused)) {
            _count = 0;
            return {};
        }
        if (event.Kind != InputFeedKind::Pointer || event.Pointer.Id == Input::kMousePointer) return {};
        const int id = event.Pointer.Id;
        int* const end = _down + _count;
        int* const found = std::find(_down, end, id);
        if (event.Pointer.Phase == PointerPhase::Up) {
            // Fills the gap with the last finger, as order does not matter: with 3, 5, 7 down,
            // lifting 3 leaves 7, 5. A release of a finger that is not down is ignored.
            if (found != end) *found = _down[--_count];
        } else if (event.Pointer.Phase == PointerPhase::Down && found == end) {
            // Checked before the write below, which keeps it inside the array. A second press of a
            // finger already down never gets here and is not counted twice.
            if (_count == Input::kMaxFingers)
                return fmt::format(
                    "finger {} goes down while {} fingers are down already; a phone takes at most {} at once", id,
                    _count, Input::kMaxFingers);
            _down[_count++] = id;
        }
        return {};
    }

private:
    int _down[Input::kMaxFingers] = {};
    int _count = 0;
};

}  // namespace

const char* KeyName(Key key) {
    const auto index = static_cast<std::size_t>(key);
    // Key::Count or a value beyond it gives "?", which ParseKeyName does not accept.
    return index < std::size(kKeyNames) ? kKeyNames[index] : "?";
}

// Matches exactly, including case, and leaves `key` untouched when the name is unknown.
bool ParseKeyName(std::string_view name, Key& key) {
    for (std::size_t i = 0; i < std::size(kKeyNames); ++i) {
        if (name == kKeyNames[i]) {
            key = static_cast<Key>(i);
            return true;
        }
    }
    return false;
}

const char* GamepadAxisName(GamepadAxis axis) {
    const auto index = static_cast<std::size_t>(axis);
    return index < std::size(kAxisNames) ? kAxisNames[index] : "?";
}

bool ParseGamepadAxisName(std::string_view name, GamepadAxis& axis) {
    for (std::size_t i = 0; i < std::size(kAxisNames); ++i) {
        if (name == kAxisNames[i]) {
            axis = static_cast<GamepadAxis>(i);
            return true;
        }
    }
    return false;
}

// Writes the form ParseEvent reads, with the frame first, so the verbs and the order of arguments
// must change in both places together.
std::string InputLog::FormatLine(const InputLogEntry& entry) {
    // {} writes a float in the shortest form that reads back to the same value.
    const InputFeed& event = entry.Event;
    switch (event.Kind) {
        case InputFeedKind::Pointer:
            return fmt::format("{} {} {} {} {}", entry.Frame, PhaseName(event.Pointer.Phase), event.Pointer.Id,
                               event.Pointer.Position.x, event.Pointer.Position.y);
        case InputFeedKind::Key:
            return fmt::format("{} key {} {}", entry.Frame, KeyName(event.KeyCode), event.Down ? "down" : "up");
        case InputFeedKind::GamepadAxis:
            return fmt::format("{} axis {} {}", entry.Frame, GamepadAxisName(event.Axis), event.Value);
        case InputFeedKind::ScreenSize:
            return fmt::format("{} screen {} {}", entry.Frame, event.Size.x, event.Size.y);
        case InputFeedKind::Release: return fmt::format("{} release", entry.Frame);
        case InputFeedKind::Focus: return fmt::format("{} focus {}", entry.Frame, event.Focused ? "gained" : "lost");
    }
    return fmt::format("{} release", entry.Frame);
}

std::string InputLog::FormatEndLine(std::int64_t frame) { return fmt::format("{} end", frame); }

bool InputLog::Parse(std::istream& in, std::string_view source, InputLog& log, std::string& error) {
    // Emptied at once, and filled only from `read` at the very end, so a failed parse leaves an
    // empty log and not half of one.
    log = {};
    InputLog read;
    std::string line;
    std::int64_t lineNumber = 0;
    // Frames start at 1, so the first line passes the order check with any valid frame.
    std::int64_t lastFrame = 1;
    FingersDown fingers;
    // Puts the source and line number before the message and returns false, so a caller can simply
    // return its result.
    auto fail = [&](const std::string& what) {
        error = fmt::format("{}:{}: {}", source, lineNumber, what);
        return false;
    };
    // getline keeps one place for the 0, so a line of exactly MaxLineBytes still fits with its
    // '\r'.
    std::vector<char> buffer(MaxLineBytes + 2);  // the line, its '\r' and the terminating 0
    for (;;) {
        in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        // An empty line does not stop the loop, because its '\n' counts as one character read.
        if (in.fail() && got == 0) break;  // the end of the text (or a read error, below)
        ++lineNumber;
        const auto tooLong = [&] { return fail(fmt::format("the line is longer than {} characters", MaxLineBytes)); };
        if (in.fail()) return tooLong();  // the buffer filled before the line ended
        // gcount includes the '\n' when there was one. A last line that ends with the text has
        // none, so nothing is taken off there.
        line.assign(buffer.data(), in.eof() ? got : got - 1);  // without the '\n'
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Catches the one case the buffer lets through: a line one character too long that has no
        // '\r'.
        if (line.size() > MaxLineBytes) return tooLong();
        const std::vector<std::string_view> fields = Fields(line);
        // '#' opens a comment only as the first thing on a line. In "12 key A down # x" the extra
        // words count as arguments, and the line is refused.
        if (fields.empty() || fields[0].front() == '#') continue;
        // Placed after the skip above, so blank lines and comments may still follow 'end'.
        if (read.EndFrame) return fail("nothing may follow the 'end' line");
        std::int64_t frame = 0;
        if (!Whole(fields[0], frame) || frame < 1)
            return fail(fmt::format("a line starts with its frame, a whole number from 1, not '{}'", fields[0]));
        if (frame > MaxFrame)
            return fail(fmt::format("frame {} is past the last frame a replay may have, {} (a day at 60 frames a second)",
                                    frame, MaxFrame));
        // Equal frames are fine, as one frame can hold several events; those keep the order of
        // their lines.
        if (frame < lastFrame) return fail(fmt::format("frame {} comes after frame {}; frames never go back", frame, lastFrame));
        lastFrame = frame;
        if (fields.size() < 2) return fail(fmt::format("frame {} names no event", frame));
        // Handled here because it sets EndFrame and is no event. It has passed the frame checks,
        // so the end never lies before the last entry.
        if (fields[1] == "end") {
            if (fields.size() != 2) return fail("'end' takes nothing after it");
            read.EndFrame = frame;
            continue;
        }
        // Tested before the entry is added, so exactly MaxEvents are accepted and the next one
        // fails.
        if (read.Entries.size() >= MaxEvents)
            return fail(fmt::format("more than {} events; a replay holds at most that many", MaxEvents));
        InputLogEntry entry;
        entry.Frame = frame;
        if (std::string wrong = ParseEvent(fields, entry.Event); !wrong.empty()) return fail(wrong);
        // Runs after ParseEvent, which has ruled out ids below -1, so whatever is not the mouse is
        // a finger.
        if (std::string wrong = fingers.Take(entry.Event); !wrong.empty()) return fail(wrong);
        read.Entries.push_back(entry);
    }
    // The loop ends the same way at the end of the text and on a read error; only this test tells
    // them apart.
    if (in.bad()) return fail("the file could not be read to its end");
    log = std::move(read);
    return true;
}

bool InputLog::Read(const std::filesystem::path& path, InputLog& log, std::string& error) {
    // Binary mode leaves line ends as they are on every platform; Parse removes the '\r' itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log = {};
        error = fmt::format("{}: cannot open the input log", path.string());
        return false;
    }
    return Parse(in, path.string(), log, error);
}

void InputLog::Write(std::ostream& out) const {
    // Starts with '#', so Parse skips it as a comment and does not check the number in it.
    out << "# ombrask input log 1: frame, event, arguments\n";
    for (const InputLogEntry& entry : Entries) out << FormatLine(entry) << '\n';
    if (EndFrame) out << FormatEndLine(*EndFrame) << '\n';
}

// An explicit end wins, so a log can run on after its last event: events up to frame 40 and "100
// end" give 100. An empty log gives 0, which is no valid frame.
std::int64_t InputLog::LastFrame() const {
    if (EndFrame) return *EndFrame;
    return Entries.empty() ? 0 : Entries.back().Frame;
}

}  // namespace Engine
