// Records a run's input into an input log file (engine/input/InputLog.h) as it
// enters the engine: whatever feeds Input (the window's events, a bot, a test, a
// replay) is written with the frame that delivers it. Feeds made between frames
// belong to the next frame; feeds made by game code during frame N are written as
// frame N + 1, which is when a replay gives them back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace Engine {

class InputRecorder {
public:
    InputRecorder() = default;
    /// Stops listening; a recording not yet finished is closed without its end line.
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Creates (or truncates) the file and starts listening to Input. False, with
    /// the reason in `error`, when the file cannot be written; nothing is listened to then.
    bool Start(const std::filesystem::path& path, std::string& error);
    /// Writes the end line (the run ended after `lastFrame`), stops listening and
    /// closes the file. False, with the reason in `error`, when anything written was lost.
    bool Finish(std::int64_t lastFrame, std::string& error);

    bool IsRecording() const { return _recording; }
    /// Events written so far (those of the frame still to come are held back).
    std::int64_t EventCount() const { return _events; }

private:
    void WritePending();
    void StopListening();

    std::filesystem::path _path;
    std::ofstream _out;
    bool _recording = false;
    std::int64_t _events = 0;
    // The lines of the frame still to be delivered: written once a later frame's
    // event comes, or at the finish if that frame ran.
    std::string _pending;
    std::int64_t _pendingFrame = 0;
    std::int64_t _pendingEvents = 0;
};

}  // namespace Engine
