// Plays an input log (engine/input/InputLog.h) back into Input at the frames it
// was recorded in. While a replay runs, every other feed (the window's mouse, keys
// and size, a focus loss) is kept out, so the run sees exactly the recorded input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/input/InputLog.h"

namespace Engine {

class InputReplayer {
public:
    InputReplayer() = default;
    /// Stops the replay (other feeds reach Input again).
    ~InputReplayer();
    InputReplayer(const InputReplayer&) = delete;
    InputReplayer& operator=(const InputReplayer&) = delete;

    /// Takes the log and from now on keeps every feed but its own out of Input.
    void Start(InputLog log);
    /// Feeds the events of frames up to `frame` not fed yet, in log order. Call it
    /// with the number of the frame about to run (Time::FrameCount() + 1), before
    /// that frame; for frame 1, before the scene loads.
    void FeedUpTo(std::int64_t frame);
    /// Lets other feeds reach Input again; the events not fed are dropped.
    void Stop();

    bool IsReplaying() const { return _replaying; }
    const InputLog& Log() const { return _log; }
    /// Events fed so far, and still to come.
    std::size_t FedCount() const { return _next; }
    std::size_t RemainingCount() const { return _log.Entries.size() - _next; }

private:
    InputLog _log;
    std::size_t _next = 0;
    bool _replaying = false;
    bool _feeding = false;
};

}  // namespace Engine
