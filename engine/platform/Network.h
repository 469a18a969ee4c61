// Network reachability and the ICMP echo (ping).
//
// Reachability: whether the device has any way onto a network at all, read from
// the system's interfaces (an interface that is up, is not loopback and has an IPv4
// or IPv6 address). It says nothing of whether the internet answers; an echo does.
//
// The echo: an unprivileged ICMP socket (socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP)),
// non-blocking and polled once per frame on the main thread, so no thread is made.
// Linux allows such sockets only to the groups of net.ipv4.ping_group_range; when
// the system refuses one the ping fails at once and the echo answers false. Hosts
// are numeric IPv4 addresses only (no name lookups, which would block).
//
// Both sources are injectable (SetPinger, SetReachability) so tests and the game can
// swap implementations; the defaults are the system's. Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/Async.h"

namespace Engine {

/// One echo in flight. Destroying it gives up the echo (and closes its socket).
class IPing {
public:
    virtual ~IPing() = default;
    /// True once the echo's answer has arrived (polls for it; never true after a failure).
    virtual bool IsDone() = 0;
    /// True when the echo cannot be answered any more (refused socket, bad host, send error).
    virtual bool IsFailed() const = 0;
    /// Blocks up to `seconds` for the answer or a failure, then returns IsDone().
    /// For tests and tools; the game polls IsDone() once per frame instead.
    virtual bool Wait(double seconds) = 0;
    /// Why the ping failed (empty while it has not).
    virtual std::string_view Failure() const { return {}; }
};

/// Starts echoes. The pinger must outlive every ping it started.
class IPinger {
public:
    virtual ~IPinger() = default;
    /// Starts an echo to `host` (a numeric IPv4 address). Never null: a ping that
    /// cannot start is returned failed.
    virtual std::unique_ptr<IPing> Start(std::string_view host) = 0;
};

/// Tells whether the device can reach any network.
class IReachability {
public:
    virtual ~IReachability() = default;
    virtual bool IsReachable() = 0;
};

/// The system's unprivileged ICMP echo.
class IcmpPinger final : public IPinger {
public:
    std::unique_ptr<IPing> Start(std::string_view host) override;
};

/// The system's interfaces, read with getifaddrs.
class InterfaceReachability final : public IReachability {
public:
    bool IsReachable() override;
};

/// What reachability needs to know of one interface.
struct InterfaceInfo {
    bool Up = false;
    bool Loopback = false;
    bool HasInternetAddress = false;  // an IPv4 or IPv6 address (not a link-layer one)
};
/// True when some interface is up, not loopback and has an internet address.
bool AnyReachableInterface(std::span<const InterfaceInfo> interfaces);

struct NetworkSettings {
    /// The always-reachable host the internet check pings (a public DNS resolver).
    std::string PingHost = "8.8.8.8";
    /// Seconds of real time an echo waits for its answer by default.
    float PingTimeoutSeconds = 5.0f;
};

class Network {
public:
    /// Whether the device can reach any network (through the current reachability source).
    static bool IsReachable();
    /// Sends an echo to `host` with the current pinger; the task gives true when the
    /// answer arrives within `timeoutSeconds` of real time, false on a failure or the
    /// time-out. It gives its value on a later frame, never inside this call.
    static Task<bool> Echo(std::string host, float timeoutSeconds);
    /// The same with the settings' host and time-out.
    static Task<bool> Echo();
    /// The same with an explicit pinger, which must outlive the task.
    static Task<bool> Echo(IPinger& pinger, std::string host, float timeoutSeconds);

    /// The current pinger; the system's unless one was set.
    static IPinger& Pinger();
    /// Replaces the pinger (not owned; null goes back to the system's).
    static void SetPinger(IPinger* pinger);
    /// Replaces the reachability source (not owned; null goes back to the system's).
    static void SetReachability(IReachability* reachability);

    static const NetworkSettings& Settings();
    static void SetSettings(NetworkSettings settings);
};

}  // namespace Engine
