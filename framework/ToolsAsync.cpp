#include "framework/ToolsAsync.h"

#include <memory>

#include "engine/core/Time.h"
#include "engine/platform/Network.h"

namespace Velkor::Common {

Engine::Task<bool> ToolsAsync::CheckInternet() {
    bool result = false;
    try {
        if (!Engine::Network::IsReachable()) co_return false;
        float elapsed = 0;
        const float timeout = CheckInternetTimeoutSeconds;
        std::unique_ptr<Engine::IPing> ping = Engine::Network::Pinger().Start(Engine::Network::Settings().PingHost);
        // A ping that fails (or could not start) is an error: the check ends with the
        // result as it stands.
        while (ping && !ping->IsFailed() && !ping->IsDone() && elapsed < timeout) {
            co_await Engine::Yield();
            elapsed += Engine::Time::UnscaledDeltaTime();
        }
        const bool done = ping && ping->IsDone();
        ping.reset();
        result = done;
    } catch (...) {
        // The check never fails; the answer stays as it stood.
    }
    co_return result;
}

}  // namespace Velkor::Common
