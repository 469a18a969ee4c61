/*
 * Sends a money signal at intervals and sums those received, with sender and counter joined only
 * by the signal bus.
 */
#include "app/sample/Heartbeat.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/ToolBox.h"

namespace Velkor::Sample {

void HeartbeatConfig::Initialize() {
    // Zero or less becomes 1, so Beat's endless loop has a positive wait.
    if (IntervalS <= 0) IntervalS = 1;
    Engine::Debug::Log("HeartbeatConfig initialized: a beat every " + std::to_string(IntervalS) + " s");
}

void HeartbeatSender::Start() {
    const HeartbeatConfig* config = Common::ToolBox::Get<HeartbeatConfig>();
    if (!config) return;
    StartCoroutine(Beat(config->IntervalS, config->BeatValue));
}

Engine::Routine HeartbeatSender::Beat(float intervalSeconds, int value) {
    for (;;) {
        // Waiting first puts the first beat one interval after the start.
        co_await Engine::WaitForSeconds{intervalSeconds};
        Common::ToolBox::Signals().Send(Template::SignalAddMoney{value});
    }
}

void HeartbeatCounter::HandleSignal(Template::SignalAddMoney signal) {
    // Sums amounts, not beats: two of 5 give 10.
    _total += signal.Money;
    Engine::Debug::Log("'" + GetGameObject().Name() + "' heard a beat; total " + std::to_string(_total));
}

}  // namespace Velkor::Sample
