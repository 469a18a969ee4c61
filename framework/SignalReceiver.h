// The base component of everything that listens on the process-wide signal bus:
// while enabled (and IsReceiver is set) it is registered for every signal type
// it receives. Derived components that override OnEnable or OnDisable call the base.
#pragma once

#include "engine/core/Component.h"
#include "framework/IReceive.h"

namespace Velkor::Controllers {

class SignalReceiver : public Engine::Component, public virtual Common::IRecieve {
public:
    /// Whether the component joins the bus while enabled; designers may clear it.
    bool IsReceiver = true;

    void OnEnable() override;
    void OnDisable() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("IsReceiver", &SignalReceiver::IsReceiver);
    }

private:
    // Whether OnEnable joined the bus: OnDisable leaves it even if IsReceiver was
    // cleared meanwhile, so that no freed component stays on the bus.
    bool _registered = false;
};

}  // namespace Velkor::Controllers
