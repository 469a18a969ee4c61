// The framework spine's hot paths: signal delivery, registry look-up, the
// engine's per-frame cost of a component, and a routine's start and finish.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/IReceive.h"
#include "framework/ToolBox.h"
#include "state/Signals.h"

namespace {

using Velkor::Common::ToolBox;

struct Listener final : Velkor::Common::IReceive<Template::SignalCavemanDeath> {
    int Heard = 0;
    void HandleSignal(Template::SignalCavemanDeath signal) override { Heard += signal.PrefabId; }
};

// Time per receiver of one delivery to `receivers` receivers.
void SignalDeliveryPerReceiver(benchmark::State& state) {
    const auto receivers = static_cast<std::size_t>(state.range(0));
    Velkor::Common::ToolSignals bus;
    std::vector<Listener> listeners(receivers);
    for (Listener& listener : listeners) bus.Add(listener);
    const Template::SignalCavemanDeath signal{1, {0, 0, 0}, {}};
    for (auto _ : state) bus.Send(signal);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(receivers));
    benchmark::DoNotOptimize(listeners.front().Heard);
}
BENCHMARK(SignalDeliveryPerReceiver)->Arg(1)->Arg(10)->Arg(100);

struct Service {
    int Value = 3;
};
struct OtherService {};

void ToolBoxGet(benchmark::State& state) {
    Engine::Debug::SetEchoToStderr(false);
    ToolBox::Clear();
    ToolBox::Add(std::make_shared<Service>());
    ToolBox::Add(std::make_shared<OtherService>());
    for (auto _ : state) benchmark::DoNotOptimize(ToolBox::Get<Service>());
    ToolBox::Clear();
}
BENCHMARK(ToolBoxGet);

class Empty : public Engine::Component {
public:
    void Update() override {}
};

// The engine's cost per frame for each enabled component with an (empty) Update.
void FrameCostPerComponent(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Engine::Runtime runtime;
    runtime.CreateScene("Bench");
    for (int i = 0; i < count; ++i) Engine::GameObject::Create("o").AddComponent<Empty>();
    runtime.Frame();
    for (auto _ : state) runtime.Frame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FrameCostPerComponent)->Arg(1000)->Arg(10000);

class Host : public Engine::Component {};

Engine::Routine OneFrame(int& done) {
    co_await Engine::NextFrame();
    ++done;
}

// Starting a routine that waits one frame, and finishing it in the next frame.
void OneFrameRoutine(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Engine::Runtime runtime;
    runtime.CreateScene("Bench");
    Host& host = Engine::GameObject::Create("host").AddComponent<Host>();
    int done = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) host.StartCoroutine(OneFrame(done));
        runtime.Frame();
    }
    state.SetItemsProcessed(state.iterations() * count);
    benchmark::DoNotOptimize(done);
}
BENCHMARK(OneFrameRoutine)->Arg(1000);

}  // namespace
