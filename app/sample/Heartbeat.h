// The sample scene's pieces: a configuration asset with a beat interval, a sender
// that announces a beat on the signal bus every interval (a routine in game time),
// and a counter that receives the beats and logs them. They show the bootstrap,
// the registry and the bus working together in the headless runner.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/ScriptableObject.h"
#include "framework/INeedInitialization.h"
#include "framework/IReceive.h"
#include "framework/SignalReceiver.h"
#include "state/Signals.h"

namespace Velkor::Sample {

class HeartbeatConfig : public Engine::ScriptableObject, public Common::INeedInitialization {
public:
    float IntervalS = 1;  // seconds of game time between beats
    int BeatValue = 1;    // what each beat adds

    void Initialize() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("IntervalS", &HeartbeatConfig::IntervalS).Field("BeatValue", &HeartbeatConfig::BeatValue);
    }
};

class HeartbeatSender : public Engine::Component {
public:
    void Start() override;

private:
    Engine::Routine Beat(float intervalSeconds, int value);
};

class HeartbeatCounter : public Controllers::SignalReceiver, public Common::IReceive<Template::SignalAddMoney> {
public:
    void HandleSignal(Template::SignalAddMoney signal) override;
    std::int64_t Total() const { return _total; }

private:
    std::int64_t _total = 0;
};

}  // namespace Velkor::Sample
