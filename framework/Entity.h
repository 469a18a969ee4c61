// A scene object with a signal bus of its own: the Behaviour components on the
// same object register with it while they are enabled. The entity itself may also
// join the process-wide bus.
#pragma once

#include "engine/core/Component.h"
#include "framework/IReceive.h"
#include "framework/ToolSignals.h"

namespace Velkor::Behaviour {

class Entity : public Engine::Component, public virtual Common::IRecieve {
public:
    /// Designer-set number of the entity; nothing reads it.
    int PoolId = 0;
    /// Whether the entity joins the process-wide bus while enabled.
    bool ReceiveSignals = false;

    /// The entity's own bus; lives as long as the entity.
    Common::ToolSignals& Signals() { return signals; }

    void OnEnable() override;
    void OnDisable() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("PoolId", &Entity::PoolId).Field("ReceiveSignals", &Entity::ReceiveSignals);
    }

private:
    Common::ToolSignals signals;
    // Whether OnEnable joined the process-wide bus (see SignalReceiver).
    bool _registered = false;
};

}  // namespace Velkor::Behaviour
