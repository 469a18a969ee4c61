// Fakes of the network sources for tests: a pinger whose pings answer only when the
// test says so (silent by default), a reachability the test sets, and a scope that
// installs them and puts the system's back. No fake sends a packet.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Network.h"

namespace FakeNetwork {

class FakePinger final : public Engine::IPinger {
public:
    bool Answered = false;  // every ping of this pinger is done while set
    bool Refuse = false;    // pings start failed
    bool Throw = false;     // Start throws
    int Starts = 0;
    int LivePings = 0;
    std::vector<std::string> Hosts;

    std::unique_ptr<Engine::IPing> Start(std::string_view host) override;
};

class FakePing final : public Engine::IPing {
public:
    explicit FakePing(FakePinger& pinger) : _pinger(pinger) { ++_pinger.LivePings; }
    ~FakePing() override { --_pinger.LivePings; }
    FakePing(const FakePing&) = delete;
    FakePing& operator=(const FakePing&) = delete;
    bool IsDone() override { return _pinger.Answered && !_failed; }
    bool IsFailed() const override { return _failed; }
    bool Wait(double /*seconds*/) override { return IsDone(); }

private:
    FakePinger& _pinger;
    bool _failed = _pinger.Refuse;
};

inline std::unique_ptr<Engine::IPing> FakePinger::Start(std::string_view host) {
    ++Starts;
    Hosts.emplace_back(host);
    if (Throw) throw std::runtime_error("the fake pinger is broken");
    return std::make_unique<FakePing>(*this);
}

class FakeReachability final : public Engine::IReachability {
public:
    bool Reachable = true;
    int Calls = 0;
    bool IsReachable() override {
        ++Calls;
        return Reachable;
    }
};

/// Installs the fakes (null keeps the system's) and the settings; restores all at the end.
class ScopedNetwork {
public:
    ScopedNetwork(Engine::IPinger* pinger, Engine::IReachability* reachability,
                  Engine::NetworkSettings settings = LoopbackSettings())
        : _saved(Engine::Network::Settings()) {
        Engine::Network::SetPinger(pinger);
        Engine::Network::SetReachability(reachability);
        Engine::Network::SetSettings(std::move(settings));
    }
    ~ScopedNetwork() {
        Engine::Network::SetPinger(nullptr);
        Engine::Network::SetReachability(nullptr);
        Engine::Network::SetSettings(_saved);
    }
    ScopedNetwork(const ScopedNetwork&) = delete;
    ScopedNetwork& operator=(const ScopedNetwork&) = delete;

    /// Settings whose host is this machine, so that nothing leaves it even by mistake.
    static Engine::NetworkSettings LoopbackSettings() {
        Engine::NetworkSettings settings;
        settings.PingHost = "127.0.0.1";
        return settings;
    }

private:
    Engine::NetworkSettings _saved;
};

}  // namespace FakeNetwork
