// The asynchronous operations of Tools: the internet check and the awaitable end of
// a tween. They live beside Tools (not in it) so that Tools keeps no dependency on
// the task and network layers; Tools forwards to them.
#pragma once

#include <concepts>

#include "engine/platform/Async.h"
#include "engine/tween/Tween.h"

namespace Velkor::Common {

class ToolsAsync {
public:
    /// Seconds of frame time the internet check waits for the echo's answer.
    static constexpr float CheckInternetTimeoutSeconds = 5.0f;

    /// True when the network answered a ping within 5 seconds of frame time. False at
    /// once, without a ping, when the platform reports no network reachability. The
    /// host is Engine::Network::Settings().PingHost; the pinger and the reachability
    /// are Engine::Network's current ones. Never fails: every error answers false.
    /// Frame time is the unscaled frame duration, so a paused game (time scale 0)
    /// still ends the check.
    static Engine::Task<bool> CheckInternet();

    /// Gives `t` once the tween has completed. Replaces the tween's completion
    /// callback. A tween that is killed, whose target is destroyed, or that has
    /// already ended leaves the task waiting until the Runtime ends.
    template <class T>
        requires std::derived_from<T, Engine::TweenHandle>
    static Engine::Task<T> IsComplete(T t) {
        Engine::TaskCompletionSource<T> source;
        t.OnComplete([source, t]() mutable { source.TrySetResult(t); });
        co_return co_await source.GetTask();
    }
};

}  // namespace Velkor::Common
