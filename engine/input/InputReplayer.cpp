// Feeding a recorded input log back into Input, frame by frame.
#include "engine/input/InputReplayer.h"

#include <utility>

#include "engine/input/Input.h"

namespace Engine {

InputReplayer::~InputReplayer() { Stop(); }

void InputReplayer::Start(InputLog log) {
    _log = std::move(log);
    _next = 0;
    _replaying = true;
    // The gate answers with `_feeding`, which is true only inside FeedUpTo, so a feed from
    // elsewhere is refused even between two replayed frames.
    Input::SetFeedGate([this](const InputFeed&) { return _feeding; });
}

void InputReplayer::FeedUpTo(std::int64_t frame) {
    if (!_replaying) return;
    // The loop stops at the first later entry, so it relies on the log's frame order.
    _feeding = true;
    while (_next < _log.Entries.size() && _log.Entries[_next].Frame <= frame) Input::Feed(_log.Entries[_next++].Event);
    _feeding = false;
}

void InputReplayer::Stop() {
    if (!_replaying) return;
    _replaying = false;
    Input::SetFeedGate({});
}

}  // namespace Engine
