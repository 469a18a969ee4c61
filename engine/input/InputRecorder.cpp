// Writing a run's input to its log as the events come.
#include "engine/input/InputRecorder.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/input/InputLog.h"
#include "engine/input/Input.h"

namespace Engine {

// The observer set by Start captures this object, so it is removed before the members go away.
// Lines still held back are then written whatever their frame, since no last frame is known here.
InputRecorder::~InputRecorder() {
    StopListening();
    WritePending();
}

bool InputRecorder::Start(const std::filesystem::path& path, std::string& error) {
    StopListening();
    _out = std::ofstream(path, std::ios::binary | std::ios::trunc);
    if (!_out) {
        error = fmt::format("{}: cannot write the input log: {}", path.string(), std::strerror(errno));
        return false;
    }
    _path = path;
    _events = _pendingEvents = 0;
    _pending.clear();
    _out << "# ombrask input log 1: frame, event, arguments\n";
    _recording = true;
    Input::SetFeedObserver([this](const InputFeed& feed) {
        // Delivered by the next frame to begin (the first frame is 1).
        const std::int64_t frame = Time::FrameCount() + 1;
        // Events fed while FrameCount() is 4 are labelled 5 and held together; the first one
        // labelled 6 writes them out. With nothing held, the call changes nothing.
        if (frame != _pendingFrame) WritePending();
        _pendingFrame = frame;
        _pending += InputLog::FormatLine({frame, feed});
        _pending += '\n';
        ++_pendingEvents;
    });
    return true;
}

bool InputRecorder::Finish(std::int64_t lastFrame, std::string& error) {
    if (!_recording) {
        error = "no input is being recorded";
        return false;
    }
    StopListening();
    // Events fed after the last frame (a window closing) were never delivered.
    if (_pendingFrame <= lastFrame) WritePending();
    _out << InputLog::FormatEndLine(lastFrame) << '\n';
    _out.close();
    // Closing flushes what the stream still buffers, and a stream keeps its failure state, so this
    // one check after the close also catches an earlier line that failed.
    if (_out.fail()) {
        error = fmt::format("{}: the input log could not be written completely", _path.string());
        return false;
    }
    return true;
}

void InputRecorder::WritePending() {
    _out << _pending;
    _events += _pendingEvents;
    _pending.clear();
    _pendingEvents = 0;
}

void InputRecorder::StopListening() {
    // Without this guard a recorder that never started, or has already finished, would clear an
    // observer set by someone else.
    if (!_recording) return;
    _recording = false;
    Input::SetFeedObserver({});
}

}  // namespace Engine
