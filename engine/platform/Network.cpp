/*
 * Tells whether a network interface is up and whether a host answers an ICMP echo. Network::Echo
 * is a coroutine that starts a ping through an IPinger and looks at it once a frame until it is
 * answered, has failed or runs out of time. IcmpPinger sends the request inside Start and returns
 * either an IcmpPing that owns the socket or a FailedPing holding the reason, so a caller handles
 * both alike. The pinger and the reachability check are replaceable through plain global pointers,
 * where null selects the built-in one; nothing here locks.
 */
#include "engine/platform/Network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {

// A ping that could not start: failed from the beginning, with the reason.
class FailedPing final : public IPing {
public:
    explicit FailedPing(std::string reason) : _reason(std::move(reason)) {}
    // Done means answered, so this stays false for a failed ping. A loop waiting on IsDone must
    // test IsFailed too.
    bool IsDone() override { return false; }
    bool IsFailed() const override { return true; }
    bool Wait(double /*seconds*/) override { return false; }
    std::string_view Failure() const override { return _reason; }

private:
    std::string _reason;
};

// One echo request on its own unprivileged ICMP socket. The kernel gives the
// socket its own echo identifier and delivers only the answers carrying it, so
// matching the sequence number and the sender is enough.
class IcmpPing final : public IPing {
public:
    // Takes over the descriptor, which the destructor closes. The sequence is kept in host byte
    // order.
    IcmpPing(int socketFd, in_addr host, std::uint16_t sequence) : _fd(socketFd), _host(host), _sequence(sequence) {}
    ~IcmpPing() override { ::close(_fd); }
    // A copy would close the same descriptor twice.
    IcmpPing(const IcmpPing&) = delete;
    IcmpPing& operator=(const IcmpPing&) = delete;

    bool IsDone() override {
        // An outcome is final: once answered or failed, the socket is not read again.
        if (_done || _failed) return _done;
        // Reads on until the answer turns up or the queue is empty, so an unrelated datagram can't
        // hold back the answer behind it to a later call.
        for (;;) {
            unsigned char buffer[1500];
            sockaddr_in from{};
            socklen_t fromSize = sizeof(from);
            const ssize_t size =
                ::recvfrom(_fd, buffer, sizeof(buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (size < 0) {
                if (errno == EINTR) continue;
                // EAGAIN only means that nothing has arrived yet, and the ping stays open. Other
                // errors settle it as failed.
                if (errno != EAGAIN && errno != EWOULDBLOCK) Fail(std::string("recvfrom: ") + std::strerror(errno));
                return _done;
            }
            if (static_cast<std::size_t>(size) < sizeof(icmphdr)) continue;
            icmphdr header;
            // Copied out because the byte buffer isn't guaranteed to be aligned for an icmphdr.
            // This kind of socket delivers the message without an IP header, so the ICMP header
            // comes first.
            std::memcpy(&header, buffer, sizeof(header));
            if (header.type == ICMP_ECHOREPLY && ntohs(header.un.echo.sequence) == _sequence &&
                from.sin_addr.s_addr == _host.s_addr) {
                _done = true;
                return true;
            }
        }
    }
    bool IsFailed() const override { return _failed; }
    bool Wait(double seconds) override {
        // An answer that is already queued, or an earlier failure, returns without waiting.
        if (IsDone() || _failed) return _done;
        pollfd entry{_fd, POLLIN, 0};
        // Rounds to the nearest millisecond: 0.0006 s becomes 1, not 0. Zero or a negative time
        // makes poll return at once.
        const int milliseconds = seconds > 0 ? static_cast<int>(seconds * 1000.0 + 0.5) : 0;
        // There is one poll only, so a signal or an unrelated datagram ends the wait early; false
        // doesn't prove that the whole time has passed.
        if (::poll(&entry, 1, milliseconds) < 0 && errno != EINTR) Fail(std::string("poll: ") + std::strerror(errno));
        return IsDone();
    }
    // The view points into this object and must not outlive the ping.
    std::string_view Failure() const override { return _reason; }

private:
    void Fail(std::string reason) {
        _failed = true;
        _reason = std::move(reason);
    }

    int _fd;
    in_addr _host;
    std::uint16_t _sequence;
    bool _done = false;
    bool _failed = false;
    std::string _reason;
};

// The Internet checksum: big-endian 16-bit words are added, carries are folded back in and the
// result is inverted. The bytes 08 00 00 01 sum to 0x0801 and give 0xF7FE; a sum of 0x12345 folds
// to 0x2346. The checksum field itself must be zero while summing.
std::uint16_t ChecksumOf(const unsigned char* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (size % 2) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

IcmpPinger gSystemPinger;
InterfaceReachability gSystemReachability;
// Null means the built-in object above. Neither pointer owns what it points to.
IPinger* gPinger = nullptr;
IReachability* gReachability = nullptr;

NetworkSettings& TheSettings() {
    static NetworkSettings settings;
    return settings;
}

}  // namespace

std::unique_ptr<IPing> IcmpPinger::Start(std::string_view host) {
    in_addr address{};
    // inet_pton needs a terminating zero, which a string_view doesn't promise.
    const std::string hostText(host);
    // Names are not looked up, so Start doesn't wait for DNS; "localhost" gives a failed ping.
    if (::inet_pton(AF_INET, hostText.c_str(), &address) != 1)
        return std::make_unique<FailedPing>("'" + hostText + "' is not a numeric IPv4 address");
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        // EACCES: our group is outside net.ipv4.ping_group_range. Said once per process.
        const std::string reason = std::string("the system refuses an unprivileged ICMP socket (") +
                                   std::strerror(errno) + "); allow our group in net.ipv4.ping_group_range";
        static bool warned = false;
        if (!warned) {
            warned = true;
            Debug::LogWarning("Network echo: " + reason);
        }
        return std::make_unique<FailedPing>(reason);
    }
    // Shared by all pingers in the process; it wraps from 65535 to 0.
    static std::uint16_t nextSequence = 1;
    const std::uint16_t sequence = nextSequence++;

    unsigned char packet[sizeof(icmphdr) + 16] = {};
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.code = 0;
    header.un.echo.id = 0;  // the kernel puts the socket's identifier here
    header.un.echo.sequence = htons(sequence);
    std::memcpy(packet, &header, sizeof(header));
    // Each payload byte holds its own offset: 8 to 23 after the 8-byte header.
    for (std::size_t i = sizeof(header); i < sizeof(packet); ++i) packet[i] = static_cast<unsigned char>(i);
    // Computed while the field is still zero from `header{}`. The result is a host number, so
    // htons puts it in the order in which the words were summed.
    const std::uint16_t checksum = htons(ChecksumOf(packet, sizeof(packet)));
    std::memcpy(packet + offsetof(icmphdr, checksum), &checksum, sizeof(checksum));

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr = address;
    if (::sendto(fd, packet, sizeof(packet), 0, reinterpret_cast<const sockaddr*>(&destination), sizeof(destination)) <
        0) {
        // No IcmpPing owns the descriptor yet, so it is closed by hand here, after errno has gone
        // into the text.
        const std::string reason = std::string("sendto ") + hostText + ": " + std::strerror(errno);
        ::close(fd);
        return std::make_unique<FailedPing>(reason);
    }
    return std::make_unique<IcmpPing>(fd, address, sequence);
}

// Works on plain records, apart from the system query. One entry must meet all three conditions: a
// loopback that is up with an address doesn't count, and an empty list gives false.
bool AnyReachableInterface(std::span<const InterfaceInfo> interfaces) {
    for (const InterfaceInfo& info : interfaces)
        if (info.Up && !info.Loopback && info.HasInternetAddress) return true;
    return false;
}

bool InterfaceReachability::IsReachable() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        // Unknown is not "offline": let the echo decide.
        Debug::LogWarning(std::string("Network reachability: getifaddrs failed (") + std::strerror(errno) +
                          "); assuming a network is reachable");
        return true;
    }
    std::vector<InterfaceInfo> interfaces;
    // getifaddrs lists an interface once per address, so one interface may give several records.
    // The flags come with each entry, which lets every record be judged alone.
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        InterfaceInfo info;
        info.Up = (entry->ifa_flags & IFF_UP) != 0;
        info.Loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // An entry may have no address at all, so the pointer is tested before the family is read.
        info.HasInternetAddress =
            entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        interfaces.push_back(info);
    }
    ::freeifaddrs(list);
    return AnyReachableInterface(interfaces);
}

bool Network::IsReachable() { return (gReachability ? *gReachability : gSystemReachability).IsReachable(); }

Task<bool> Network::Echo(std::string host, float timeoutSeconds) {
    // The pinger is chosen at the call, so a later SetPinger doesn't affect an echo already under
    // way.
    return Echo(Pinger(), std::move(host), timeoutSeconds);
}

Task<bool> Network::Echo() { return Echo(Pinger(), Settings().PingHost, Settings().PingTimeoutSeconds); }

// `host` is taken by value and so lives in the coroutine across frames. `pinger` is only referred
// to and must still exist when Start runs.
Task<bool> Network::Echo(IPinger& pinger, std::string host, float timeoutSeconds) {
    // The time spent in Start counts against the timeout. A negative timeout is treated as zero.
    const double deadline = Time::RealtimeSinceStartup() + (timeoutSeconds > 0 ? timeoutSeconds : 0.0);
    bool answered = false;
    bool yielded = false;
    try {
        const std::unique_ptr<IPing> ping = pinger.Start(host);
        for (;;) {
            // The first look is on the next frame: the value never comes inside this call.
            co_await Yield();
            yielded = true;
            // A null ping from a replaced pinger counts as no answer.
            if (!ping || ping->IsFailed()) break;
            if (ping->IsDone()) {
                answered = true;
                break;
            }
            // Tested after the answer, so even a timeout of zero gets one look, on the next frame.
            if (Time::RealtimeSinceStartup() >= deadline) break;
        }
    } catch (const std::exception& exception) {
        // Exceptions end here and become a false result; the awaiting code doesn't see them.
        Debug::LogWarning("Network echo to " + host + " failed: " + exception.what());
    } catch (...) {
        Debug::LogWarning("Network echo to " + host + " failed");
    }
    // Reached without a yield when Start threw. The wait stands here because co_await isn't
    // allowed inside a catch handler, and it keeps the result from arriving within the call.
    if (!yielded) co_await Yield();
    co_return answered;
}

IPinger& Network::Pinger() { return gPinger ? *gPinger : gSystemPinger; }
void Network::SetPinger(IPinger* pinger) { gPinger = pinger; }
void Network::SetReachability(IReachability* reachability) { gReachability = reachability; }
// Refers to the live settings: SetSettings assigns to the same object, so a kept reference shows
// the new values.
const NetworkSettings& Network::Settings() { return TheSettings(); }
void Network::SetSettings(NetworkSettings settings) { TheSettings() = std::move(settings); }

}  // namespace Engine
